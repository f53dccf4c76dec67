#include "platform/Clock.h"

#include <ctime>

namespace TheTovrik::platform {

namespace {
const SteadyClock steadyClock;
std::atomic<const Clock*> currentClock{&steadyClock};
} // namespace

int64_t SteadyClock::NowMs() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

const Clock& GetClock() {
    return *currentClock.load(std::memory_order_acquire);
}

void SetClock(const Clock* clock) {
    currentClock.store(clock ? clock : &steadyClock, std::memory_order_release);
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
