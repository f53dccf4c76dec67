/*
 * Exercises queues of tasks that a thread runs while it waits alertably, or when the queue is run
 * or closed by hand. The tests fix when a task may run, on which thread and in which order, and
 * what remains after one throws. Where a second thread waits, it adopts a shared queue and sets an
 * event before the test queues to it. The last tests cover timed waits on a manual clock and waits
 * made while a thread is being torn down.
 */
#include "platform/ThreadTaskQueue.h"
#include "../common/BoundedWait.h"
#include "platform/Clock.h"
#include "platform/WaitableEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace TheTovrik::platform {
namespace {

TEST(ThreadTaskQueueTest, AnAlertableWaitRunsQueuedTasksAfterLookingAtTheEvents) {
    WaitableEvent event(true, false);
    WaitableEvent* events[] = {&event};
    int ran = 0;
    ASSERT_TRUE(ThreadTaskQueue::Current().Queue([&] { ++ran; }));
    // A wait that is not alertable times out and leaves the task queued.
    EXPECT_EQ(WaitableEvent::WaitMultiple(events, 0, false), WaitTimedOut);
    EXPECT_EQ(ran, 0);
    event.Set();
    // The event is already signalled, so it wins over the task, which still has not run.
    EXPECT_EQ(WaitableEvent::WaitMultiple(events, 0, true), WaitObject0);
    EXPECT_EQ(ran, 0);
    event.Reset();
    // With the event reset, the same wait runs the task and reports that instead of a timeout.
    EXPECT_EQ(WaitableEvent::WaitMultiple(events, 0, true), WaitIoCompletion);
    EXPECT_EQ(ran, 1);
    // The queue is empty now, so an alertable sleep simply times out.
    EXPECT_EQ(SleepEx(0, true), WaitTimedOut);
}

TEST(ThreadTaskQueueTest, ATaskFromAnotherThreadWakesAnAlertableWait) {
    std::shared_ptr<ThreadTaskQueue> queue = std::make_shared<ThreadTaskQueue>();
    std::atomic<std::thread::id> ranOn{};
    WaitableEvent adopted(true, false);
    std::atomic<int32_t> result{0};
    std::thread waiter([&] {
        ThreadTaskQueue::Adopt(queue);
        // The test queues its task only after this, when the waiter already owns the queue. The
        // task may arrive before or during the sleep; both must end it.
        adopted.Set();
        result = SleepEx(-1, true);
    });
    WaitForEvent(adopted, "adopted");
    ASSERT_TRUE(queue->Queue([&] { ranOn = std::this_thread::get_id(); }));
    // Read before the join, which resets the thread object's id.
    std::thread::id waiterId = waiter.get_id();
    waiter.join();
    EXPECT_EQ(result, WaitIoCompletion);
    EXPECT_EQ(ranOn.load(), waiterId);
}

// Tasks from several threads reach one thread that keeps waiting alertably: each runs once, on
// that thread, and each sender's tasks run in the order it queued them.
TEST(ThreadTaskQueueTest, TasksFromManyThreadsRunOnceEachInTheirSendersOrder) {
    constexpr int kSenders = 4;
    constexpr int kPerSender = 2000;
    std::shared_ptr<ThreadTaskQueue> queue = std::make_shared<ThreadTaskQueue>();
    WaitableEvent adopted(true, false);
    WaitableEvent allRan(true, false);
    std::vector<std::vector<int>> seen(kSenders); // touched by the waiter only
    // Plain variables are enough here: the tasks run on the waiter, and the test reads the results
    // only after joining it.
    int ran = 0;
    bool wrongThread = false;
    std::thread waiter([&] {
        ThreadTaskQueue::Adopt(queue);
        adopted.Set();
        WaitableEvent* events[] = {&allRan};
        WatchedWait(
            "every task to run",
            [&] {
                // A wait that ran tasks returns WaitIoCompletion, so the loop goes round again
                // until the event itself ends it.
                while (WaitableEvent::WaitMultiple(events, -1, true) != WaitObject0) {
                }
                return true;
            },
            [&] { allRan.Set(); });
    });
    WaitForEvent(adopted, "adopted");
    const std::thread::id waiterId = waiter.get_id();
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([&, s] {
            for (int i = 0; i < kPerSender; ++i) {
                // The sender and task numbers are copied, because the task may run after the loop
                // has moved on.
                ASSERT_TRUE(queue->Queue([&, s, i] {
                    wrongThread = wrongThread || std::this_thread::get_id() != waiterId;
                    seen[s].push_back(i);
                    // The task that brings the count to 4 * 2000 = 8000 ends the waiter's loop.
                    if (++ran == kSenders * kPerSender)
                        allRan.Set();
                }));
            }
        });
    }
    for (std::thread& sender : senders)
        sender.join();
    waiter.join();
    EXPECT_FALSE(wrongThread);
    for (int s = 0; s < kSenders; ++s) {
        ASSERT_EQ(seen[s].size(), static_cast<size_t>(kPerSender));
        // Together with the size check, this shows that no task was lost, repeated or overtaken by
        // a later one from its sender.
        for (int i = 0; i < kPerSender; ++i)
            ASSERT_EQ(seen[s][i], i);
    }
}

