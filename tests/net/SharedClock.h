#pragma once

#include "platform/Clock.h"

#include <cstdint>

namespace TheTovrik::nettest {

// The manual clock of the network tests. The process-wide timer thread outlives every test and
// may be reading the clock while a test ends, so the clock is never destroyed; tests measure
// from wherever it stands.
inline platform::ManualClock& SharedManualClock() {
    static auto* clock = new platform::ManualClock(1'000'000);
    return *clock;
}

// How far that clock is moved to bring a dropped session's reconnection (due after a second of it
// by default): short of the time-outs a reconnection must not meet, the logon's prompt and a
// server's idle accept.
inline constexpr int64_t kReconnectClockLimitMs = 5'000;

} // namespace TheTovrik::nettest
