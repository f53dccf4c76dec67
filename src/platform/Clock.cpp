#include "platform/Clock.h"

#include <ctime>
#include <vector>

namespace TheTovrik::platform {

namespace {
const SteadyClock steadyClock;
std::atomic<const Clock*> currentClock{&steadyClock};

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
    std::erase(list.watchers, watcher);
}

void NotifyClockMoved() {
    WatcherList& list = Watchers();
    std::lock_guard guard(list.lock);
    for (ClockWatcher* watcher : list.watchers)
        watcher->OnClockMoved();
}

int64_t SteadyClock::NowMs() const {
    timespec ts = MonotonicNow();
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t SteadyClock::NowUs() const {
    timespec ts = MonotonicNow();
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

const Clock& GetClock() {
    return *currentClock.load(std::memory_order_acquire);
}

void SetClock(const Clock* clock) {
    currentClock.store(clock ? clock : &steadyClock, std::memory_order_release);
    NotifyClockMoved();
}

uint32_t GetTickCount() {
    return static_cast<uint32_t>(GetClock().NowMs());
}

int64_t WallSeconds() {
    return static_cast<int64_t>(::time(nullptr));
}

ScopedClock::ScopedClock(const Clock& clock) : previous_(&GetClock()) {
    SetClock(&clock);
}

ScopedClock::~ScopedClock() {
    SetClock(previous_);
}

} // namespace TheTovrik::platform
