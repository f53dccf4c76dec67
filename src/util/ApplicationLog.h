#pragma once

#include <string>

namespace TheTovrik {

inline constexpr const char* kApplicationLogName = "TovrikWorkstation.log";

// The path of the application's own log, in the state folder.
std::string ApplicationLogPath();

// Opens the application's log (single-process, flushed line by line, never rolled over) and
// gives it to the process logger. False when the file could not be opened: the application then
// runs without a log file.
bool InstallApplicationLog();

} // namespace TheTovrik
