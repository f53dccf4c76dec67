/*
 * Checks that a clock installed for a scope answers the global getter until the scope ends, and
 * that the end of the scope leaves no reader inside it. The first test steps a manual clock by
 * hand. The other two run one shared template, once for the steady clock and once for the wall
 * clock: threads read without pause while the main thread installs, removes and frees clocks, so a
 * late read would touch freed memory.
 */
#include "platform/Clock.h"
#include "platform/WaitableEvent.h"
#include "platform/WallClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace TheTovrik::platform {
namespace {

TEST(ClockTest, TheInstalledClockIsReadUntilItIsTakenAway) {
    ManualClock manual(42);
    {
        ScopedClock installed(manual);
        EXPECT_EQ(GetClock().NowMs(), 42);
        EXPECT_FALSE(GetClock().AdvancesByItself());
        manual.Advance(8);
        EXPECT_EQ(GetClock().NowCoarseMs(), 50);
    }
    EXPECT_TRUE(GetClock().AdvancesByItself());
}

// Worker threads read the time at any moment; a test's clock is destroyed right after it is
// taken away, so taking it away must wait out every reader still inside it.
template <class Manual, class Scoped, class ReadNow> void ReadWhileClocksComeAndGo(ReadNow readNow) {
    constexpr int kReaders = 3;
    constexpr int kInstalls = 20000;
    constexpr int64_t kReadersEndMs = 10000;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> seen{0};
    std::vector<std::unique_ptr<WaitableEvent>> ended;
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i) {
        ended.push_back(std::make_unique<WaitableEvent>(true, false));
        // done is bound to the event itself, not to the vector's slot: a later push_back may move
        // the unique_ptr, but the event it owns stays put.
        readers.emplace_back([&stop, &seen, &readNow, &done = *ended.back()] {
            int64_t last = 0;
            while (!stop.load(std::memory_order_relaxed))
                last = readNow();
            seen += last;
            done.Set();
        });
    }
    for (int i = 0; i < kInstalls; ++i) {
        // A new heap clock per round, freed straight after its scope has closed: whatever the
        // scope's end failed to wait for would read a dead object.
        auto clock = std::make_unique<Manual>(i);
        { Scoped installed(*clock); }
        clock.reset();
    }
    stop = true;
    // The bounded wait comes before the joins so that a stuck reader is reported by its number
    // before join() blocks on it.
    for (int i = 0; i < kReaders; ++i)
        EXPECT_TRUE(ended[i]->Wait(kReadersEndMs)) << "reader " << i << " did not end";
    for (std::thread& reader : readers)
        reader.join();
}

TEST(ClockTest, AClockTakenAwayIsNotReadAfterItsOwnerDestroysIt) {
    ReadWhileClocksComeAndGo<ManualClock, ScopedClock>([] { return GetClock().NowMs(); });
}

TEST(ClockTest, AWallClockTakenAwayIsNotReadAfterItsOwnerDestroysIt) {
    ReadWhileClocksComeAndGo<ManualWallClock, ScopedWallClock>([] { return GetWallClock().NowUtcMs(); });
}

} // namespace
} // namespace TheTovrik::platform
