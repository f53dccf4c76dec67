#pragma once

#include <atomic>
#include <cstdint>

namespace TheTovrik::platform {

// The calendar clock, for values that are shown or stamped on messages (never for time-outs:
// those use the monotonic Clock). Tests install a ManualWallClock to fix "now".
class WallClock {
public:
    virtual ~WallClock() = default;
    // Milliseconds since 1970-01-01 00:00:00 UTC.
    virtual int64_t NowUtcMs() const = 0;
    // The same time read cheaply, a few milliseconds coarse: for stamps of whole seconds taken
    // on paths too hot for the precise clock.
    virtual int64_t NowCoarseUtcMs() const { return NowUtcMs(); }
};

class SystemWallClock final : public WallClock {
public:
    int64_t NowUtcMs() const override;
    int64_t NowCoarseUtcMs() const override;
};

class ManualWallClock final : public WallClock {
public:
    explicit ManualWallClock(int64_t utcMs = 0) : now_(utcMs) {}
    int64_t NowUtcMs() const override { return now_.load(); }
    void Set(int64_t utcMs) { now_ = utcMs; }
    void Advance(int64_t ms) { now_ += ms; }

private:
    std::atomic<int64_t> now_;
};

// The wall clock in use; the system's unless a test installed another. What it returns reads the
// clock installed at each call, so it may be kept.
const WallClock& GetWallClock();
// Installs a wall clock (nullptr restores the system's). The caller keeps it alive while installed;
// once this returns, no thread reads the clock it replaced any more.
void SetWallClock(const WallClock* clock);

// Restores the previous wall clock when it goes out of scope.
class ScopedWallClock {
public:
    explicit ScopedWallClock(const WallClock& clock);
    ~ScopedWallClock();
    ScopedWallClock(const ScopedWallClock&) = delete;
    ScopedWallClock& operator=(const ScopedWallClock&) = delete;

private:
    const WallClock* previous_;
};

// A civil date and time of day, month 1 to 12, day of week 0 = Sunday.
struct CivilTime {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t dayOfWeek = 0;
};

// The machine's local time at the given UTC instant, with the daylight rule of the machine's zone
// (TZ) as it applies at that instant. False when the instant cannot be represented.
bool MachineLocalTime(int64_t utcSeconds, CivilTime& local);

} // namespace TheTovrik::platform
