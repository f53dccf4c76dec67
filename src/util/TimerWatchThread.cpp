#include "util/TimerWatchThread.h"

#include "util/Logger.h"
#include "util/OS.h"
#include "util/TimedWait.h"

#include <chrono>
#include <thread>

namespace TheTovrik {

TimerWatchThread::TimerWatchThread(platform::WaitableEvent& running, platform::WaitableEvent& watcherReady)
    : ThreadBase("TimerWatch"), running_(running), watcherReady_(watcherReady) {}

TimerWatchThread::~TimerWatchThread() {
    StopBeforeDestruction(kDestructorStopMs);
}

void TimerWatchThread::SetWatched(const std::string& name, int maxFireTimeMs) {
    std::lock_guard guard(watchedLock_);
    watchedName_ = name;
    watchedMaxFireTimeMs_ = maxFireTimeMs;
}

// A clock moved forward by a test while a routine runs must not pass for a hang: a routine is
// hung only when it has also been running for a while in real time.
bool TimerWatchThread::FiringEndsSoonInRealTime(std::span<platform::WaitableEvent* const> firingEnded) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMinimumRealHangMs);
    do {
        if (platform::WaitableEvent::WaitMultiple(firingEnded, 0, false) == platform::WaitObject0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

void TimerWatchThread::Run() {
    SetDebuggerNameById("Tmr watch", GetThreadId());
    SetHangTimeout(kNotWatched);
    SetPriority(kPriorityAboveNormal);
    platform::WaitableEvent* handles[] = {&running_, GetShutdownEvent()};
    platform::WaitableEvent* firingEnded[] = {&running_};
    for (;;) {
        platform::WaitResult r = TimedWaitForMultipleObjects(handles, platform::kInfinite, false);
        if (r == platform::WaitObject0 + 1)
            return;
        if (r != platform::WaitObject0) {
            KQ_LOG(LogId::ErrorDetail, "Watch: Timer Thread Watcher Exiting dwResult = " + std::to_string(r));
            return;
        }
        std::string name;
        int maxFireTimeMs;
        {
            std::lock_guard guard(watchedLock_);
            name = watchedName_;
            maxFireTimeMs = watchedMaxFireTimeMs_;
        }
        watcherReady_.Set();
        if (TimedWaitForMultipleObjects(firingEnded, maxFireTimeMs, false) == platform::WaitObject0 ||
            FiringEndsSoonInRealTime(firingEnded)) {
            watcherReady_.Set();
            continue;
        }
        KQ_LOG(LogId::ErrorDetail, "Watch: **ERROR** Timer Thread Processing Timer::Timeout " + name +
                                       " for Too Long Thread Is Hung****");
        platform::SleepEx(kCrashDelayMs, false);
        // Deliberately unhandled: the hang ends in a crash report of the whole process.
        throw -1;
    }
}

} // namespace TheTovrik