TEST(ThreadTaskQueueTest, AClosedQueueRefusesTasksAndRunsThoseLeft) {
    ThreadTaskQueue queue;
    int ran = 0;
    ASSERT_TRUE(queue.Queue([&] { ++ran; }));
    // Closing runs the remaining task on the calling thread and returns how many ran; from then on
    // the queue accepts nothing.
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
    // The exception reaches the caller. The thrower has left the queue by then, so the next run
    // finds just the second task.
    EXPECT_THROW(queue.RunPending(), int);
    EXPECT_EQ(queue.RunPending(), 1u);
    EXPECT_EQ(ran, 1);

    // The ones after the thrower stay ahead of those queued while the batch ran.
    std::vector<int> order;
    ASSERT_TRUE(queue.Queue([&] { order.push_back(1); }));
    ASSERT_TRUE(queue.Queue([&] {
        queue.Queue([&] { order.push_back(4); });
        throw 2;
    }));
    ASSERT_TRUE(queue.Queue([&] { order.push_back(3); }));
    // This run records 1, queues the task for 4 and throws. The next run handles the two left
    // over, 3 and then 4.
    EXPECT_THROW(queue.RunPending(), int);
    EXPECT_EQ(queue.RunPending(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));
}

TEST(ThreadTaskQueueTest, TimedWaitsFollowAManualClock) {
    ManualClock clock;
    ScopedClock installed(clock);
    WaitableEvent never(true, false);
    std::atomic<bool> done{false};
    std::atomic<int64_t> endedAt{0};
    // Taken before the thread starts, so the difference is at least 300 even if the clock moves
    // before the wait begins.
    int64_t start = clock.NowMs();
    std::thread waiter([&] {
        EXPECT_FALSE(never.Wait(300));
        endedAt = clock.NowMs();
        done = true;
    });
    SpinUntil(
        [&] {
            // The clock advances in small steps until the waiter is done, because a single jump
            // could come before the wait has begun and would then not count towards it.
            clock.Advance(10);
            return done.load();
        },
        "the timed wait to end on the manual clock");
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
    // While this is null the destructor does nothing.
    WaitResult* result = nullptr;
    ~WaitsWhenDestroyed() {
        if (result) {
            // With a task already queued, a working alertable sleep returns WaitIoCompletion; a
            // timeout would mean the task had been lost.
            ThreadTaskQueue::Current().Queue([] {});
            *result = SleepEx(1, true);
        }
    }
};

TEST(ThreadTaskQueueTest, AWaitAfterTheThreadsQueueIsDestroyedStillWorks) {
    // Starts with a value other than the expected one, so the test also fails if the destructor
    // never waits. Thread-local objects are destroyed before join returns, so the result can be
    // read after it.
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
