#pragma once

#include <string>
#include <string_view>

namespace TheTovrik {

// The program's title string, which also names its profile.
inline constexpr const char* kApplicationName = "MorvelantDesktop";

// The program's version (string 11001).
std::string ProgramVersion();
// The build date and time, "Jun 19 2018" and "17:46:23".
std::string BuildDate();
std::string BuildTime();

// The frame title of string id (128 "The Tovrik Apps Desktop v%s%s") filled with "" and the text.
std::string FormatTitle(int id, std::string_view text);

} // namespace TheTovrik
