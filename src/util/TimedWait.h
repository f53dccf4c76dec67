#pragma once

#include "platform/WaitResult.h"
#include "platform/WaitableEvent.h"

#include <cstdint>
#include <span>

namespace TheTovrik {

// The clock of the timer thread and of the queue statistics, in milliseconds.
int64_t GetTimeMs();
// The same clock in microseconds: the stopwatch of queued items.
int64_t GetTimeUs();

// Waits for any of the events for timeoutMs (-1: without limit). When an alertable wait is
// interrupted by thread tasks it waits again for the rest of the full time-out, so that tasks
// neither stretch nor shorten it; less than 5 ms left counts as timed out. Returns WaitObject0 +
// index or WaitTimedOut.
platform::WaitResult TimedWaitForMultipleObjects(std::span<platform::WaitableEvent* const> events,
                                                 int64_t timeoutMs, bool alertable);
// The same with the time-out counted from an instant the caller read from the clock.
platform::WaitResult TimedWaitForMultipleObjects(std::span<platform::WaitableEvent* const> events,
                                                 int64_t timeoutMs, bool alertable, int64_t startMs);

} // namespace TheTovrik
