#pragma once

#include <cstdint>

namespace TheTovrik::platform {

// Results of a wait, with the values the framework's lock policies report.
// A wait on several objects reports the index of the one that ended it (WaitObject0 + index).
enum WaitResult : int32_t {
    WaitAcquired = 0,
    WaitObject0 = 0,
    WaitIoCompletion = 0xC0, // an alertable wait ran queued thread tasks
    WaitTimedOut = 0x102,
    WaitFailed = -1,
};

// A time-out of this value never expires.
inline constexpr int64_t kInfinite = -1;

} // namespace TheTovrik::platform
