/*
 * Fixes the tick-by-tick behaviour of KQTimer, quirks included, since callers may depend on them.
 * RunTicks advances the manual clock by one TickMs at a time, the shared TimerManagerWindow counts
 * the timers down, and RecordingTimer notes the tick of each call. The manager lives on between
 * tests, so its cycle position and timer counts are not known at the start of one.
 */
#include "platform/gui/KQTimer.h"
#include "GuiTestSupport.h"
#include "platform/gui/TimerManagerWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace TheTovrik {
namespace {

// Ticks counted from the start of a test.
int tick = 0;

void RunTicks(int count) {
    for (int i = 0; i < count; ++i) {
        // Counted before the clock moves, so a timer that fires in this step records the number of
        // this step.
        ++tick;
        platform::AdvanceClock(TimerManagerWindow::TickMs);
    }
}

class RecordingTimer : public KQTimer {
public:
    std::vector<int> fired;
    std::function<void(RecordingTimer&)> action;

    void OnTimer() override {
        // Recorded before the action runs, so an action sees a size of 1 during the first call.
        fired.push_back(tick);
        if (action)
            action(*this);
    }
};

class KQTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes sure the manager exists before the first tick is counted.
        TimerManagerWindow::Instance();
        tick = 0;
    }
};

TEST_F(KQTimerTest, ALongPeriodicTimerFiresEveryIntervalAcrossCycles) {
    RecordingTimer timer;
    timer.Start(250, false);
    RunTicks(800);
    EXPECT_EQ(timer.fired, (std::vector<int>{250, 500, 750}));
}

TEST_F(KQTimerTest, IntervalOneFiresEveryTickOrOnceWhenOneShot) {
    RecordingTimer periodic, once;
    periodic.Start(1, false);
    once.Start(1, true);
    RunTicks(3);
    EXPECT_EQ(periodic.fired, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(once.fired, std::vector<int>{1});
    EXPECT_FALSE(once.IsRunning());
    EXPECT_TRUE(periodic.IsRunning());
}

TEST_F(KQTimerTest, IntervalZeroLeavesTheTimerStopped) {
    RecordingTimer timer;
    timer.Start(0, false);
    EXPECT_FALSE(timer.IsRunning());
    // A timer that is not running has no ticks left to report, which is told apart from 0 by -1.
    EXPECT_EQ(timer.Stop(), -1);
    RunTicks(2);
    EXPECT_TRUE(timer.fired.empty());
}

TEST_F(KQTimerTest, SetIntervalLeavesTheRunningCountdownAlone) {
    RecordingTimer timer;
    timer.Start(2, false);
    timer.SetInterval(5);
    EXPECT_EQ(timer.GetInterval(), 5);
    RunTicks(4);
    // The countdown under way ends at 2 and reloads with the new interval.
    EXPECT_EQ(timer.fired, (std::vector<int>{2}));
    // The reloaded countdown would have ended at 2 + 5 = 7. Restarting at tick 4 begins it anew,
    // so it ends at 4 + 5 = 9.
    timer.Restart();
    RunTicks(5);
    EXPECT_EQ(timer.fired, (std::vector<int>{2, 9}));
}

TEST_F(KQTimerTest, StopReturnsTheTicksLeft) {
    RecordingTimer near, far;
    near.Start(30, false);
    RunTicks(10);
    EXPECT_EQ(near.Stop(), 20);
    // A far timer reports its ticks left plus the ticks elapsed in the current cycle.
    far.Start(300, false);
    RunTicks(1);
    // GetCycle counts down from CycleTicks, so the difference is the ticks gone in this cycle. It
    // is read before Stop because the expected value needs it: 299 ticks left plus those elapsed.
    const int elapsed = TimerManagerWindow::CycleTicks - TimerManagerWindow::Instance().GetCycle();
    EXPECT_EQ(far.Stop(), 299 + elapsed);
    EXPECT_FALSE(far.IsRunning());
}

TEST_F(KQTimerTest, AOneShotTimerRestartingItselfFiresAgainOneTickEarly) {
    RecordingTimer timer;
    timer.action = [](RecordingTimer& self) {
        if (self.fired.size() == 1)
            self.Start(10, true);
    };
    // The first call comes at tick 5. A start made inside the call has the current tick counted as
    // its first, so the next one comes at 5 + 10 - 1 = 14.
    timer.Start(5, true);
    RunTicks(20);
    EXPECT_EQ(timer.fired, (std::vector<int>{5, 14}));
}

TEST_F(KQTimerTest, ATimerRestartedWithOneInsideItsCallFiresOnTheNextTick) {
    RecordingTimer timer;
    timer.action = [](RecordingTimer& self) {
        if (self.fired.size() < 3)
            self.Start(1, true);
    };
    // By the early-tick rule an interval of 1 would end in the very tick that is being handled. It
    // is put off to the next one instead, giving 2, 3 and 4.
    timer.Start(2, true);
    RunTicks(6);
    EXPECT_EQ(timer.fired, (std::vector<int>{2, 3, 4}));
}

TEST_F(KQTimerTest, StoppingATimerDueLaterInTheSameTickKeepsItFromFiring) {
    RecordingTimer first, second;
    first.action = [&second](RecordingTimer&) { second.Stop(); };
    // Both timers fall due at tick 3, and the check relies on the one started first being called
    // first.
    first.Start(3, true);
    second.Start(3, true);
    RunTicks(5);
    EXPECT_EQ(first.fired, std::vector<int>{3});
    EXPECT_TRUE(second.fired.empty());
}

TEST_F(KQTimerTest, DestroyingARunningTimerRemovesIt) {
    // Only differences are compared, as the shared manager may hold other timers.
    const size_t nearBefore = TimerManagerWindow::Instance().NearCount();
    const size_t farBefore = TimerManagerWindow::Instance().FarCount();
    {
        RecordingTimer near, far;
        // An interval of 4 is kept among the near timers and one of 400 among the far ones.
        near.Start(4, false);
        far.Start(400, false);
        EXPECT_EQ(TimerManagerWindow::Instance().NearCount(), nearBefore + 1);
        EXPECT_EQ(TimerManagerWindow::Instance().FarCount(), farBefore + 1);
    }
    EXPECT_EQ(TimerManagerWindow::Instance().NearCount(), nearBefore);
    EXPECT_EQ(TimerManagerWindow::Instance().FarCount(), farBefore);
    // Runs past tick 4, when the near timer would have fired; an entry left behind would call a
    // destroyed object.
    RunTicks(5);
}

TEST_F(KQTimerTest, AnAdaptorCallsTheBoundMember) {
    struct Blinker {
        int blinks = 0;
        void Blink() { ++blinks; }
    } blinker;
    // Declared after the object it calls, so it is destroyed first.
    KQTimerAdaptor<Blinker> timer(blinker, &Blinker::Blink);
    timer.Start(2, false);
    RunTicks(6);
    EXPECT_EQ(blinker.blinks, 3);
}

} // namespace
} // namespace TheTovrik
