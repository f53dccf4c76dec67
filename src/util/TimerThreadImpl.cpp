/*
 * Keeps scheduled timers ordered by due time and takes them one at a time from a single thread.
 * Run sleeps in WaitLoop until the earliest due time, a change at the front of the map or
 * shutdown. On a time-out FireDue moves one timer from due_ to firing_, and FireOne calls its
 * routine here or in the owner thread. Cancel and Disarm reach a firing timer through its record,
 * setting flags and waiting on its event. lock_ must be re-entrant, because FireOne calls Schedule
 * while holding it.
 */
#include "util/TimerThreadImpl.h"

#include "platform/Process.h"
#include "util/Logger.h"
#include "util/OS.h"
#include "util/ThreadMap.h"
#include "util/TimedWait.h"

#include <cstdio>

namespace TheTovrik {

namespace {
// Waits and sleeps that end this much later than asked are worth a log line.
constexpr int64_t kLateWaitMs = 5000;

void LogTimer(const std::string& text) {
    KQ_LOG(LogId::ErrorDetail, text);
}
} // namespace

// Copies what is needed from the timer, so that waiting and logging still work once the timer is
// destroyed.
TimerFiringRecord::TimerFiringRecord(const std::string& timerName, bool periodic, int maxFireTimeMs,
                                     uint32_t ownerThread)
    : done(false, MakeDefaultLockName(timerName.c_str(), this).c_str()), periodic(periodic), name(timerName),
      maxFireTimeMs(maxFireTimeMs), ownerThread(ownerThread) {}

TimerThreadImpl::TimerThreadImpl()
    : ThreadBase("Timer Thread"),
      mapChanged_(false, MakeDefaultLockName("TimerThread::hMapChanged", this).c_str()),
      running_(false, MakeDefaultLockName("TimerThread::hRunning", this).c_str()),
      watcherReady_(false, MakeDefaultLockName("TimerThread::WatcherReady", this).c_str()),
      watchdog_(*running_.GetHandle(), *watcherReady_.GetHandle()) {
    // The watchdog starts first, because FireDue waits without limit for its answers.
    watchdog_.Start();
    Start();
}

TimerThreadImpl::~TimerThreadImpl() {
    // The timer thread stops before the watchdog, whose answers a firing still needs. Timers left
    // in the map lose their scheduler pointer, so their later destructors do not call into this
    // object.
    StopBeforeDestruction(kDestructorStopMs);
    watchdog_.Stop(kDestructorStopMs);
    KQLock_Guard guard(lock_);
    for (const auto& [due, timer] : due_)
        timer->scheduler_ = nullptr;
}

bool TimerThreadImpl::Schedule(Timer* timer, uint32_t seconds, uint16_t milliseconds, uint32_t ownerThread) {
    const uint32_t interval = seconds * 1000 + milliseconds;
    const int64_t due = GetTimeMs() + interval;
    KQLock_Guard guard(lock_);
    // The old entry must go before due_ changes, because RemoveDueLocked looks it up by that time.
    RemoveDueLocked(timer);
    timer->ownerThread_ = ownerThread;
    timer->interval_ = interval;
    timer->due_ = due;
    timer->scheduled_ = true;
    timer->scheduler_ = this;
    // Equal due times keep their scheduling order: a multimap inserts after its equal keys.
    auto entry = due_.emplace(due, timer);
    // Only a new first entry shortens the wait: while the thread waits for time 5000, a timer due
    // at 3000 wakes it and one due at 7000 does not.
    if (entry == due_.begin())
        mapChanged_.Set();
    return true;
}

bool TimerThreadImpl::Cancel(Timer* timer, int64_t waitMs) {
    KQLock_Guard guard(lock_);
    // A firing cannot be taken back, but the flag keeps a periodic timer from being rescheduled.
    // The result is therefore true for a periodic timer and false for a one-shot.
    if (FiringPtr record = FindFiringLocked(timer)) {
        record->cancelRequested = true;
        const bool periodic = record->periodic;
        guard.Release();
        if (waitMs != 0)
            CancelAndWait(timer, waitMs);
        return periodic;
    }
    if (!RemoveDueLocked(timer))
        return false;
    // The destructor comes back through Disarm and may run subclass code, so it is not called with
    // the lock held. After this the caller must not use an auto-delete timer.
    guard.Release();
    if (timer->IsAutoDelete())
        delete timer;
    return true;
}

// The timer serves only as a map key here and is not dereferenced, so it may have ended and been
// deleted since the caller released the lock.
void TimerThreadImpl::CancelAndWait(Timer* timer, int64_t waitMs) {
    try {
        KQLock_Guard guard(lock_);
        FiringPtr record = FindFiringLocked(timer);
        if (!record || record->ownerThread == platform::CurrentThreadId())
            return;
        // With the default maximum of 60000 ms this waits up to 30000 ms.
        if (waitMs == kDefaultCancelWait)
            waitMs = record->maxFireTimeMs / 2;
        // FireOne needs the lock to finish. The shared record keeps the event alive after it has
        // left the map.
        guard.Release();
        const int64_t start = GetTimeMs();
        platform::WaitableEvent* done[] = {record->done.GetHandle()};
        if (TimedWaitForMultipleObjects(done, waitMs, true) == platform::WaitTimedOut)
            LogTimer("TIMER: CANCEL: " + record->name + " Failed to Finish Firing in " +
                     std::to_string(GetTimeMs() - start) + " ms, resolving deadlock by failing cancel call");
    } catch (...) {
    }
}

void TimerThreadImpl::Disarm(Timer* timer) {
    KQLock_Guard guard(lock_);
    RemoveDueLocked(timer);
    FiringPtr record = FindFiringLocked(timer);
    if (record) {
        // A firing that has not yet reached its routine sees timerGone and skips it; one already
        // inside the routine sees the flags afterwards and leaves the timer alone.
        record->cancelRequested = true;
        record->timerGone = true;
    }
    guard.Release();
    if (record && record->ownerThread != platform::CurrentThreadId()) {
        // The bounded wait is there to log a slow routine; the unlimited one after it is what
        // holds the destructor until the firing has ended.
        CancelAndWait(timer, kDefaultCancelWait);
        record->done.Wait(platform::kInfinite);
    }
    KQLock_Guard after(lock_);
    // The routine may have scheduled its own timer again before it ended.
    RemoveDueLocked(timer);
    // The base destructor calls Timer::Disarm again after a subclass has done so; the null pointer
    // makes that second call do nothing.
    timer->scheduler_ = nullptr;
}

bool TimerThreadImpl::RemoveDueLocked(Timer* timer) {
    // Several timers can share a due time, so the pointer decides. A timer that is not scheduled
    // may hold an old due time and simply matches no entry.
    auto [first, last] = due_.equal_range(timer->due_.load());
    for (auto it = first; it != last; ++it) {
        if (it->second != timer)
            continue;
        // The thread may be waiting for this very entry and must work out its time-out again.
        if (it == due_.begin())
            mapChanged_.Set();
        due_.erase(it);
        timer->scheduled_ = false;
        return true;
    }
    return false;
}

TimerThreadImpl::FiringPtr TimerThreadImpl::FindFiringLocked(Timer* timer) {
    auto it = firing_.find(timer);
    return it == firing_.end() ? nullptr : it->second;
}

void TimerThreadImpl::RemoveFiringLocked(Timer* timer, const FiringPtr& record) {
    auto it = firing_.find(timer);
    // A timer that rescheduled itself can be firing again under a newer record, which must stay.
    // The event is set in either case, to release those waiting on this firing.
    if (it != firing_.end() && it->second == record)
        firing_.erase(it);
    record->done.Set();
}

int64_t TimerThreadImpl::NextDueIn(int64_t& nowMs) {
    KQLock_Guard guard(lock_);
    nowMs = GetTimeMs();
    if (due_.empty())
        return platform::kInfinite;
    const int64_t in = due_.begin()->first - nowMs;
    // An overdue timer gives 0. Unclamped, one that is 1 ms late would give -1, which means no
    // limit.
    return in > 0 ? in : 0;
}

bool TimerThreadImpl::PopDue(Timer*& timer, FiringPtr& record) {
    KQLock_Guard guard(lock_);
    // Checked again under the lock, since the timer may have been cancelled or moved after the
    // wait timed out.
    if (due_.empty() || due_.begin()->first > GetTimeMs())
        return false;
    timer = due_.begin()->second;
    // The real thread id replaces the placeholder, so that Cancel and Disarm can recognise a call
    // from inside the firing by comparing ids.
    if (timer->ownerThread_ == kTimerThreadOwner)
        timer->ownerThread_ = GetThreadId();
    record = std::make_shared<TimerFiringRecord>(timer->GetName(), timer->IsPeriodic(),
                                                 timer->GetMaxFireTime(), timer->GetOwnerThread());
    firing_[timer] = record;
    due_.erase(due_.begin());
    timer->scheduled_ = false;
    return true;
}

void TimerThreadImpl::FireDue() {
    Timer* timer = nullptr;
    FiringPtr record;
    if (!PopDue(timer, record))
        return;
    const std::string& name = record->name;
    try {
        watchdog_.SetWatched(name, record->maxFireTimeMs);
        // The first exchange starts the watchdog's timing, the second ends it. Both use running_,
        // so waiting for the answer each time keeps two signals from merging into one. For a
        // routine queued to another thread, the time measured covers the queueing and not the
        // routine.
        running_.Set();
        watcherReady_.Wait(platform::kInfinite);
        if (record->ownerThread == GetThreadId()) {
            FireOne(timer, record);
        } else if (!ThreadMap::Instance().QueueTask(record->ownerThread,
                                                    [this, timer, record] { FireOne(timer, record); })) {
            LogTimer("TIMER: **ERROR** TIMER TIMEOUT ROUTINE " + name +
                     " Failed to Queue User APC Firing in current thread****");
            FireOne(timer, record);
        }
        running_.Set();
        watcherReady_.Wait(platform::kInfinite);
    } catch (...) {
        LogTimer("TIMER: **ERROR** TIMER TIMEOUT ROUTINE " + name + " THREW AN EXCEPTION****");
        throw;
    }
}

void TimerThreadImpl::FireOne(Timer* timer, const FiringPtr& record) {
    {
        // A queued firing may start long after PopDue, and the timer may have been destroyed
        // meanwhile.
        KQLock_Guard guard(lock_);
        if (record->timerGone) {
            RemoveFiringLocked(timer, record);
            return;
        }
    }
    // A failing routine is logged and the timer goes on as if it had returned: one bad time-out
    // must not end every timer of the process.
    try {
        timer->Timeout();
    } catch (...) {
        LogTimer("TIMER:AsynchCallback **ERROR** TIMER TIMEOUT ROUTINE " + record->name +
                 " THREW AN EXCEPTION****");
    }
    bool deleteTimer = false;
    {
        KQLock_Guard guard(lock_);
        // If the routine destroyed its own timer, cancelRequested is set as well, so the periodic
        // branch does not touch the timer.
        if (record->periodic) {
            if (record->cancelRequested) {
                LogTimer("TIMER: Not Rescheduling Timer " + record->name +
                         " due to cancellation during fire");
            } else {
                // The next interval counts from the end of the routine: 1000 ms with a routine of
                // 200 ms fires about every 1200 ms. Splitting 2500 gives 2 seconds and 500 ms.
                const uint32_t interval = timer->GetInterval();
                if (!Schedule(timer, interval / 1000, static_cast<uint16_t>(interval % 1000),
                              record->ownerThread))
                    LogTimer("TIMER: FAILED TO Reschedule " + record->name + " for " +
                             std::to_string(interval / 1000) + " secs " + std::to_string(interval % 1000) +
                             " msecs");
            }
        } else {
            // timerGone is tested first so that a destroyed timer is not read. A one-shot that
            // scheduled itself again is kept.
            deleteTimer = !record->timerGone && timer->IsAutoDelete() && !timer->IsScheduled();
        }
        // Must come before the delete: the destructor's Disarm could otherwise find this record
        // and wait for the firing it is called from.
        RemoveFiringLocked(timer, record);
    }
    if (deleteTimer)
        delete timer;
}

platform::WaitResult TimerThreadImpl::WaitLoop() {
    int64_t now = 0;
    int64_t timeout = NextDueIn(now);
    // A timer already due skips the pending tasks. Otherwise they run first, and the time-out is
    // read again because they take time and may change the map.
    if (timeout != 0 && preWaitSleep_) {
        const int64_t start = GetTimeMs();
        platform::WaitResult r = platform::SleepEx(0, true);
        const int64_t took = GetTimeMs() - start;
        if (took > kLateWaitMs) {
            char text[96];
            std::snprintf(text, sizeof text,
                          "TIMER: SleepEx took %d msecs return code = ", static_cast<int>(took));
            LogTimer(std::string(text) +
                     (r == platform::WaitIoCompletion ? "WAIT_IO_COMPLETION" : "WAIT_TIMEOUT"));
        }
        timeout = NextDueIn(now);
    }
    // Run relies on this order: index 0 means the map changed, index 1 means shutdown.
    platform::WaitableEvent* handles[] = {mapChanged_.GetHandle(), GetShutdownEvent()};
    // The wait counts from the same reading of the clock as the time-out, so a clock that moves in
    // between cannot push the deadline past the due time.
    const int64_t start = now;
    platform::WaitResult r = TimedWaitForMultipleObjects(handles, timeout, true, start);
    const int64_t elapsed = GetTimeMs() - start;
    // With a time-out of 2000 ms, a line is logged once more than 7000 ms have passed.
    if (r != platform::WaitObject0 + 1 && timeout != platform::kInfinite && elapsed > timeout + kLateWaitMs) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "TIMER: WaitForMultipleObjects Returned %ul after %d msecs timeout was %d msecs",
                      static_cast<unsigned>(r), static_cast<int>(elapsed), static_cast<int>(timeout));
        LogTimer(text);
    }
    return r;
}

void TimerThreadImpl::Run() {
    SetDebuggerNameById("Timer", GetThreadId());
    SetPriority(kPriorityAboveNormal);
    for (;;) {
        platform::WaitResult r;
        try {
            r = WaitLoop();
        } catch (...) {
            LogTimer("TIMER: **ERROR** TIMER THREAD THREW AN EXCEPTION (NOT WHILE PROCESSING TIMEOUT) Thread "
                     "Exiting****");
            throw;
        }
        // One timer is fired per pass; if another is overdue, the next wait has a time-out of 0. A
        // changed map needs no action beyond going round again.
        if (r == platform::WaitTimedOut)
            FireDue();
        else if (r == platform::WaitObject0 + 1)
            return;
        else if (r != platform::WaitObject0)
            LogTimer("TIMER: WaitForSingleObject Returned Unexpected Value: " + std::to_string(r));
    }
}

} // namespace TheTovrik
