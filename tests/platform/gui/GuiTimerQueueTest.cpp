/*
 * Drives the shared timer queue with the manual clock, so the firing times are exact. The queue
 * outlives each test, so a periodic timer has to be removed again.
 */
#include "platform/gui/GuiTimerQueue.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace TheTovrik::platform {
namespace {

TEST(GuiTimerQueueTest, OneShotAndPeriodicTimersFollowTheClock) {
    GuiTimerQueue& queue = GuiTimerQueue::Instance();
    int once = 0, every = 0;
    const int oneShot = queue.Add(30, true, [&] { ++once; });
    const int periodic = queue.Add(20, false, [&] { ++every; });
    AdvanceClock(19);
    EXPECT_EQ(every, 0);
    AdvanceClock(1);
    EXPECT_EQ(every, 1);
    AdvanceClock(10);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(queue.Contains(oneShot));
    // This goes from 30 to 90 ms after the start, past the ends at 40, 60 and 80, yet only one
    // firing is added.
    AdvanceClock(60);
    EXPECT_EQ(once, 1);
    // Periods that fell behind are coalesced into one firing.
    EXPECT_EQ(every, 2);
    AdvanceClock(20);
    EXPECT_EQ(every, 3);
    EXPECT_TRUE(queue.Remove(periodic));
    EXPECT_FALSE(queue.Remove(periodic));
    AdvanceClock(100);
    EXPECT_EQ(every, 3);
}

TEST(GuiTimerQueueTest, ACallbackMayRemoveATimerDueInTheSameRun) {
    GuiTimerQueue& queue = GuiTimerQueue::Instance();
    int second = 0;
    int secondId = 0;
    // The id is captured by reference because the second timer does not exist yet.
    const int first = queue.Add(10, true, [&] { queue.Remove(secondId); });
    secondId = queue.Add(10, true, [&] { ++second; });
    AdvanceClock(10);
    EXPECT_EQ(second, 0);
    EXPECT_FALSE(queue.Contains(first));
}

} // namespace
} // namespace TheTovrik::platform
