#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace TheTovrik {

// Profile values that are secrets (password digests, proxy passwords). The current user's are
// kept in the secret store under the value's profile path and never in the settings files; a
// value that an administrator installed in the machine's settings is still read, as every
// profile read falls back to the machine.
//
// Names compare without regard to case, as the settings store's do.
std::string GetProfileSecretName(std::string_view section, std::string_view entry);

// The current user's secret only.
std::optional<std::string> GetUserProfileSecret(std::string_view section, std::string_view entry);
// The machine's value only: a text up to its first NUL, other types as their bytes.
std::optional<std::string> GetMachineProfileSecret(std::string_view section, std::string_view entry);
// The current user's secret, else the machine's value.
std::optional<std::string> GetProfileSecret(std::string_view section, std::string_view entry);

bool WriteProfileSecret(std::string_view section, std::string_view entry, std::string_view secret);
bool DeleteProfileSecret(std::string_view section, std::string_view entry);

} // namespace TheTovrik
