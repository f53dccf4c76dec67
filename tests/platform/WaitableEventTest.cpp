/*
 * Covers waitable events, the manual clock behind the tick count, a named mutex and the process
 * and thread ids. Timeouts of 0 probe the current state without blocking, and second threads or a
 * forked child supply the other side where ownership or identity matters.
 */
#include "platform/WaitableEvent.h"
#include "../common/BoundedWait.h"
#include "platform/Clock.h"
#include "platform/NamedMutex.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace TheTovrik::platform {
namespace {

TEST(WaitableEventTest, WaitAnyReturnsTheSignalledEventAndConsumesAutoReset) {
    // The first flag selects manual reset, the second the initial state.
    WaitableEvent manual(true, false), autoReset(false, false);
    WaitableEvent* both[] = {&manual, &autoReset};
    EXPECT_EQ(WaitableEvent::WaitAny(both, 0), -1);
    autoReset.Set();
    // The result is the index of the signalled event. Taking it resets the second event, so the
    // same call then times out with -1.
    EXPECT_EQ(WaitableEvent::WaitAny(both, 0), 1);
    EXPECT_EQ(WaitableEvent::WaitAny(both, 0), -1);
    manual.Set();
    autoReset.Set();
    // When both are signalled the lower index wins, and it wins again because a manual event stays
    // set.
    EXPECT_EQ(WaitableEvent::WaitAny(both, 0), 0);
    EXPECT_EQ(WaitableEvent::WaitAny(both, 0), 0);
}

TEST(WaitableEventTest, WaitAnyWakesWhenAnotherThreadSets) {
    WaitableEvent a(false, false), b(false, false);
    WaitableEvent* both[] = {&a, &b};
    std::thread setter([&] { b.Set(); });
    // It does not matter whether the set comes before or during the wait, since the signal stays
    // until a waiter takes it.
    EXPECT_EQ(WaitableEvent::WaitAny(both, -1), 1);
    setter.join();
}

TEST(WaitableEventTest, AutoResetReleasesOneWaiterPerSet) {
    WaitableEvent event(false, false);
    std::atomic<int> through{0};
    // One thread takes the signal and the other runs into its timeout, whichever of them starts
    // first.
    std::thread t1([&] { through += event.Wait(200) ? 1 : 0; });
    std::thread t2([&] { through += event.Wait(200) ? 1 : 0; });
    event.Set();
    t1.join();
    t2.join();
    EXPECT_EQ(through, 1);
}

TEST(ClockTest, ManualClockDrivesTheTickCount) {
    ManualClock clock(5000);
    ScopedClock installed(clock);
    EXPECT_EQ(GetTickCount(), 5000u);
    clock.Advance(250);
    EXPECT_EQ(GetTickCount(), 5250u);
}

TEST(NamedMutexTest, RecursiveForTheOwnerAndReleaseByOthersRefused) {
    // The process id in the name keeps test runs at the same time from sharing a mutex.
    NamedMutex mutex("test:recursive:" + std::to_string(::getpid()));
    ASSERT_EQ(mutex.Error(), 0);
    EXPECT_EQ(mutex.Acquire(0), WaitAcquired);
    EXPECT_EQ(mutex.Acquire(0), WaitAcquired);
    std::thread other([&] {
        // Ownership belongs to the thread, so a second thread in the same process can neither
        // release nor acquire it.
        EXPECT_FALSE(mutex.Release());
        EXPECT_EQ(mutex.Acquire(10), WaitTimedOut);
    });
    other.join();
    // Two acquisitions need two releases; the third finds nothing held and is refused.
    EXPECT_TRUE(mutex.Release());
    EXPECT_TRUE(mutex.Release());
    EXPECT_FALSE(mutex.Release());
}

TEST(NamedMutexTest, OddNamesMakeSafeFileNames) {
    std::string path = NamedMutex::LockFilePath("../../etc/passwd \\ x:1 2");
    ASSERT_FALSE(path.empty());
    std::string file = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(file.find('/'), std::string::npos);
    // A search limited to position 0 tests whether the name starts with two dots.
    EXPECT_NE(file.rfind("..", 0), 0u);
    // The difference counts the slash too, so 256 allows a file name of 255 bytes. The slash
    // position comes from the first path, which relies on both files lying in the same folder.
    EXPECT_LE(NamedMutex::LockFilePath(std::string(259, 'x')).size() - path.rfind('/'), 256u);
}

TEST(ProcessTest, ForkedChildSeesItsOwnIds) {
    // Asking in the parent first matters: ids remembered from before the fork would be wrong in
    // the child, whose only thread has the process id as its thread id.
    const uint32_t parentPid = CurrentProcessId();
    const uint32_t parentTid = CurrentThreadId();
    pid_t child = ::fork();
    // The child reports through its exit code, and _exit keeps it from running the rest of the
    // test program.
    if (child == 0) {
        bool ok = CurrentProcessId() == static_cast<uint32_t>(::getpid()) &&
                  CurrentProcessId() != parentPid && CurrentThreadId() == static_cast<uint32_t>(::getpid()) &&
                  CurrentThreadId() != parentTid;
        ::_exit(ok ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(WaitForChild(child, &status, "the forked child"), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
} // namespace TheTovrik::platform
