#pragma once

#include "platform/FaultContext.h"

#include <cstdint>

namespace TheTovrik::platform {

// Installs the handler of the stop signal; before the first stop, outside any signal handler.
void PrepareThreadSnapshots();

// From now on, stopped threads and WaitUntilResumed wait for ResumeStoppedThreads.
void HoldStoppedThreads();

// Stops another thread of the process with a signal and reads its registers and stack there; the
// thread stays stopped until ResumeStoppedThreads. False when it did not answer within timeoutMs
// (gone, or blocking the signal). Async-signal-safe; one caller at a time.
bool StopAndCaptureThread(uint32_t threadId, FaultContext& context, int timeoutMs);

// Lets every stopped thread, and every thread waiting in WaitUntilResumed, go on.
void ResumeStoppedThreads();

// Parks the calling thread until ResumeStoppedThreads. Async-signal-safe.
void WaitUntilResumed();

} // namespace TheTovrik::platform
