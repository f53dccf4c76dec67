/*
 * Runs ThreadBase on real threads through start, stop, join, naming, queued tasks, heartbeats,
 * timed waits and destruction. A ProbeThread runs a body supplied by the test and then falls into
 * the base Run, which waits for shutdown. Test and thread keep in step through events: the body
 * sets one when it has reached a point and often waits for another before going on. Where
 * durations matter, a ManualClock replaces the real one and moves only by Advance. Body and
 * settings must be in place before Start, because the new thread reads them without a lock.
 */
#include "util/ThreadBase.h"
#include "../common/BoundedWait.h"

#include "ClockDriver.h"
#include "RecordingLogSink.h"
#include "platform/Clock.h"
#include "platform/Process.h"
#include "platform/ThreadTaskQueue.h"
#include "util/OS.h"
#include "util/ThreadApcBinder.h"
#include "util/ThreadMap.h"
#include "util/TimedWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <unistd.h>

namespace TheTovrik {
namespace {

using platform::WaitableEvent;

// A thread whose Run first runs a body given by the test, then waits for shutdown as usual.
class ProbeThread : public ThreadBase {
public:
    explicit ProbeThread(std::string name = "Probe Thread") : ThreadBase(std::move(name)) {}
    // Stops the thread while this class's members still exist. Left to the base destructor, the
    // stop would come after body, runs and started were gone, with Run perhaps still using them.
    ~ProbeThread() override { StopBeforeDestruction(destructorStopMs); }

