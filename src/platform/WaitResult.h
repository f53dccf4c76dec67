#pragma once

#include <cstdint>

namespace TheTovrik::platform {

// Results of a wait, with the values the framework's lock policies report.
enum WaitResult : int32_t {
    WaitAcquired = 0,
    WaitTimedOut = 0x102,
    WaitFailed = -1,
};

// A time-out of this value never expires.
inline constexpr int64_t kInfinite = -1;

} // namespace TheTovrik::platform
