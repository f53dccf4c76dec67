/*
 * Exercises the timer thread under a manual clock, so that due times are exact and no test sleeps
 * through a real delay. A typical test schedules a timer, advances the clock, then blocks until
 * another thread has done the work, since advancing alone does not mean that a routine has run.
 * ProbeTimer records each firing, and events can hold its routine open while a WorkerThread
 * cancels or destroys the timer. Expected log messages confirm decisions that timer state alone
 * does not show. The singleton test runs without the manual clock, and the death test sets up its
 * own inside the dying process.
 */
#include "util/TimerThread.h"
#include "../common/BoundedWait.h"

#include "ClockDriver.h"
#include "RecordingLogSink.h"
#include "platform/Clock.h"
#include "platform/Process.h"
#include "util/ThreadBase.h"
#include "util/ThreadMap.h"
#include "util/TimerAdaptor.h"
#include "util/TimerThreadImpl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace TheTovrik {
namespace {

using platform::WaitableEvent;

// Notes when and where it fired; an optional routine given at construction runs first.
class ProbeTimer final : public Timer {
public:
    using Routine = std::function<void(ProbeTimer&)>;

    // destroyed, if given, is written by the destructor and so must outlive the timer.
    ProbeTimer(std::string name, bool periodic, Routine routine = nullptr, bool autoDelete = false,
               std::atomic<bool>* destroyed = nullptr)
        : Timer(periodic, autoDelete), name_(std::move(name)), routine_(std::move(routine)),
          destroyed_(destroyed) {}
    // Disarm comes first, while the members that a running Timeout uses still exist. The flag is
    // set only after Disarm returns, so a test that sees it knows that the wait for the routine is
    // over.
    ~ProbeTimer() override {
        Disarm();
        if (destroyed_)
            *destroyed_ = true;
    }

    // The time and thread are recorded before the routine, the count after it. While a routine is
    // blocked, Times() therefore already holds a firing that Fires() does not count, and a routine
    // that throws is never counted.
    void Timeout() override {
        {
            std::lock_guard guard(lock_);
            times_.push_back(platform::GetClock().NowMs());
            threads_.push_back(platform::CurrentThreadId());
        }
        // Runs without the lock, so the test thread can query the timer while the routine blocks.
        if (routine_)
            routine_(*this);
        std::lock_guard guard(lock_);
        ++fires_;
        // Notifying under the lock means that a waiter cannot see the new count, return and go on
        // to destroy the timer before this call is done.
        changed_.notify_all();
    }
    std::string GetName() const override { return name_; }

    // count is a total since construction, not a number of further firings, so a firing that came
    // before the call is not missed.
    void WaitForFires(size_t count) {
        std::unique_lock guard(lock_);
        WaitOrFail(changed_, guard, [&] { return fires_ >= count; }, "the timer to fire");
    }
    size_t Fires() {
        std::lock_guard guard(lock_);
        return fires_;
    }
    std::vector<int64_t> Times() {
        std::lock_guard guard(lock_);
        return times_;
    }
    std::vector<uint32_t> Threads() {
        std::lock_guard guard(lock_);
        return threads_;
    }

private:
    const std::string name_;
    Routine routine_;
    std::atomic<bool>* destroyed_;
    // Guards fires_, times_ and threads_, which the firing thread writes and the test thread
    // reads.
    std::mutex lock_;
    std::condition_variable changed_;
    size_t fires_ = 0;
    std::vector<int64_t> times_;
    std::vector<uint32_t> threads_;
};

// A framework thread that runs a body given by the test, then waits alertably for shutdown.
class WorkerThread final : public ThreadBase {
public:
    // The thread may enter Run before this constructor returns. That works because body_ is
    // already initialised and the class is final, so no further derived part is still to be built.
    explicit WorkerThread(std::function<void()> body = nullptr)
        : ThreadBase("Timer Test Worker"), body_(std::move(body)) {
        Start();
    }
    // The stop belongs in this destructor, while body_ and the Run override still exist.
    ~WorkerThread() override { StopBeforeDestruction(kDestructorStopMs); }

