#pragma once

#include "platform/Clock.h"

namespace TheTovrik::nettest {

// The manual clock of the network tests. The process-wide timer thread outlives every test and
// may be reading the clock while a test ends, so the clock is never destroyed; tests measure
// from wherever it stands.
inline platform::ManualClock& SharedManualClock() {
    static auto* clock = new platform::ManualClock(1'000'000);
    return *clock;
}

} // namespace TheTovrik::nettest
