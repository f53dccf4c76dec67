/*
 * Checks the locks, their owner record, the guard that holds them, the events and the Shuttable
 * flag. A lock keeps a KQLockInfo that is filled in on acquiring and cleared on the last release,
 * and the guard turns an expired wait into a TimeoutException that describes the holder from that
 * record. Local locks are tried between threads, named mutexes also between processes, with
 * MutexHolder as the other process. Its constructor returns only once the child holds the mutex,
 * so tests need no delay before they contend for it.
 */
#include "util/Locks.h"
#include "../common/BoundedWait.h"

#include "platform/Clock.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace TheTovrik {
namespace {

// Named mutexes are seen by other processes, so the process id keeps test programs that run at the
// same time off each other's names.
std::string UniqueName(const char* what) {
    return std::string("test:") + what + ":" + std::to_string(platform::CurrentProcessId()) + ":" +
           std::to_string(reinterpret_cast<intptr_t>(&what));
}

// A child process that takes the named mutex and holds it until killed.
class MutexHolder {
public:
    // Forks, then blocks on the pipe until the child has written a byte, which it does after
    // acquiring. When this returns the mutex is held.
    explicit MutexHolder(const std::string& name) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            KQMutex_Lock lock(name.c_str());
            lock.Acquire(-1);
            char ready = 1;
            ssize_t w = ::write(fds[1], &ready, 1);
            (void)w;
            // The child must never leave this loop, or it would go on to run the rest of the test
            // program; it ends by SIGKILL.
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        char ready = 0;
        // The parent has closed its own writing end, so if the child dies early the read returns 0
        // and the check fails instead of hanging.
        EXPECT_EQ(::read(fds[0], &ready, 1), 1);
        ::close(fds[0]);
    }
    ~MutexHolder() { Kill(); }
    // SIGKILL gives the child no chance to release the mutex, and waiting for it ensures that it
    // is gone on return. The -1 makes a second call, such as the destructor's after an explicit
    // Kill(), do nothing.
    void Kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

TEST(LocksTest, LocalLockOwnerRecordFollowsRecursion) {
    KQLocal_Lock lock("Local");
    // A reference, so each check below reads the live record and not a copy.
    const KQLockInfo& info = lock.GetLockInfo();
    {
        KQLock_Guard outer(lock, 10);
        {
            KQLock_Guard inner(lock);
            EXPECT_EQ(info.GetRecursion(), 2);
            EXPECT_EQ(info.GetThreadId(), platform::CurrentThreadId());
        }
        EXPECT_EQ(info.GetRecursion(), 1);
        EXPECT_EQ(info.GetThreadId(), platform::CurrentThreadId());
        EXPECT_EQ(info.GetProcessId(), platform::CurrentProcessId());
    }
    // The last release clears owner and tick too, not just the depth.
    EXPECT_EQ(info.GetRecursion(), 0);
    EXPECT_EQ(info.GetThreadId(), 0u);
    EXPECT_EQ(info.GetProcessId(), 0u);
    EXPECT_EQ(info.GetAcquireTick(), 0u);
}

// Threads that take the lock, sometimes again inside, never hold it together; each holder sees
// itself in the owner record with its own depth and a fresh tick, and the record is clear once
// everybody is done.
TEST(LocksTest, LocalLockExcludesOtherThreadsAndRecordsEachHolder) {
    platform::ManualClock clock;
    platform::ScopedClock installed(clock);
    // Moves the clock ahead so that a recorded tick can be told from the 0 of a cleared record.
    clock.Advance(5000);
    KQLocal_Lock lock("Shared");
    const KQLockInfo& info = lock.GetLockInfo();
    // Plain integers on purpose: only the lock orders access to them, so a lock that let two
    // threads in would show as a wrong count.
    int inside = 0;
    long total = 0;
    std::atomic<int> wrongRecords{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            const uint32_t self = platform::CurrentThreadId();
            for (int i = 0; i < 2000; ++i) {
                KQLock_Guard outer(lock);
                if (++inside != 1 || info.GetThreadId() != self || info.GetRecursion() != 1)
                    ++wrongRecords;
                {
                    KQLock_Guard inner(lock);
                    if (info.GetRecursion() != 2 || info.GetAcquireTick() == 0)
                        ++wrongRecords;
                    ++total;
                }
                --inside;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrongRecords, 0);
    EXPECT_EQ(total, 8000);
    EXPECT_EQ(info.GetRecursion(), 0);
    EXPECT_EQ(info.GetThreadId(), 0u);
    EXPECT_EQ(info.GetAcquireTick(), 0u);
}

TEST(LocksTest, GuardReleasesOnceOnly) {
    KQLocal_Lock lock;
    KQLock_Guard outer(lock);
    {
        KQLock_Guard inner(lock);
        // The second Release() and the guard's destructor must both do nothing; otherwise the
        // depth would fall to 0 and the outer guard would lose its hold.
        inner.Release();
        inner.Release();
        EXPECT_EQ(lock.GetLockInfo().GetRecursion(), 1);
    }
    EXPECT_EQ(lock.GetLockInfo().GetRecursion(), 1);
}

TEST(LocksTest, DefaultNamesDifferAndCarryPrefixAndPid) {
    KQLocal_Lock a, b;
    EXPECT_STRNE(a.GetLockInfo().GetName(), b.GetLockInfo().GetName());
    std::string pid = std::to_string(platform::CurrentProcessId());
    // rfind() with position 0 can match only at the start, so a result of 0 means that the text
    // begins with the prefix.
    EXPECT_EQ(std::string(a.GetLockInfo().GetName()).rfind(pid + " ", 0), 0u);
    KQLockInfo prefixed(nullptr, "Queue");
    EXPECT_EQ(std::string(prefixed.GetName()).rfind("Queue:" + pid + " ", 0), 0u);
    EXPECT_STREQ(KQNull_Lock().GetLockInfo().GetName(), "Null Lock");
}

TEST(LocksTest, DescribeNamesTheHolder) {
    KQLocal_Lock lock("Described");
    KQLock_Guard guard(lock);
    std::string text = lock.GetLockInfo().Describe();
    std::string expectedStart = "Lock: Described, pid: " + std::to_string(platform::CurrentProcessId()) +
                                " (" + platform::ProcessModuleName(platform::CurrentProcessId()) +
                                "),  thr_id: " + std::to_string(platform::CurrentThreadId()) +
                                ", thr. name: N/A, recursion: 1, held for: ";
    EXPECT_EQ(text.rfind(expectedStart, 0), 0u) << text;
    EXPECT_NE(text.find(" milisec"), std::string::npos);
}

class MutexLockTest : public ::testing::Test {
protected:
    // Runs after a failed test as well, so a forced debugger answer does not leak into the next
    // test.
    void TearDown() override { platform::ForceDebuggerPresent(std::nullopt); }
};

TEST_F(MutexLockTest, GuardOnMutexHeldByAnotherProcessTimesOutNamingTheHolder) {
    std::string name = UniqueName("held");
    MutexHolder holder(name);
    KQMutex_Lock lock(name.c_str());
    try {
        KQLock_Guard guard(lock, 100);
        FAIL() << "acquired a mutex held elsewhere";
    } catch (const TimeoutException& e) {
        EXPECT_EQ(e.GetClassId(), 13);
        // The exception's id is the time-out that was given.
        EXPECT_EQ(e.GetExceptionId(), 100);
        std::string text = e.what();
        EXPECT_EQ(
            text.rfind("Lock timed out:Lock: " + name + ", pid: " + std::to_string(holder.Pid()) + " (", 0),
            0u)
            << text;
        EXPECT_NE(text.find("recursion: 1"), std::string::npos) << text;
    }
}

TEST_F(MutexLockTest, UnderADebuggerTheGuardKeepsWaiting) {
    std::string name = UniqueName("debugged");
    MutexHolder holder(name);
    // Set before the guard starts to wait, so that its first expired time-out already meets a
    // debugger.
    platform::ForceDebuggerPresent(true);
    KQMutex_Lock lock(name.c_str());
    // The holder dies after 300 ms, up to 15 time-outs of 20 ms later. The join below comes before
    // the holder is destroyed.
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.Kill();
    });
    // Several 20 ms time-outs expire before the holder dies; the guard must outlast them.
    EXPECT_NO_THROW({ KQLock_Guard guard(lock, 20); });
    killer.join();
}

