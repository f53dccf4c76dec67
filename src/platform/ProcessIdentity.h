#pragma once

#include <string>

namespace TheTovrik::platform {

// What a log record tells about the process that wrote it. Each is read once and kept.

// The full path of the running program; empty when it cannot be read.
const std::string& ExecutablePath();
// The program's arguments joined by blanks.
const std::string& CommandLineText();
// The machine's name.
const std::string& ComputerName();

// The full path of the program of any process; false when it cannot be read.
bool ProcessExecutablePath(unsigned processId, std::string& path);

} // namespace TheTovrik::platform
