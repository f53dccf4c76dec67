#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace TheTovrik::platform {

// The one monotonic time source of the program. Tests install a ManualClock and advance it
// instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary fixed origin; never goes backwards.
    virtual int64_t NowMs() const = 0;
    // The same time in microseconds, for stopwatches.
    virtual int64_t NowUs() const { return NowMs() * 1000; }
    // The same time read cheaply, a few milliseconds coarse: for records read only when a report
    // is made, on paths too hot for the precise clock.
    virtual int64_t NowCoarseMs() const { return NowMs(); }
    // False for a clock that only moves when told to: a timed wait on it cannot expire by itself
    // and sleeps until the clock is moved.
    virtual bool AdvancesByItself() const { return true; }
};

class SteadyClock final : public Clock {
public:
    int64_t NowMs() const override;
    int64_t NowUs() const override;
    int64_t NowCoarseMs() const override;
};

// Told whenever the time of a clock that does not advance by itself moves, or another clock is
// installed, so that timed waits look at their deadlines again.
class ClockWatcher {
public:
    virtual ~ClockWatcher() = default;
    virtual void OnClockMoved() = 0;
};

void AddClockWatcher(ClockWatcher* watcher);
void RemoveClockWatcher(ClockWatcher* watcher);
void NotifyClockMoved();

class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t startMs = 1000) : now_(startMs) {}
    int64_t NowMs() const override { return now_.load(); }
    bool AdvancesByItself() const override { return false; }
    void Advance(int64_t ms) {
        now_ += ms;
        NotifyClockMoved();
    }
    void Set(int64_t ms) {
        now_ = ms;
        NotifyClockMoved();
    }

private:
    std::atomic<int64_t> now_;
};

// The clock in use; the steady clock unless a test installed another. What it returns reads the
// clock installed at each call, so it may be kept.
const Clock& GetClock();
// Installs a clock (nullptr restores the steady clock). The caller keeps it alive while installed;
// once this returns, no thread reads the clock it replaced any more.
void SetClock(const Clock* clock);

// The platform's 32-bit millisecond tick count: wraps after about 49.7 days.
uint32_t GetTickCount();
// The same tick from the coarse clock.
uint32_t GetCoarseTickCount();

// Wall-clock seconds since 1970, for values that go on the wire or into texts.
int64_t WallSeconds();

// Restores the previous clock when it goes out of scope.
class ScopedClock {
public:
    explicit ScopedClock(const Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    const Clock* previous_;
};

} // namespace TheTovrik::platform
