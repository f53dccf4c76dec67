#pragma once

#include "util/Locks.h"
#include "util/ThreadBase.h"
#include "util/Timer.h"
#include "util/TimerThreadInterface.h"
#include "util/TimerWatchThread.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace TheTovrik {

// A timer between being taken from the due map and the end of its routine.
struct TimerFiringRecord {
    TimerFiringRecord(const std::string& timerName, bool periodic, int maxFireTimeMs, uint32_t ownerThread);

    KQManualEvent done; // set when the record is removed
    bool cancelRequested = false;
    // The timer was destroyed: its routine must not be called, nor the timer touched, any more.
    bool timerGone = false;
    const bool periodic;
    const std::string name;
    const int maxFireTimeMs;
    const uint32_t ownerThread;
};

// The timer thread: runs every scheduled Timer when it is due, in itself or, as a thread task,
// in the timer's owner thread.
class TimerThreadImpl final : public ThreadBase, public TimerThreadInterface, public Timer::Scheduler {
public:
    TimerThreadImpl();
    // Timers still scheduled are neither fired nor deleted.
    ~TimerThreadImpl() override;

    bool Schedule(Timer* timer, uint32_t seconds, uint16_t milliseconds, uint32_t ownerThread) override;
    bool Cancel(Timer* timer, int64_t waitMs) override;
    uint32_t GetThreadId() const override { return ThreadBase::GetThreadId(); }
    void Reset() override { preWaitSleep_ = false; }

    // The destruction of a timer: cancelled for good, and a firing in progress waited for
    // without limit (not from inside it).
    void Disarm(Timer* timer) override;

protected:
    void Run() override;

private:
    using FiringPtr = std::shared_ptr<TimerFiringRecord>;

    platform::WaitResult WaitLoop();
    // Milliseconds from now (as read into nowMs) to the earliest due timer; -1 when none.
    int64_t NextDueIn(int64_t& nowMs);
    // Moves the first due timer into the firing map; false when none is due.
    bool PopDue(Timer*& timer, FiringPtr& record);
    void FireDue();
    void FireOne(Timer* timer, const FiringPtr& record);
    void CancelAndWait(Timer* timer, int64_t waitMs);
    // Under the lock: takes the timer out of the due map; false when it was not there.
    bool RemoveDueLocked(Timer* timer);
    FiringPtr FindFiringLocked(Timer* timer);
    void RemoveFiringLocked(Timer* timer, const FiringPtr& record);

    KQLocal_Lock lock_; // the two maps and the firing records' flags
    std::multimap<int64_t, Timer*> due_;
    KQAutoEvent mapChanged_;
    KQAutoEvent running_;
    KQAutoEvent watcherReady_;
    std::map<Timer*, FiringPtr> firing_;
    std::atomic<bool> preWaitSleep_{true};
    TimerWatchThread watchdog_;
};

} // namespace TheTovrik
