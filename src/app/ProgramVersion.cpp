/*
 * Supplies the version, the compile-time date and time and the frame title as new strings; title
 * id 128 gets the product prefix, while other ids return the text unchanged.
 */
#include "app/ProgramVersion.h"

namespace TheTovrik {

std::string ProgramVersion() {
    return TOVRIK_VERSION;
}

std::vector<std::string> KnownClientVersions() {
    return {ProgramVersion()};
}

std::string BuildDate() {
    return __DATE__;
}

std::string BuildTime() {
    return __TIME__;
}

std::string FormatTitle(int id, std::string_view text) {
    constexpr int kMainFrameTitle = 128;
    if (id != kMainFrameTitle)
        return std::string(text);
    return "The Tovrik Apps Desktop v" + std::string(text);
}

} // namespace TheTovrik
