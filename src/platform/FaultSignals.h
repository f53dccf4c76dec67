#pragma once

#include "platform/FaultContext.h"

#include <cstddef>
#include <cstdint>

namespace TheTovrik::platform {

// What becomes of a fault once its handler returns.
enum class FaultDisposition {
    // Go on after the faulting instruction (a breakpoint).
    Continue,
    // The fault goes to whoever handled it before (by default the process ends by the signal).
    PassOn,
};

// Called on the faulting thread, on its alternate signal stack, with the fault's registers and
// stack read; it may only make async-signal-safe calls.
using FaultHandler = FaultDisposition (*)(const FaultContext& context);

// Makes handler the process's handler of hardware faults (bad memory access, bus error,
// arithmetic fault, illegal instruction, breakpoint); the first call installs the signal handlers.
void InstallFaultHandler(FaultHandler handler);

// Ends the process with exitCode unless DisarmWatchdog comes within the given seconds, so that a
// crash report cannot hang the process (on a lock some stopped thread holds). Async-signal-safe.
void ArmWatchdog(unsigned seconds, int exitCode);
void DisarmWatchdog();

// The code a fault signal is reported under.
uint32_t FaultCodeOf(int signal, int signalCode, uintptr_t faultAddress, uintptr_t stackLow);

// An alternate signal stack for the calling thread, so that a fault on an exhausted stack can
// still be handled; the previous one is put back when it goes. Made and destroyed on the thread.
class AlternateSignalStack {
public:
    AlternateSignalStack();
    ~AlternateSignalStack();
    AlternateSignalStack(const AlternateSignalStack&) = delete;
    AlternateSignalStack& operator=(const AlternateSignalStack&) = delete;

private:
    static constexpr size_t kSize = 256 * 1024;

    void* memory_ = nullptr;
    bool installed_ = false;
    // What the thread had before (a sanitizer may keep one of its own).
    void* previousBase_ = nullptr;
    size_t previousSize_ = 0;
    int previousFlags_ = 0;
};

} // namespace TheTovrik::platform
