#pragma once

#include "platform/Clock.h"

#include <cstdint>
#include <thread>

namespace TheTovrik::testing {

// Moves a manual clock forward in small steps until done() holds. For waits whose start the
// test cannot observe: wherever the wait began, its deadline is reached without real sleeping.
template <class Done> void AdvanceUntil(platform::ManualClock& clock, Done done, int64_t stepMs = 10) {
    while (!done()) {
        clock.Advance(stepMs);
        std::this_thread::yield();
    }
}

} // namespace TheTovrik::testing
