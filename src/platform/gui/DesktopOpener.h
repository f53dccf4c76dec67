#pragma once

#include <functional>
#include <string>

namespace TheTovrik::platform {

// Opens a local file with the desktop's handler for its type, passing the path as one argument
// (no shell command line). False when no handler took it.
bool OpenWithDesktop(const std::string& path);

// Replaces the desktop's handler; an empty function restores it.
void SetDesktopOpenerForTesting(std::function<bool(const std::string&)> opener);

} // namespace TheTovrik::platform
