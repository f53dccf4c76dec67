#pragma once

#include "platform/Clock.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

namespace TheTovrik::testing {

// Moves a manual clock forward in small steps until done() holds. For waits whose start the
// test cannot observe: wherever the wait began, its deadline is reached without real sleeping.
// On a busy machine the stepping outruns the threads it drives: where a clock carried on would
// reach time-outs the test never meant to (a server's idle accept, a logon's prompt), limitMs
// bounds how far it moves, and past it done() is awaited in real time. False when it never held.
template <class Done>
[[nodiscard]] bool AdvanceUntil(platform::ManualClock& clock, Done done, int64_t stepMs = 10,
                                int64_t limitMs = std::numeric_limits<int64_t>::max() / 4) {
    constexpr auto kRealLimit = std::chrono::seconds(30);
    const auto realDeadline = std::chrono::steady_clock::now() + kRealLimit;
    const int64_t clockLimit = clock.NowMs() + limitMs;
    while (!done()) {
        if (std::chrono::steady_clock::now() > realDeadline)
            return false;
        if (clock.NowMs() < clockLimit) {
            clock.Advance(stepMs);
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

} // namespace TheTovrik::testing