    // Returns once the thread is in an alertable wait: a task runs only there.
    void WaitUntilWaitingAlertably() {
        // The task refers to this local event, so the function must not return before the task has
        // run. Once it has, the body has either finished or is itself in an alertable wait, for
        // example inside Cancel; callers then check which of the two it is.
        WaitableEvent ran(true, false);
        ASSERT_TRUE(ThreadMap::Instance().QueueTask(GetThreadId(), [&ran] { ran.Set(); }));
        WaitForEvent(ran, "ran");
    }

protected:
    // The body runs on the worker's own thread, and the base loop then keeps the thread available
    // for queued tasks.
    void Run() override {
        if (body_)
            body_();
        ThreadBase::Run();
    }

private:
    std::function<void()> body_;
};

// Passed as the owner, this makes a timer fire on the timer thread itself and not on a thread
// chosen by the caller.
constexpr uint32_t kTimerThread = TimerThreadInterface::kTimerThreadOwner;

// The member order matters: destruction runs in reverse, so timers_ goes first, while the log and
// the clock are still there. Timers local to a test body are destroyed before any of these
// members.
class TimerThreadTest : public ::testing::Test {
protected:
    platform::ManualClock clock_;
    platform::ScopedClock installed_{clock_};
    testing::RecordingLogSink log_;
    TimerThreadImpl timers_;
};

TEST_F(TimerThreadTest, EqualDueTimesFireInSchedulingOrder) {
    std::mutex lock;
    std::vector<std::string> order;
    auto note = [&](ProbeTimer& timer) {
        std::lock_guard guard(lock);
        order.push_back(timer.GetName());
    };
    ProbeTimer a("A", false, note), b("B", false, note), c("C", false, note), d("D", false, note);
    // The delay is given as seconds and then milliseconds; both parts add up to the due time.
    EXPECT_TRUE(timers_.Schedule(&a, 0, 100, kTimerThread));
    EXPECT_TRUE(timers_.Schedule(&b, 0, 100, kTimerThread));
    EXPECT_TRUE(timers_.Schedule(&c, 0, 100, kTimerThread));
    EXPECT_TRUE(timers_.Schedule(&d, 0, 50, kTimerThread));
    EXPECT_TRUE(a.IsScheduled());
    EXPECT_EQ(a.GetDue(), clock_.NowMs() + 100);
    clock_.Advance(100);
    // C is expected last, so once it has fired the other three have been noted too. D was
    // scheduled last but is due at 50 ms, ahead of the three due at 100 ms.
    c.WaitForFires(1);
    std::lock_guard guard(lock);
    EXPECT_EQ(order, (std::vector<std::string>{"D", "A", "B", "C"}));
    EXPECT_EQ(a.Threads()[0], timers_.GetThreadId());
    EXPECT_FALSE(a.IsScheduled());
}

// With only Late scheduled, the thread has nothing to do for 10 seconds. Adding Early has to
// shorten that wait, or Early would miss its due time of 100 ms.
TEST_F(TimerThreadTest, ANewEarliestTimerWakesTheThreadAtOnce) {
    ProbeTimer late("Late", false), early("Early", false);
    const int64_t start = clock_.NowMs();
    ASSERT_TRUE(timers_.Schedule(&late, 10, 0, kTimerThread));
    ASSERT_TRUE(timers_.Schedule(&early, 0, 100, kTimerThread));
    clock_.Advance(100);
    early.WaitForFires(1);
    EXPECT_EQ(early.Times(), std::vector<int64_t>{start + 100});
    EXPECT_EQ(late.Fires(), 0u);
    EXPECT_EQ(platform::KernelThreadName(timers_.GetThreadId()), "Timer");
}

// Each routine lasts 300 ms of manual time and the period is 1000 ms. The first firing starts at
// 1000 and ends at 1300, so the next is due at 2300, then 3600, then 4900.
TEST_F(TimerThreadTest, APeriodicTimerCountsItsPeriodFromTheEndOfEachFiring) {
    WaitableEvent entered(false, false), release(false, false);
    ProbeTimer periodic("Periodic", true, [&](ProbeTimer&) {
        entered.Set();
        WaitForEvent(release, "release");
    });
    const int64_t start = clock_.NowMs();
    ASSERT_TRUE(timers_.Schedule(&periodic, 1, 0, kTimerThread));
    for (int64_t due : {start + 1000, start + 2300, start + 3600}) {
        // The next due time is set only after the previous routine has ended, so the clock must
        // not move on before it appears.
        SpinUntil([&] { return periodic.GetDue() == due; }, "the periodic timer's next due time");
        clock_.Set(due);
        // Waiting here ensures that the firing time is already recorded and that the 300 ms below
        // count as part of this routine.
        WaitForEvent(entered, "entered");
        clock_.Advance(300);
        release.Set();
    }
    SpinUntil([&] { return periodic.GetDue() == start + 4900; }, "the periodic timer's next due time");
    EXPECT_TRUE(timers_.Cancel(&periodic, -1));
    EXPECT_EQ(periodic.Times(), (std::vector<int64_t>{start + 1000, start + 2300, start + 3600}));
    EXPECT_EQ(periodic.GetInterval(), 1000u);
}

// Cancel returns true only if it took away a coming firing: false for a timer never scheduled,
// true for a pending one, and false again when repeated.
TEST_F(TimerThreadTest, CancelReportsWhetherTheTimerWillFireAgain) {
    ProbeTimer idle("Idle", false);
    EXPECT_FALSE(timers_.Cancel(&idle, -1));

    ProbeTimer scheduled("Scheduled", false), marker("Marker", false);
    ASSERT_TRUE(timers_.Schedule(&scheduled, 0, 100, kTimerThread));
    EXPECT_TRUE(timers_.Cancel(&scheduled, -1));
    EXPECT_FALSE(scheduled.IsScheduled());
    EXPECT_FALSE(timers_.Cancel(&scheduled, -1));

    std::atomic<bool> deleted{false};
    // Allocated with new because the timer is deleted on cancellation. The pointer must not be
    // used after Cancel, and the flag shows that the deletion has happened by the time Cancel
    // returns.
    auto* autoDelete = new ProbeTimer("AutoDelete", false, nullptr, true, &deleted);
    ASSERT_TRUE(timers_.Schedule(autoDelete, 0, 100, kTimerThread));
    EXPECT_TRUE(timers_.Cancel(autoDelete, -1));
    EXPECT_TRUE(deleted);

    // The marker is due 100 ms after the cancelled timer, so by the time it fires the other would
    // have fired as well.
    ASSERT_TRUE(timers_.Schedule(&marker, 0, 200, kTimerThread));
    clock_.Advance(200);
    marker.WaitForFires(1);
    EXPECT_EQ(scheduled.Fires(), 0u);
}

// A one-shot that is already firing has no later firing to prevent, hence false. The zero timeout
// matters, since the routine is released only by this same thread.
TEST_F(TimerThreadTest, CancellingAOneShotWhileItFiresReturnsFalse) {
    WaitableEvent entered(true, false), release(true, false);
    // The events are declared before the timer and so outlive it; its routine uses them by
    // reference.
    ProbeTimer oneShot("OneShot", false, [&](ProbeTimer&) {
        entered.Set();
        WaitForEvent(release, "release");
    });
    ASSERT_TRUE(timers_.Schedule(&oneShot, 0, 10, kTimerThread));
    clock_.Advance(10);
    WaitForEvent(entered, "entered");
    EXPECT_FALSE(timers_.Cancel(&oneShot, 0));
    release.Set();
    oneShot.WaitForFires(1);
}

TEST_F(TimerThreadTest, CancellingAPeriodicTimerWhileItFiresWaitsForTheRoutine) {
    WaitableEvent entered(true, false), release(true, false);
    ProbeTimer periodic("Heartbeat", true, [&](ProbeTimer&) {
        entered.Set();
        WaitForEvent(release, "release");
    });
    ASSERT_TRUE(timers_.Schedule(&periodic, 1, 0, kTimerThread));
    clock_.Advance(1000);
    WaitForEvent(entered, "entered");
    // -1 marks a call that has not returned, distinct from the results 0 and 1.
    std::atomic<int> cancelled{-1};
    WaitableEvent cancelReturned(true, false);
    WorkerThread canceller([&] {
        cancelled = timers_.Cancel(&periodic, -1) ? 1 : 0;
        cancelReturned.Set();
    });
    // Without this the next check could pass merely because the canceller had not yet reached
    // Cancel.
    canceller.WaitUntilWaitingAlertably();
    EXPECT_FALSE(cancelReturned.Wait(0));
    release.Set();
    WaitForEvent(cancelReturned, "cancelReturned");
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(log_.Contains("TIMER: Not Rescheduling Timer Heartbeat due to cancellation during fire"));
    EXPECT_FALSE(periodic.IsScheduled());
    // Five more periods go by without another firing, which shows that the cancellation lasted.
    clock_.Advance(5000);
    EXPECT_EQ(periodic.Fires(), 1u);
}

TEST_F(TimerThreadTest, ACancelThatCannotWaitForTheRoutineGivesUpAfterHalfTheMaximumFireTime) {
    WaitableEvent entered(true, false), release(true, false);
    ProbeTimer stuck("Stuck", true, [&](ProbeTimer&) {
        entered.Set();
        WaitForEvent(release, "release");
    });
    ASSERT_TRUE(timers_.Schedule(&stuck, 0, 10, kTimerThread));
    clock_.Advance(10);
    WaitForEvent(entered, "entered");
    WaitableEvent cancelReturned(true, false);
    WorkerThread canceller([&] {
        EXPECT_TRUE(timers_.Cancel(&stuck, -1));
        cancelReturned.Set();
    });
    // The canceller must be waiting before the clock moves, or its 30000 ms would be counted from
    // a later start.
    canceller.WaitUntilWaitingAlertably();
    // 29000 ms is still short of the limit, and the further 1000 ms reach it exactly. The call
    // then gives up waiting but still returns true.
    clock_.Advance(29000);
    EXPECT_FALSE(cancelReturned.Wait(0));
    clock_.Advance(1000);
    WaitForEvent(cancelReturned, "cancelReturned");
    EXPECT_TRUE(log_.Contains("TIMER: CANCEL: Stuck Failed to Finish Firing in 30000 ms, resolving deadlock "
                              "by failing cancel call"));
    // The routine has to finish before the test ends, because destroying the timer waits for it.
    release.Set();
    stuck.WaitForFires(1);
}

// The routine runs on the timer thread, so a Cancel that waited for the routine to end would wait
// for itself.
TEST_F(TimerThreadTest, ARoutineMayCancelItselfWithoutWaiting) {
    std::atomic<int> cancelled{-1};
    ProbeTimer self("Self", true, [&](ProbeTimer& timer) { cancelled = timers_.Cancel(&timer, -1) ? 1 : 0; });
    ASSERT_TRUE(timers_.Schedule(&self, 0, 500, kTimerThread));
    clock_.Advance(500);
    self.WaitForFires(1);
    // The decision not to reschedule follows the return of Timeout, so the firing count alone
    // comes too early for the IsScheduled check below.
    log_.WaitFor("TIMER: Not Rescheduling Timer Self due to cancellation during fire");
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(self.IsScheduled());
}

// With no body the worker goes straight to its alertable wait, the only place where a queued
// firing can run.
TEST_F(TimerThreadTest, OwnerThreadFiringRunsOnTheOwnerThread) {
    WorkerThread owner;
    ProbeTimer timer("Owned", false);
    ASSERT_TRUE(timers_.Schedule(&timer, 0, 20, owner.GetThreadId()));
    clock_.Advance(20);
    timer.WaitForFires(1);
    EXPECT_EQ(timer.Threads(), std::vector<uint32_t>{owner.GetThreadId()});
    EXPECT_EQ(timer.GetOwnerThread(), owner.GetThreadId());
}

// The test's own thread stands in for the missing owner. Queueing to it is expected to fail, and
// the firing then falls back to the timer thread and logs an error.
TEST_F(TimerThreadTest, ATimerWhoseOwnerThreadIsGoneFiresInTheTimerThread) {
    ProbeTimer timer("Orphan", false);
    ASSERT_TRUE(timers_.Schedule(&timer, 0, 20, platform::CurrentThreadId()));
    clock_.Advance(20);
    timer.WaitForFires(1);
    EXPECT_EQ(timer.Threads(), std::vector<uint32_t>{timers_.GetThreadId()});
    EXPECT_TRUE(log_.Contains("TIMER: **ERROR** TIMER TIMEOUT ROUTINE Orphan Failed to Queue User APC Firing "
                              "in current thread****"));
}

// The exception skips the firing count of Thrower, so the test waits for After instead. That timer
// is due 10 ms later on the same thread and fires only if the thread survived; the periodic
// thrower must also have been rescheduled.
TEST_F(TimerThreadTest, AThrowingRoutineIsLoggedAndTimersGoOn) {
    ProbeTimer thrower("Thrower", true, [](ProbeTimer&) { throw std::runtime_error("bad"); });
    ProbeTimer after("After", false);
    ASSERT_TRUE(timers_.Schedule(&thrower, 0, 10, kTimerThread));
    ASSERT_TRUE(timers_.Schedule(&after, 0, 20, kTimerThread));
    clock_.Advance(20);
    after.WaitForFires(1);
    EXPECT_TRUE(
        log_.Contains("TIMER:AsynchCallback **ERROR** TIMER TIMEOUT ROUTINE Thrower THREW AN EXCEPTION****"));
    EXPECT_TRUE(thrower.IsScheduled());
}

TEST_F(TimerThreadTest, DestroyingATimerWaitsForItsRoutineOnAnotherThread) {
    WaitableEvent entered(true, false), release(true, false);
    std::atomic<bool> destroyed{false};
    auto* timer = new ProbeTimer(
        "Doomed", true,
        [&](ProbeTimer&) {
            entered.Set();
            WaitForEvent(release, "release");
        },
        false, &destroyed);
    ASSERT_TRUE(timers_.Schedule(timer, 0, 10, kTimerThread));
    clock_.Advance(10);
    WaitForEvent(entered, "entered");
    WorkerThread destroyer([timer] { delete timer; });
    // Shows that the destroyer is blocked inside the destructor, which makes the unset flag below
    // meaningful.
    destroyer.WaitUntilWaitingAlertably();
    EXPECT_FALSE(destroyed);
    release.Set();
    SpinUntil([&] { return destroyed.load(); }, "the timer to be destroyed");
}

// Deletes itself as its routine.
class SelfDestroyingTimer final : public Timer {
public:
    // Periodic and not auto-deleting, so the timer thread would fire it again if the routine did
    // not remove it.
    explicit SelfDestroyingTimer(std::atomic<bool>& destroyed) : Timer(true, false), destroyed_(destroyed) {}
    ~SelfDestroyingTimer() override {
        // Runs on the firing thread from within the routine, so it must not wait for that routine
        // to finish.
        Disarm();
        destroyed_ = true;
    }
    // No member may be touched after the delete; the flag lives in the test and stays valid.
    void Timeout() override { delete this; }
    std::string GetName() const override { return "Suicide"; }

private:
    std::atomic<bool>& destroyed_;
};

TEST_F(TimerThreadTest, ARoutineMayDestroyItsOwnTimer) {
    std::atomic<bool> destroyed{false};
    ASSERT_TRUE(timers_.Schedule(new SelfDestroyingTimer(destroyed), 0, 10, kTimerThread));
    clock_.Advance(10);
    // The message is expected after the routine has returned, when the object is already gone, so
    // the flag can be checked at once.
    log_.WaitFor("TIMER: Not Rescheduling Timer Suicide due to cancellation during fire");
    EXPECT_TRUE(destroyed);
}

TEST_F(TimerThreadTest, AnAutoDeleteOneShotIsDeletedAfterItFires) {
    std::atomic<bool> deleted{false};
    ASSERT_TRUE(
        timers_.Schedule(new ProbeTimer("Once", false, nullptr, true, &deleted), 0, 10, kTimerThread));
    clock_.Advance(10);
    // Polls a flag that belongs to the test, since calling WaitForFires could touch the timer
    // while it is being deleted.
    SpinUntil([&] { return deleted.load(); }, "the timer to be deleted");
}

// The counters are atomic because the timer thread increments them while the test thread polls.
struct AdaptorTarget {
    void First() { ++first; }
    void Second() { ++second; }
    std::atomic<int> first{0};
    std::atomic<int> second{0};
};

TEST_F(TimerThreadTest, AnAdaptorCallsItsBoundMember) {
    AdaptorTarget target;
    TimerAdaptor<AdaptorTarget> adaptor(&target, &AdaptorTarget::First, "Dispatcher TranTimeoutTimer", false,
                                        false);
    EXPECT_EQ(adaptor.GetName(), "Dispatcher TranTimeoutTimer");
    ASSERT_TRUE(timers_.Schedule(&adaptor, 2, 0, kTimerThread));
    clock_.Advance(2000);
    SpinUntil([&] { return target.first != 0; }, "the first target");
    // Rebinding is done between firings. The final check that first is still 1 shows that the
    // second firing reached only the new member.
    adaptor.Bind(&target, &AdaptorTarget::Second);
    ASSERT_TRUE(timers_.Schedule(&adaptor, 2, 0, kTimerThread));
    clock_.Advance(2000);
    SpinUntil([&] { return target.second != 0; }, "the second target");
    EXPECT_EQ(target.first, 1);
}

// No manual clock is installed here, so the timer is given a zero delay and is due at once.
TEST(TimerThreadSingletonTest, TheProcessHasOneTimerThread) {
    TimerThread* instance = TimerThread::Instance();
    EXPECT_EQ(TimerThread::Instance(), instance);
    EXPECT_NE(instance->GetThreadId(), 0u);
    ProbeTimer timer("Now", false);
    ASSERT_TRUE(instance->Schedule(&timer, 0, 0, kTimerThread));
    timer.WaitForFires(1);
    EXPECT_EQ(timer.Threads(), std::vector<uint32_t>{instance->GetThreadId()});
}

// A routine hung in the timer thread for longer than its maximum fire time is reported, and five
// seconds later the watchdog ends the process.
TEST(TimerWatchDeathTest, AHungRoutineIsReportedAndEndsTheProcess) {
    // This style runs the death test in a freshly started process, and not in a plain fork of one
    // that may already have other threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            platform::ManualClock clock;
            platform::ScopedClock installed(clock);
            TimerThreadImpl timers;
            WaitableEvent never(true, false);
            ProbeTimer hung("Hung", false, [&](ProbeTimer&) { WaitForEvent(never, "never"); });
            timers.Schedule(&hung, 0, 0, kTimerThread);
            for (;;) {
                // The clock moves in small steps with a yield after each, which gives the other
                // threads a chance to notice the hang and then the later deadline. The loop has no
                // exit of its own: only the end of the process stops it.
                clock.Advance(100);
                std::this_thread::yield();
            }
        },
        "Watch: \\*\\*ERROR\\*\\* Timer Thread Processing Timer::Timeout Hung for Too Long Thread Is Hung");
}

} // namespace
} // namespace TheTovrik