    int64_t destructorStopMs = kDestructorStopMs;
    WaitableEvent started{true, false};
    std::atomic<int> runs{0};
    bool initResult = true;
    std::function<void(ProbeThread&)> body;

protected:
    bool ThreadInit() override {
        // Set even when initResult is false, so it tells that the thread has come as far as
        // ThreadInit, not that Run has begun.
        started.Set();
        return initResult;
    }
    void Run() override {
        // Lets a test see that Run was skipped (0) or that a second Start made no second thread
        // (1).
        ++runs;
        if (body)
            body(*this);
        // When the body returns, the thread does not end: it waits here for shutdown and can run
        // queued tasks.
        ThreadBase::Run();
    }
};

// Receives thread tasks and notes where they ran.
struct TaskRecorder {
    void Note(uintptr_t argument) {
        threadId = platform::CurrentThreadId();
        value = argument;
        // Set last, so that whoever waits for ran finds both values already stored.
        ran.Set();
    }
    std::atomic<uint32_t> threadId{0};
    std::atomic<uintptr_t> value{0};
    WaitableEvent ran{true, false};
};

TEST(ThreadBaseTest, StartTwiceMakesOneThread) {
    ProbeThread thread;
    ASSERT_TRUE(thread.Start());
    WaitForEvent(thread.started, "thread.started");
    uint32_t id = thread.GetThreadId();
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, platform::CurrentThreadId());
    // A second Start reports success but leaves the thread and its id as they are.
    EXPECT_TRUE(thread.Start());
    EXPECT_EQ(thread.GetThreadId(), id);
    EXPECT_TRUE(thread.Stop(60000));
    EXPECT_EQ(thread.runs, 1);
}

TEST(ThreadBaseTest, StopOnANeverStartedThreadReturnsTrueAndDoesNothing) {
    ProbeThread thread;
    EXPECT_TRUE(thread.Stop(0));
    EXPECT_EQ(thread.GetThreadId(), 0u);
    // True although no thread was ever started, so this does not prove that a thread exists.
    EXPECT_TRUE(thread.IsRunning());
    // Returns the previous value, which here is still the default.
    EXPECT_EQ(thread.SetHangTimeout(ThreadBase::kNotWatched), ThreadBase::kDefaultHangTimeoutMs);
    EXPECT_EQ(thread.GetHangTimeout(), ThreadBase::kNotWatched);
    EXPECT_TRUE(thread.SetPriority(ThreadBase::kPriorityAboveNormal));
    EXPECT_EQ(thread.GetPriority(), ThreadBase::kPriorityAboveNormal);
}

TEST(ThreadBaseTest, ThreadMapFindsARunningThreadAndForgetsItAfterCleanUp) {
    ProbeThread thread("Map Probe");
    ASSERT_TRUE(thread.Start());
    WaitForEvent(thread.started, "thread.started");
    uint32_t id = thread.GetThreadId();
    EXPECT_EQ(ThreadBase::FromThreadId(id), &thread);
    EXPECT_EQ(GetThreadName(id), "Map Probe");
    // The test's own thread is not a ThreadBase and so has no entry in the map.
    EXPECT_EQ(GetThreadName(platform::CurrentThreadId()), "N/A");
    EXPECT_TRUE(SetThreadNameById("Renamed Probe", id));
    EXPECT_EQ(thread.GetName(), "Renamed Probe");
    EXPECT_FALSE(SetThreadNameById("Nobody", platform::CurrentThreadId()));

    thread.Stop(60000);
    // Once the stop has returned, the id no longer leads to the object; the lookups by id below
    // fail in the same way.
    EXPECT_EQ(ThreadBase::FromThreadId(id), nullptr);
    EXPECT_EQ(GetThreadName(id), "N/A");
    EXPECT_FALSE(SetThreadNameById("Gone", id));
}

TEST(ThreadBaseTest, LockDiagnosticsNameTheHoldingFrameworkThread) {
    // Declared before the thread, as are the events, because the body uses them by reference and
    // the thread's destructor must end the body before they go.
    KQLocal_Lock lock("Held");
    WaitableEvent held(true, false), release(true, false);
    ProbeThread thread("Lock Holder");
    thread.body = [&](ProbeThread&) {
        KQLock_Guard guard(lock);
        // Set with the guard held, so the lock is surely taken when the test asks for its
        // description.
        held.Set();
        WaitForEvent(release, "release");
    };
    ASSERT_TRUE(thread.Start());
    WaitForEvent(held, "held");
    EXPECT_NE(lock.GetLockInfo().Describe().find("thr. name: Lock Holder,"), std::string::npos);
    release.Set();
}

TEST(ThreadBaseTest, JoinOnItsOwnThreadReturnsFalse) {
    std::atomic<int> joined{-1};
    ProbeThread thread;
    // The starting -1 tells a body that never ran from a join that returned false. A thread
    // waiting for its own end could never succeed.
    thread.body = [&](ProbeThread& self) { joined = self.Join(0, false) ? 1 : 0; };
    ASSERT_TRUE(thread.Start());
    thread.Stop(60000);
    EXPECT_EQ(joined, 0);
}

TEST(ThreadBaseTest, JoinWaitsForTheEndOrStopsOnTimeOutWhenAsked) {
    WaitableEvent release(true, false);
    ProbeThread thread;
    thread.body = [&](ProbeThread&) { WaitForEvent(release, "release"); };
    ASSERT_TRUE(thread.Start());
    // With false as second argument, a join that runs out of time leaves the thread alone.
    EXPECT_FALSE(thread.Join(0, false));
    EXPECT_TRUE(thread.IsRunning());
    release.Set();
    // The release only lets the body return. Without the shutdown the base Run would go on waiting
    // and the join below would time out.
    thread.Shutdown();
    EXPECT_TRUE(thread.Join(60000, false));

    ProbeThread stubborn;
    ASSERT_TRUE(stubborn.Start());
    WaitForEvent(stubborn.started, "stubborn.started");
    // With true, a join that runs out of time stops the thread, and the result is true.
    EXPECT_TRUE(stubborn.Join(0, true));
    EXPECT_FALSE(stubborn.IsRunning());
}

// What a thread's thread-local teardown saw, shared so that it outlives the test should the
// teardown run late.
struct TeardownRecord {
    WaitableEvent stopReturned{true, false};
    std::atomic<bool> tornDown{false};
};

// A thread-local object whose destructor holds the thread's teardown until its stopper has moved
// on, as the per-thread data of a library may when the stopper's next step tears that library down.
struct SlowTeardown {
    ~SlowTeardown() {
        // Threads whose body put no record in pass straight through.
        if (!record)
            return;
        // Comes in vain when the stop waits for the teardown, which is what is tested.
        constexpr int64_t kHoldMs = 500;
        // If the stop returned too early, the test would read tornDown as false during this half
        // second. If the stop waits as it should, the 500 ms run out and tornDown is set before
        // Stop returns.
        record->stopReturned.Wait(kHoldMs);
        record->tornDown = true;
    }
    std::shared_ptr<TeardownRecord> record;
};

thread_local SlowTeardown slowTeardown;

TEST(ThreadBaseTest, AStoppedThreadHasFinishedItsThreadLocalTeardown) {
    const auto record = std::make_shared<TeardownRecord>();
    ProbeThread thread("Torn Down");
    // Runs on the probe thread, so it fills that thread's own copy, whose destructor runs when
    // that thread exits. The record is captured by value to keep it alive until then.
    thread.body = [record](ProbeThread&) { slowTeardown.record = record; };
    ASSERT_TRUE(thread.Start());
    thread.Stop(kTestWaitLimitMs);
    EXPECT_TRUE(record->tornDown);
    // Frees a destructor that is still holding, so a failed expectation does not cost the full
    // wait as well.
    record->stopReturned.Set();
}

TEST(ThreadBaseTest, NamesAreVisibleInProc) {
    ProbeThread named("Quote Pump");
    ASSERT_TRUE(named.Start());
    WaitForEvent(named.started, "named.started");
    EXPECT_EQ(platform::KernelThreadName(named.GetThreadId()), "Quote Pump");
    named.SetThreadName("Pump dbg");
    EXPECT_EQ(platform::KernelThreadName(named.GetThreadId()), "Pump dbg");

    ProbeThread early("A very long thread name");
    // Constructing a second object changes no kernel name, since its thread does not exist yet.
    EXPECT_EQ(platform::KernelThreadName(named.GetThreadId()), "Pump dbg");
    ASSERT_TRUE(early.Start());
    WaitForEvent(early.started, "early.started");
    // Linux keeps 15 characters of a thread name, and this is the first 15 of the name given.
    EXPECT_EQ(platform::KernelThreadName(early.GetThreadId()), "A very long thr");

    ProbeThread announced("Announced later");
    announced.SetThreadName("Short");
    // The name set before the start takes the place of the constructor's name once the thread
    // runs.
    ASSERT_TRUE(announced.Start());
    WaitForEvent(announced.started, "announced.started");
    EXPECT_EQ(platform::KernelThreadName(announced.GetThreadId()), "Short");
    EXPECT_TRUE(SetDebuggerNameById("Renamed", announced.GetThreadId()));
    EXPECT_EQ(platform::KernelThreadName(announced.GetThreadId()), "Renamed");
}

TEST(ThreadBaseTest, ATaskQueuedToAWaitingThreadRunsOnThatThread) {
    ProbeThread thread;
    ASSERT_TRUE(thread.Start());
    TaskRecorder recorder;
    ThreadApcBinder<TaskRecorder> binder(&recorder, &TaskRecorder::Note, thread.GetThreadId());
    ASSERT_TRUE(binder.QueueApc(42));
    WaitForEvent(recorder.ran, "recorder.ran");
    EXPECT_EQ(recorder.threadId, thread.GetThreadId());
    EXPECT_EQ(recorder.value, 42u);

    binder.SetThreadId(platform::CurrentThreadId());
    // The calling thread is not a framework thread and has no task queue to take this.
    EXPECT_FALSE(binder.QueueApc(1));
}

TEST(ThreadBaseTest, AnAlertableWaitInterruptedByTasksStillLastsItsFullTimeOut) {
    platform::ManualClock clock;
    platform::ScopedClock installed(clock);
    WaitableEvent never(true, false), armed(true, false), done(true, false), allRan(true, false);
    std::atomic<int64_t> waited{0};
    std::atomic<int32_t> result{0};
    std::atomic<int> tasksRun{0};
    ProbeThread thread;
    thread.body = [&](ProbeThread&) {
        WaitableEvent* events[] = {&never};
        // Read before armed is set, and the test moves the clock only after it has seen armed, so
        // the measured time misses none of the advances.
        int64_t start = GetTimeMs();
        armed.Set();
        result = TimedWaitForMultipleObjects(events, 500, true);
        waited = GetTimeMs() - start;
        done.Set();
    };
    ASSERT_TRUE(thread.Start());
    WaitForEvent(armed, "armed");
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(ThreadMap::Instance().QueueTask(thread.GetThreadId(), [&] {
            // Fifty tasks of 9 ms move the clock by 450 of the 500 ms, each one interrupting the
            // wait, and leave 50 to go.
            clock.Advance(9);
            EXPECT_EQ(platform::CurrentThreadId(), thread.GetThreadId());
            if (++tasksRun == 50)
                allRan.Set();
        }));
    }
    WaitForEvent(allRan, "allRan");
    // The clock may move only once the thread waits again: moved while it still comes back from
    // its tasks, less than the re-wait minimum would be left.
    const std::shared_ptr<platform::ThreadTaskQueue> tasks = thread.GetTaskQueue();
    SpinUntil([&] { return tasks->IsSleeping(); }, "the task queue to sleep");
    EXPECT_FALSE(done.Wait(0));
    // This makes 499 ms, so the wait must still hold; the one more below makes 500 and ends it.
    clock.Advance(49);
    EXPECT_FALSE(done.Wait(0));
    clock.Advance(1);
    WaitForEvent(done, "done");
    EXPECT_EQ(result, platform::WaitTimedOut);
    EXPECT_EQ(waited, 500);
}

