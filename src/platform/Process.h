#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace TheTovrik::platform {

uint32_t CurrentProcessId();
// The kernel's id of the calling thread (what /proc shows), not a pthread handle.
uint32_t CurrentThreadId();

// Base name of the main program of a process, or "N/A" when it cannot be read.
std::string ProcessModuleName(uint32_t processId);

// True while a tracer (debugger) is attached to this process.
bool IsDebuggerPresent();
// Tests force the probe's answer; std::nullopt returns to the real probe.
void ForceDebuggerPresent(std::optional<bool> present);

} // namespace TheTovrik::platform
