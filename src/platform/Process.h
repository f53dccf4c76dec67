#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace TheTovrik::platform {

uint32_t CurrentProcessId();
// The kernel's id of the calling thread (what /proc shows), not a pthread handle.
uint32_t CurrentThreadId();

// Sets the name the kernel shows for a thread of this process (/proc/<pid>/task/<tid>/comm),
// cut to its 15 characters. False when the thread is gone.
bool SetKernelThreadName(uint32_t threadId, const std::string& name);
// The kernel's name of a thread of this process; empty when the thread is gone.
std::string KernelThreadName(uint32_t threadId);

// Base name of the main program of a process, or "N/A" when it cannot be read.
std::string ProcessModuleName(uint32_t processId);

// True while a tracer (debugger) is attached to this process.
bool IsDebuggerPresent();
// Tests force the probe's answer; std::nullopt returns to the real probe.
void ForceDebuggerPresent(std::optional<bool> present);

} // namespace TheTovrik::platform
