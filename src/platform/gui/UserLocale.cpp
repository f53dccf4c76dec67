/*
 * Derives a yes or no on metric units from a locale name, using Qt's locale data, and finds the
 * user's locale name in the environment.
 */
#include "platform/gui/UserLocale.h"

#include <QLocale>
#include <QString>

#include <cstdlib>

namespace TheTovrik::platform {

std::optional<bool> LocaleIsMetric(const std::string& name) {
    // Cuts off encoding and modifier: "de_DE.UTF-8@euro" becomes "de_DE".
    const std::string language = name.substr(0, name.find_first_of(".@"));
    if (language.empty() || language == "C" || language == "POSIX")
        return std::nullopt;
    const QLocale locale(QString::fromStdString(language));
    if (locale.language() == QLocale::C)
        return std::nullopt;
    return locale.measurementSystem() != QLocale::ImperialUSSystem;
}

std::optional<bool> UserLocaleIsMetric() {
    for (const char* variable : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable that is not empty decides, even without an answer: LC_ALL=C hides
        // LANG=en_US.
        if (value && *value)
            return LocaleIsMetric(value);
    }
    return std::nullopt;
}

} // namespace TheTovrik::platform
