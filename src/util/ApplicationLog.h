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

// Lets the application's log go (LogFile::LetGo) as the process ends, so that a new start need not
// wait for this one's end to have its log; what this process logs meanwhile is still appended.
void LetGoOfApplicationLog();

} // namespace TheTovrik
