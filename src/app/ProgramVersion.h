#pragma once

#include <string>
#include <vector>
#include <string_view>

namespace TheTovrik {

// The program's title string, which also names its profile.
inline constexpr const char* kApplicationName = "MorvelantDesktop";

// The program's version (string 11001).
std::string ProgramVersion();
// The object the server keeps this program's client versions and installer under (string 11000).
inline constexpr const char* kApplicationGuidText = "5C1E7B9A-3D42-4F6B-9A8E-2B7D4C0F1A63";
// The object the server keeps the newest client's installer under, its parts after it.
inline constexpr const char* kInstallerGuidText = "6D2F8CAB-3D42-4F6B-9A8E-2B7D4C0F1A63";
// The versions this program answers to, its own first (strings 11001 to 11004, empty ones left out).
std::vector<std::string> KnownClientVersions();
// The build date and time, "Jun 19 2018" and "17:46:23".
std::string BuildDate();
std::string BuildTime();

// The frame title of string id (128 "The Tovrik Apps Desktop v%s%s") filled with "" and the text.
std::string FormatTitle(int id, std::string_view text);

} // namespace TheTovrik
