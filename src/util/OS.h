#pragma once

#include <cstdint>
#include <string>

namespace TheTovrik {

// Base name of a process's main program; "N/A" when it cannot be read.
std::string GetProcessModuleName(uint32_t processId);

// Name of the framework thread with that id; "N/A" for any other thread.
std::string GetThreadName(uint32_t threadId);

// Renames the framework thread with that id; false for any other thread.
bool SetThreadNameById(const std::string& name, uint32_t threadId);
// Sets the short name the kernel and debuggers show for that framework thread; false for any
// other thread.
bool SetDebuggerNameById(const std::string& name, uint32_t threadId);

} // namespace TheTovrik