TEST(ThreadBaseTest, AnInterruptedWaitWithLessThanFiveMsLeftTimesOut) {
    platform::ManualClock clock;
    platform::ScopedClock installed(clock);
    WaitableEvent never(true, false), armed(true, false), done(true, false);
    std::atomic<int64_t> waited{0};
    ProbeThread thread;
    thread.body = [&](ProbeThread&) {
        WaitableEvent* events[] = {&never};
        int64_t start = GetTimeMs();
        armed.Set();
        EXPECT_EQ(TimedWaitForMultipleObjects(events, 500, true), platform::WaitTimedOut);
        waited = GetTimeMs() - start;
        done.Set();
    };
    ASSERT_TRUE(thread.Start());
    WaitForEvent(armed, "armed");
    // One task uses up 496 ms and leaves 4, less than the 5 ms a wait is resumed for. The wait
    // therefore ends as timed out at 496 and not at 500.
    ASSERT_TRUE(ThreadMap::Instance().QueueTask(thread.GetThreadId(), [&] { clock.Advance(496); }));
    WaitForEvent(done, "done");
    EXPECT_EQ(waited, 496);
}

TEST(ThreadBaseTest, HeartbeatMeasuresHowLongTheThreadTakesToAnswer) {
    platform::ManualClock clock(7000);
    platform::ScopedClock installed(clock);
    WaitableEvent busy(true, false), release(true, false);
    ProbeThread thread;
    thread.body = [&](ProbeThread&) {
        busy.Set();
        WaitForEvent(release, "release");
    };
    ASSERT_TRUE(thread.Start());
    WaitForEvent(busy, "busy");
    // The thread is held in its body and cannot answer, so from here the age grows with the clock:
    // 0 now, 250 after the advance.
    EXPECT_EQ(thread.GetHeartbeatAge(), 0u);
    clock.Advance(250);
    EXPECT_EQ(thread.GetHeartbeatAge(), 250u);
    release.Set();
    TaskRecorder marker;
    ThreadApcBinder<TaskRecorder>(&marker, &TaskRecorder::Note, thread.GetThreadId()).QueueApc(0);
    // Shows that the thread is running its tasks again. The clock stands still until then, so the
    // later 1000 ms do not enter the measured answer of 250.
    WaitForEvent(marker.ran, "marker.ran");
    clock.Advance(1000);
    EXPECT_EQ(thread.GetHeartbeatAge(), 250u);
}

