#pragma once

#include "util/TimerThreadInterface.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace TheTovrik {

// A one-shot or periodic time-out run by the timer thread. A subclass must call Disarm() first
// thing in its destructor, so that a firing in progress ends before its members go.
class Timer {
public:
    static constexpr int kDefaultMaxFireTimeMs = 60000;

    Timer(bool periodic, bool autoDelete) : periodic_(periodic), autoDelete_(autoDelete) {}
    virtual ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // The time-out routine.
    virtual void Timeout() = 0;
    // How long Timeout may run in the timer thread before the watchdog reports a hang.
    virtual void SetMaxFireTime(int ms) { maxFireTimeMs_ = ms; }
    virtual std::string GetName() const = 0;

    // What schedules a timer. It sits above the timer, which reaches it only through this.
    class Scheduler {
    public:
        // Cancels the timer for good and waits, without limit, for a firing in progress to end
        // (not from inside that firing).
        virtual void Disarm(Timer* timer) = 0;

    protected:
        ~Scheduler() = default;
    };

    int GetMaxFireTime() const { return maxFireTimeMs_.load(); }
    bool IsPeriodic() const { return periodic_; }
    bool IsAutoDelete() const { return autoDelete_; }
    uint32_t GetInterval() const { return interval_.load(); }
    // When the timer is due, on the clock of GetTimeMs.
    int64_t GetDue() const { return due_.load(); }
    bool IsScheduled() const { return scheduled_.load(); }
    uint32_t GetOwnerThread() const { return ownerThread_.load(); }

protected:
    // Cancels the timer for good and waits, without limit, for a firing in progress to end,
    // unless called from inside that firing.
    void Disarm();

private:
    friend class TimerThreadImpl;

    std::atomic<uint32_t> interval_{0};
    const bool periodic_;
    std::atomic<int64_t> due_{0};
    const bool autoDelete_;
    std::atomic<int> maxFireTimeMs_{kDefaultMaxFireTimeMs};
    std::atomic<bool> scheduled_{false};
    std::atomic<uint32_t> ownerThread_{TimerThreadInterface::kTimerThreadOwner};
    // The timer thread that last scheduled it.
    std::atomic<Scheduler*> scheduler_{nullptr};
};

} // namespace TheTovrik
