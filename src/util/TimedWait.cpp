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
    const int64_t start = GetTimeMs();
    int64_t remaining = timeoutMs;
    for (;;) {
        platform::WaitResult r = platform::WaitableEvent::WaitMultiple(events, remaining, alertable);
        if (r != platform::WaitIoCompletion)
            return r;
        if (timeoutMs < 0)
            continue;
        remaining = timeoutMs - (GetTimeMs() - start);
        if (remaining < kMinimumRewaitMs)
            return platform::WaitTimedOut;
    }
}

} // namespace TheTovrik
