#include "platform/Clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace TheTovrik::platform {

namespace {
// Never destroyed: worker threads may still read the time while the process exits.
const Clock& Steady() {
    static const SteadyClock* clock = new SteadyClock;
    return *clock;
}

// Null while the steady clock is in use.
std::atomic<const Clock*> currentClock{nullptr};
// Threads inside a call on an installed clock. A clock taken away may be destroyed as soon as
// SetClock returns, and worker threads read the time at any moment, so SetClock returns only
// once no thread can still be reading the clock it replaced.
std::atomic<int> installedClockReaders{0};
// Readers are inside one clock call; far longer than this means a reader that cannot go on.
constexpr auto kReadersDrainLimit = std::chrono::seconds(10);

// What GetClock hands out: never destroyed, it reads the installed clock only while counted as
// a reader. The steady clock, which never goes away, is read without counting.
class InstalledClock final : public Clock {
    template <class F> static auto Read(F read) {
        if (!currentClock.load(std::memory_order_acquire))
            return read(Steady());
        installedClockReaders.fetch_add(1, std::memory_order_seq_cst);
        const Clock* clock = currentClock.load(std::memory_order_seq_cst);
        auto value = read(clock ? *clock : Steady());
        installedClockReaders.fetch_sub(1, std::memory_order_release);
        return value;
    }

public:
    int64_t NowMs() const override {
        return Read([](const Clock& clock) { return clock.NowMs(); });
    }
    int64_t NowUs() const override {
        return Read([](const Clock& clock) { return clock.NowUs(); });
    }
    int64_t NowCoarseMs() const override {
        return Read([](const Clock& clock) { return clock.NowCoarseMs(); });
    }
    bool AdvancesByItself() const override {
        return Read([](const Clock& clock) { return clock.AdvancesByItself(); });
    }
};

const InstalledClock& Installed() {
    static const InstalledClock* clock = new InstalledClock;
    return *clock;
}

void WaitForInstalledClockReaders() {
    const auto limit = std::chrono::steady_clock::now() + kReadersDrainLimit;
    while (installedClockReaders.load(std::memory_order_seq_cst) != 0) {
        if (std::chrono::steady_clock::now() > limit) {
            // Going on would let the caller destroy a clock that is still being read.
            std::fputs("Clock: a reader of the replaced clock did not finish; ending\n", stderr);
            std::abort();
        }
        std::this_thread::yield();
    }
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

int64_t SteadyClock::NowCoarseMs() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

const Clock& GetClock() {
    return Installed();
}

void SetClock(const Clock* clock) {
    // Installs and restores come one at a time, each waiting out the readers of what it replaced.
    static std::mutex installing;
    std::lock_guard guard(installing);
    currentClock.store(clock, std::memory_order_seq_cst);
    WaitForInstalledClockReaders();
    NotifyClockMoved();
}

uint32_t GetTickCount() {
    return static_cast<uint32_t>(GetClock().NowMs());
}

uint32_t GetCoarseTickCount() {
    return static_cast<uint32_t>(GetClock().NowCoarseMs());
}

int64_t WallSeconds() {
    return static_cast<int64_t>(::time(nullptr));
}

ScopedClock::ScopedClock(const Clock& clock) : previous_(currentClock.load()) {
    SetClock(&clock);
}

ScopedClock::~ScopedClock() {
    SetClock(previous_);
}

} // namespace TheTovrik::platform