TEST(ThreadBaseTest, AThreadThatWillNotStopIsLoggedAndLeftRunning) {
    platform::ManualClock clock;
    platform::ScopedClock installed(clock);
    testing::RecordingLogSink log;
    WaitableEvent busy(true, false), release(true, false);
    // Kept outside the block, so the map can be asked about the thread after its object is gone.
    uint32_t id = 0;
    {
        ProbeThread thread("Stubborn");
        thread.body = [&](ProbeThread&) {
            busy.Set();
            WaitForEvent(release, "release");
        };
        ASSERT_TRUE(thread.Start());
        WaitForEvent(busy, "busy");
        id = thread.GetThreadId();
        std::atomic<bool> stopped{false};
        // Stop blocks until the manual clock has passed its limit, so it needs a thread of its own
        // while this one moves the clock.
        std::thread stopper([&] {
            // True even though the thread did not end, so the result is no proof that the thread
            // is gone; the log line and the map entry below show that it still runs.
            EXPECT_TRUE(thread.Stop(1000));
            stopped = true;
        });
        EXPECT_TRUE(testing::AdvanceUntil(clock, [&] { return stopped.load(); })) << "the stop's end";
        stopper.join();
        EXPECT_TRUE(log.Contains("THREADBASE: Stop: method called on thread Stubborn"));
        EXPECT_TRUE(
            log.Contains("THREADBASE: Stop: thread Stubborn did not end within 1000 ms; left running"));
        EXPECT_EQ(ThreadBase::FromThreadId(id), &thread);
        // Must come before the block closes, or the destructor would wait for a body that cannot
        // return.
        release.Set();
    }
    EXPECT_EQ(ThreadBase::FromThreadId(id), nullptr);
}

