/*
 * Reads the kernel's monotonic clocks and lets the clock behind GetClock be swapped at run time.
 * GetClock hands out one permanent forwarding object, whose calls go through a Replaceable slot to
 * the installed clock, at first the steady one. SetClock changes the slot before it notifies the
 * watchers, so a wait that wakes up already reads the new clock. The tick counts and ScopedClock
 * work through the same slot.
 */
#include "platform/Clock.h"

#include "platform/Replaceable.h"

#include <ctime>
#include <vector>

namespace TheTovrik::platform {

namespace {
// Never destroyed: worker threads may still read the time while the process exits.
const Clock& Steady() {
    static const SteadyClock* clock = new SteadyClock;
    return *clock;
}

// What GetClock hands out: never destroyed, it reads the clock installed at each call, however
// soon a test destroys the one it took away.
class InstalledClock final : public Clock {
public:
    int64_t NowMs() const override { return installed.Call(&Clock::NowMs); }
    int64_t NowUs() const override { return installed.Call(&Clock::NowUs); }
    int64_t NowCoarseMs() const override { return installed.Call(&Clock::NowCoarseMs); }
    bool AdvancesByItself() const override { return installed.Call(&Clock::AdvancesByItself); }

    Replaceable<Clock> installed{Steady()};
};

InstalledClock& Installed() {
    static auto* clock = new InstalledClock;
    return *clock;
}

struct WatcherList {
    std::mutex lock;
    std::vector<ClockWatcher*> watchers;
};

// Never destroyed: threads may still unregister while the process exits.
WatcherList& Watchers() {
    static WatcherList* list = new WatcherList;
    return *list;
}

timespec MonotonicNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts;
}
} // namespace

void AddClockWatcher(ClockWatcher* watcher) {
    WatcherList& list = Watchers();
    std::lock_guard guard(list.lock);
    list.watchers.push_back(watcher);
}

void RemoveClockWatcher(ClockWatcher* watcher) {
    WatcherList& list = Watchers();
    std::lock_guard guard(list.lock);
    // Drops every entry equal to the pointer, so a watcher added twice is gone after one call, and
    // an unknown one changes nothing.
    std::erase(list.watchers, watcher);
}

void NotifyClockMoved() {
    WatcherList& list = Watchers();
    // Held during the callbacks, so RemoveClockWatcher cannot return while its watcher is being
    // called. OnClockMoved must not add or remove watchers itself: the mutex is not recursive.
    std::lock_guard guard(list.lock);
    for (ClockWatcher* watcher : list.watchers)
        watcher->OnClockMoved();
}

int64_t SteadyClock::NowMs() const {
    timespec ts = MonotonicNow();
    // The cast makes the product 64-bit. 12 s and 345678901 ns give 12000 + 345 = 12345.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t SteadyClock::NowUs() const {
    timespec ts = MonotonicNow();
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int64_t SteadyClock::NowCoarseMs() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

const Clock& GetClock() {
    return Installed();
}

void SetClock(const Clock* clock) {
    Installed().installed.Install(clock);
    NotifyClockMoved();
}

uint32_t GetTickCount() {
    // Keeps the low 32 bits, so 4294967301 ms reads as 5; intervals need unsigned 32-bit
    // subtraction to survive the wrap.
    return static_cast<uint32_t>(GetClock().NowMs());
}

uint32_t GetCoarseTickCount() {
    return static_cast<uint32_t>(GetClock().NowCoarseMs());
}

int64_t WallSeconds() {
    return static_cast<int64_t>(::time(nullptr));
}

ScopedClock::ScopedClock(const Clock& clock) : previous_(Installed().installed.Installed()) {
    SetClock(&clock);
}

ScopedClock::~ScopedClock() {
    SetClock(previous_);
}

} // namespace TheTovrik::platform
