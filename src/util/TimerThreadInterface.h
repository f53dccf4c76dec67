#pragma once

#include <cstdint>

namespace TheTovrik {

class Timer;

// What users of the timer thread call.
class TimerThreadInterface {
public:
    // As owner thread: run the time-out routine in the timer thread itself.
    static constexpr uint32_t kTimerThreadOwner = 0xFFFFFFFF;
    // As cancel wait: half the timer's maximum fire time.
    static constexpr int64_t kDefaultCancelWait = -1;

    virtual ~TimerThreadInterface() = default;
    // Schedules the timer seconds + milliseconds from now, to fire in ownerThread (which must
    // wait alertably) or in the timer thread. Scheduling a scheduled timer moves it.
    virtual bool Schedule(Timer* timer, uint32_t seconds, uint16_t milliseconds, uint32_t ownerThread) = 0;
    // True when the timer will not fire again; false when it was neither scheduled nor firing,
    // or when a one-shot firing was already under way. Waits (up to waitMs, 0: not at all) for a
    // firing in progress to end, except when called from inside that firing.
    virtual bool Cancel(Timer* timer, int64_t waitMs) = 0;
    virtual uint32_t GetThreadId() const = 0;
    // Skips the run of pending thread tasks before each wait of the timer thread.
    virtual void Reset() = 0;
};

} // namespace TheTovrik
