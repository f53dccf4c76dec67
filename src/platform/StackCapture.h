#pragma once

#include "platform/FaultContext.h"

namespace TheTovrik::platform {

// Takes the registers of a signal handler's interrupted context (its third argument).
void ReadSignalRegisters(const void* signalContext, FaultContext& context);

// Reads the stack of the calling thread from the interrupted instruction down, from inside the
// signal handler that interrupted it: through the unwinder when it reaches that instruction,
// otherwise along the frame-pointer chain. At most FaultContext::kMaxFrames frames.
void CaptureInterruptedStack(FaultContext& context);

// The registers and stack of the calling thread, which is handling a throw nobody caught: the
// frames start at the function that threw when the throw can be found on the stack.
void CaptureThrowContext(FaultContext& context);

} // namespace TheTovrik::platform
