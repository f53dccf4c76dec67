/*
 * Waits on events against one fixed deadline, going back to wait whenever thread tasks interrupt,
 * until an event, another result or the deadline ends it.
 */
#include "util/TimedWait.h"

#include "platform/Clock.h"

namespace TheTovrik {

namespace {
// A re-wait shorter than this is not worth starting.
constexpr int64_t kMinimumRewaitMs = 5;
} // namespace

int64_t GetTimeMs() {
    return platform::GetClock().NowMs();
}

int64_t GetTimeUs() {
    return platform::GetClock().NowUs();
}

platform::WaitResult TimedWaitForMultipleObjects(std::span<platform::WaitableEvent* const> events,
                                                 int64_t timeoutMs, bool alertable) {
    return TimedWaitForMultipleObjects(events, timeoutMs, alertable, GetTimeMs());
}

platform::WaitResult TimedWaitForMultipleObjects(std::span<platform::WaitableEvent* const> events,
                                                 int64_t timeoutMs, bool alertable, int64_t startMs) {
    // An absolute deadline makes time spent in tasks, or since startMs, count against the
    // time-out. Any negative time-out becomes -1, no limit.
    const int64_t deadline = timeoutMs < 0 ? -1 : startMs + timeoutMs;
    for (;;) {
        platform::WaitResult r = platform::WaitableEvent::WaitMultipleUntil(events, deadline, alertable);
        if (r != platform::WaitIoCompletion)
            return r;
        // With a deadline of 1100, an interruption at 1095 leaves 5 ms and waits again; at 1096 it
        // times out.
        if (deadline >= 0 && deadline - GetTimeMs() < kMinimumRewaitMs)
            return platform::WaitTimedOut;
    }
}

} // namespace TheTovrik