// Destroys a thread object whose thread is still busy past the destructor's bound of 100 ms.
void DestroyWhileBusy() {
    WaitableEvent busy(true, false);
    WaitableEvent never(true, false);
    ProbeThread thread("Held");
    thread.destructorStopMs = 100;
    thread.body = [&](ProbeThread&) {
        busy.Set();
        // Nothing sets this event, so the body stays busy far past the 100 ms; the limit only
        // keeps it from lasting for ever.
        never.Wait(kTestWaitLimitMs);
    };
    thread.Start();
    // Makes sure that the thread is inside its body when the destructor runs at the closing brace.
    busy.Wait(kTestWaitLimitMs);
}

// A destructor cannot keep its object for a thread that is still using it, nor wait for it
// without a bound: past the bound the process ends and says why.
TEST(ThreadBaseDeathTest, AThreadStillBusyPastItsDestructorsBoundEndsTheProcess) {
    // In this style the child process starts the test program afresh instead of going on from a
    // bare fork, which matters in a program with threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's own bound, should its destructor wait for ever.
    constexpr unsigned kChildLimitSeconds = 30;
    // If the alarm ended the child, the expected text would be missing from its output and the
    // test would fail instead of hanging.
    EXPECT_DEATH(
        {
            ::alarm(kChildLimitSeconds);
            DestroyWhileBusy();
        },
        "thread Held still running 100 ms after its stop at destruction; ending the process");
}

TEST(ThreadBaseTest, AFailedThreadInitIsLoggedAndRunIsSkipped) {
    testing::RecordingLogSink log;
    ProbeThread thread;
    thread.initResult = false;
    // Start succeeds because ThreadInit fails later, on the new thread. That thread then ends by
    // itself, so the join needs no shutdown first.
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.Join(60000, false));
    EXPECT_EQ(thread.runs, 0);
    EXPECT_TRUE(log.Contains("THREADBASE:*** ERROR**  ThreadInit() failed Can Run Thread Object"));
}

// Leaves a task for itself and returns without waiting.
class HastyThread : public ThreadBase {
public:
    explicit HastyThread(TaskRecorder& recorder) : ThreadBase("Hasty"), recorder_(recorder) {}
    ~HastyThread() override { StopBeforeDestruction(kDestructorStopMs); }

protected:
    void Run() override {
        // The binder is a temporary and is gone after this statement, while the task runs later,
        // during clean-up. The queued task must therefore carry all it needs.
        ThreadApcBinder<TaskRecorder>(&recorder_, &TaskRecorder::Note, GetThreadId()).QueueApc(5);
    }

private:
    TaskRecorder& recorder_;
};

TEST(ThreadBaseTest, TasksLeftWhenRunReturnsRunDuringCleanUp) {
    testing::RecordingLogSink log;
    TaskRecorder recorder;
    HastyThread thread(recorder);
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.Join(60000, false));
    // A wait of 0 is enough: the join has returned, so the clean-up and its tasks are over.
    EXPECT_TRUE(recorder.ran.Wait(0));
    EXPECT_EQ(recorder.threadId, thread.GetThreadId());
    EXPECT_TRUE(log.Contains("THREADBASE:IO Completions Successfully Fired during Thread Cleanup"));
}

// Deletes its own object as the last act of its Run; tells its id first, as the object may be
// gone before Start returns.
class SelfDeletingThread : public ThreadBase {
public:
    SelfDeletingThread(WaitableEvent& deleted, std::atomic<uint32_t>& id)
        : ThreadBase("Self Deleting"), deleted_(deleted), id_(id) {}
    // Does not call StopBeforeDestruction as the other classes do, because it runs on the very
    // thread that would have to be waited for.
    ~SelfDeletingThread() override { deleted_.Set(); }

protected:
    void Run() override {
        id_ = GetThreadId();
        // After this no member may be touched, so it has to stay the last statement.
        delete this;
    }

private:
    WaitableEvent& deleted_;
    std::atomic<uint32_t>& id_;
};

TEST(ThreadBaseTest, ARunMayDeleteItsOwnObject) {
    WaitableEvent deleted(true, false);
    std::atomic<uint32_t> id{0};
    // The thread deletes the object, so the test must not delete it or use the pointer after
    // Start.
    auto* thread = new SelfDeletingThread(deleted, id);
    ASSERT_TRUE(thread->Start());
    WaitForEvent(deleted, "deleted");
    // The event is set in the derived destructor, which runs before that of ThreadBase, so the map
    // entry may still be there for a moment and has to be polled for.
    SpinUntil([&] { return ThreadBase::FromThreadId(id) == nullptr; }, "the thread to leave the thread map");
}

} // namespace
} // namespace TheTovrik