TEST_F(MutexLockTest, MutexOfADeadHolderIsAcquired) {
    std::string name = UniqueName("abandoned");
    MutexHolder holder(name);
    holder.Kill();
    KQMutex_Lock lock(name.c_str());
    KQLock_Guard guard(lock, 1000);
    // Depth 1: the dead holder's own acquisition is not counted in.
    EXPECT_EQ(lock.GetLockInfo().GetRecursion(), 1);
}

TEST_F(MutexLockTest, TwoObjectsOfOneNameExcludeEachOtherAcrossThreads) {
    std::string name = UniqueName("shared");
    KQMutex_Lock first(name.c_str());
    KQMutex_Lock second(name.c_str());
    KQLock_Guard held(first);
    // Tried from another thread, because this one already owns the mutex through the first object.
    std::thread other([&] { EXPECT_THROW({ KQLock_Guard g(second, 50); }, TimeoutException); });
    other.join();
    held.Release();
    std::thread again([&] { EXPECT_NO_THROW({ KQLock_Guard g(second, 1000); }); });
    again.join();
}

TEST(EventTest, ManualEventStaysSignalledAutoEventLetsOneThrough) {
    KQManualEvent manual;
    EXPECT_FALSE(manual.Wait(0));
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    // The first wait did not use up the signal; the automatic event below, created signalled, is
    // spent by one wait.
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(0));

    KQAutoEvent autoEvent(true);
    EXPECT_TRUE(autoEvent.Wait(0));
    EXPECT_FALSE(autoEvent.Wait(0));
}

TEST(EventTest, WaitWithTimeOutReturnsFalseWhenNobodySets) {
    KQAutoEvent event;
    EXPECT_FALSE(event.Wait(20));
    // It does not matter whether Set() comes before or after the wait begins, as the event keeps
    // the signal until a wait takes it.
    std::thread setter([&] { event.Set(); });
    EXPECT_TRUE(WaitForEvent(event, "event"));
    setter.join();
}

TEST(EventTest, DefaultNamesAreUnique) {
    KQManualEvent a, b;
    EXPECT_STRNE(a.GetName(), b.GetName());
    KQEvent named(true, false, "Named");
    EXPECT_STREQ(named.GetName(), "Named");
}

TEST(ShuttableTest, RunningStateFollowsFlagAndEvent) {
    Shuttable s;
    EXPECT_TRUE(s.IsRunning());
    EXPECT_TRUE(s.Shutdown());
    // A repeated shutdown succeeds as well.
    EXPECT_TRUE(s.Shutdown());
    EXPECT_FALSE(s.IsRunning());

    Shuttable t;
    // Clearing the flag stops the running state without signalling the event, so a thread waiting
    // on the event is not woken by it.
    t.SetRunning(false);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_FALSE(t.GetShutdownEvent()->Wait(0));
}

} // namespace
} // namespace TheTovrik
