#include "platform/WallClock.h"

#include "platform/Replaceable.h"

#include <ctime>

namespace TheTovrik::platform {

namespace {
// Never destroyed: a thread that logs while the process exits still reads the time.
const SystemWallClock* const systemWallClock = new SystemWallClock;

// What GetWallClock hands out: never destroyed, it reads the clock installed at each call,
// however soon a test destroys the one it took away.
class InstalledWallClock final : public WallClock {
public:
    int64_t NowUtcMs() const override { return installed.Call(&WallClock::NowUtcMs); }
    int64_t NowCoarseUtcMs() const override { return installed.Call(&WallClock::NowCoarseUtcMs); }

    Replaceable<WallClock> installed{*systemWallClock};
};

InstalledWallClock& TheInstalledWallClock() {
    static auto* clock = new InstalledWallClock;
    return *clock;
}
} // namespace

int64_t SystemWallClock::NowUtcMs() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t SystemWallClock::NowCoarseUtcMs() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME_COARSE, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

const WallClock& GetWallClock() {
    return TheInstalledWallClock();
}

void SetWallClock(const WallClock* clock) {
    TheInstalledWallClock().installed.Install(clock);
}

ScopedWallClock::ScopedWallClock(const WallClock& clock)
    : previous_(TheInstalledWallClock().installed.Installed()) {
    SetWallClock(&clock);
}

ScopedWallClock::~ScopedWallClock() {
    SetWallClock(previous_);
}

bool MachineLocalTime(int64_t utcSeconds, CivilTime& local) {
    const time_t t = static_cast<time_t>(utcSeconds);
    tm parts{};
    if (localtime_r(&t, &parts) == nullptr)
        return false;
    local.year = parts.tm_year + 1900;
    local.month = parts.tm_mon + 1;
    local.day = parts.tm_mday;
    local.hour = parts.tm_hour;
    local.minute = parts.tm_min;
    local.second = parts.tm_sec > 59 ? 59 : parts.tm_sec; // a leap second shows as :59
    local.dayOfWeek = parts.tm_wday;
    return true;
}

} // namespace TheTovrik::platform
