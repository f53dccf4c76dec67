#pragma once

#include <optional>
#include <string>

namespace TheTovrik::platform {

// Whether the named locale ("en_US.UTF-8", "de_DE") measures in anything but US customary
// units; empty for the C and POSIX locales, which stand for no user's choice.
std::optional<bool> LocaleIsMetric(const std::string& name);
// The same for the user's locale, named as the C library finds it: LC_ALL, then LC_MEASUREMENT,
// then LANG.
std::optional<bool> UserLocaleIsMetric();

} // namespace TheTovrik::platform
