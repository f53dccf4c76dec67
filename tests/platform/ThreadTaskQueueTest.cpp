#include "platform/ThreadTaskQueue.h"
#include "platform/Clock.h"
#include "platform/WaitableEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace TheTovrik::platform {
namespace {

TEST(ThreadTaskQueueTest, AnAlertableWaitRunsQueuedTasksAfterLookingAtTheEvents) {
    WaitableEvent event(true, false);
    WaitableEvent* events[] = {&event};
    int ran = 0;
    ASSERT_TRUE(ThreadTaskQueue::Current().Queue([&] { ++ran; }));
    EXPECT_EQ(WaitableEvent::WaitMultiple(events, 0, false), WaitTimedOut);
    EXPECT_EQ(ran, 0);
    event.Set();
    EXPECT_EQ(WaitableEvent::WaitMultiple(events, 0, true), WaitObject0);
    EXPECT_EQ(ran, 0);
    event.Reset();
    EXPECT_EQ(WaitableEvent::WaitMultiple(events, -1, true), WaitIoCompletion);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(SleepEx(0, true), WaitTimedOut);
}

TEST(ThreadTaskQueueTest, ATaskFromAnotherThreadWakesAnAlertableWait) {
    std::shared_ptr<ThreadTaskQueue> queue = std::make_shared<ThreadTaskQueue>();
    std::atomic<std::thread::id> ranOn{};
    WaitableEvent adopted(true, false);
    std::atomic<int32_t> result{0};
    std::thread waiter([&] {
        ThreadTaskQueue::Adopt(queue);
        adopted.Set();
        result = SleepEx(-1, true);
    });
    adopted.Wait(-1);
    ASSERT_TRUE(queue->Queue([&] { ranOn = std::this_thread::get_id(); }));
    std::thread::id waiterId = waiter.get_id();
    waiter.join();
    EXPECT_EQ(result, WaitIoCompletion);
    EXPECT_EQ(ranOn.load(), waiterId);
}

TEST(ThreadTaskQueueTest, AClosedQueueRefusesTasksAndRunsThoseLeft) {
    ThreadTaskQueue queue;
    int ran = 0;
    ASSERT_TRUE(queue.Queue([&] { ++ran; }));
    EXPECT_EQ(queue.Close(), 1u);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(queue.Queue([&] { ++ran; }));
    EXPECT_EQ(queue.RunPending(), 0u);
}

TEST(ThreadTaskQueueTest, ATaskThatThrowsLeavesTheOthersQueued) {
    ThreadTaskQueue queue;
    int ran = 0;
    ASSERT_TRUE(queue.Queue([] { throw 1; }));
    ASSERT_TRUE(queue.Queue([&] { ++ran; }));
    EXPECT_THROW(queue.RunPending(), int);
    EXPECT_EQ(queue.RunPending(), 1u);
    EXPECT_EQ(ran, 1);
}

TEST(ThreadTaskQueueTest, TimedWaitsFollowAManualClock) {
    ManualClock clock;
    ScopedClock installed(clock);
    WaitableEvent never(true, false);
    std::atomic<bool> done{false};
    std::atomic<int64_t> endedAt{0};
    int64_t start = clock.NowMs();
    std::thread waiter([&] {
        EXPECT_FALSE(never.Wait(300));
        endedAt = clock.NowMs();
        done = true;
    });
    while (!done) {
        clock.Advance(10);
        std::this_thread::yield();
    }
    waiter.join();
    EXPECT_GE(endedAt - start, 300);
}

} // namespace
} // namespace TheTovrik::platform

namespace TheTovrik::platform {
namespace {

// Stands for a static object whose destructor waits, such as a queue thread shutting down at exit:
// it runs after the thread's own task queue is gone.
struct WaitsWhenDestroyed {
    WaitResult* result = nullptr;
    ~WaitsWhenDestroyed() {
        if (result) {
            ThreadTaskQueue::Current().Queue([] {});
            *result = SleepEx(1, true);
        }
    }
};

TEST(ThreadTaskQueueTest, AWaitAfterTheThreadsQueueIsDestroyedStillWorks) {
    WaitResult result = WaitTimedOut;
    std::thread thread([&] {
        thread_local WaitsWhenDestroyed late;
        late.result = &result;
        // The queue comes after the object, so it is destroyed before it.
        ThreadTaskQueue::Current();
    });
    thread.join();
    EXPECT_EQ(result, WaitIoCompletion);
}

} // namespace
} // namespace TheTovrik::platform
