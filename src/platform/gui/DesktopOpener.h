#pragma once

#include <functional>
#include <string>

namespace TheTovrik::platform {

// Opens a local file with the desktop's handler for its type, passing the path as one argument
// (no shell command line). False when no handler took it.
bool OpenWithDesktop(const std::string& path);

// Whether the text is an absolute http or https address with a host.
bool IsWebAddress(const std::string& address);
// Opens a web address in the desktop's browser, the address as one argument. Anything but an
// http or https address is refused: false, and nothing is started.
bool OpenWebAddress(const std::string& address);

// Replaces the desktop's handler; an empty function restores it.
void SetDesktopOpenerForTesting(std::function<bool(const std::string&)> opener);
// Replaces the desktop's browser for the addresses that pass the check; an empty function
// restores it.
void SetWebOpenerForTesting(std::function<bool(const std::string&)> opener);

} // namespace TheTovrik::platform
