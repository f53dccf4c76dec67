#include "platform/WaitableEvent.h"

#include <algorithm>
#include <chrono>

namespace TheTovrik::platform {

namespace {
using SteadyTime = std::chrono::steady_clock;

SteadyTime::time_point DeadlineAfter(int64_t timeoutMs) {
    return SteadyTime::now() + std::chrono::milliseconds(timeoutMs);
}
} // namespace

WaitableEvent::WaitableEvent(bool manualReset, bool initialState)
    : manual_(manualReset), state_(initialState) {}

WaitableEvent::~WaitableEvent() = default;

void WaitableEvent::Set() {
    std::lock_guard lock(lock_);
    state_ = true;
    changed_.notify_all();
    for (Waiter* waiter : waiters_) {
        std::lock_guard wl(waiter->lock);
        waiter->signalled = true;
        waiter->wake.notify_all();
    }
}

void WaitableEvent::Reset() {
    std::lock_guard lock(lock_);
    state_ = false;
}

bool WaitableEvent::TryConsumeLocked() {
    if (!state_)
        return false;
    if (!manual_)
        state_ = false;
    return true;
}

bool WaitableEvent::Wait(int64_t timeoutMs) {
    std::unique_lock lock(lock_);
    auto signalled = [this] { return state_; };
    if (timeoutMs < 0)
        changed_.wait(lock, signalled);
    else if (!changed_.wait_until(lock, DeadlineAfter(timeoutMs), signalled))
        return false;
    TryConsumeLocked();
    return true;
}

void WaitableEvent::AddWaiter(Waiter* waiter) {
    waiters_.push_back(waiter);
}

void WaitableEvent::RemoveWaiter(Waiter* waiter) {
    std::lock_guard lock(lock_);
    waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), waiter), waiters_.end());
}

int WaitableEvent::WaitAny(std::span<WaitableEvent* const> events, int64_t timeoutMs) {
    const bool limited = timeoutMs >= 0;
    const auto deadline = DeadlineAfter(std::max<int64_t>(timeoutMs, 0));
    Waiter waiter;
    for (;;) {
        int found = -1;
        size_t registered = 0;
        for (size_t i = 0; i < events.size(); ++i) {
            std::lock_guard lock(events[i]->lock_);
            if (events[i]->TryConsumeLocked()) {
                found = static_cast<int>(i);
                break;
            }
            events[i]->AddWaiter(&waiter);
            ++registered;
        }
        if (found < 0 && (!limited || SteadyTime::now() < deadline)) {
            std::unique_lock wl(waiter.lock);
            auto woken = [&waiter] { return waiter.signalled; };
            if (limited)
                waiter.wake.wait_until(wl, deadline, woken);
            else
                waiter.wake.wait(wl, woken);
            waiter.signalled = false;
        }
        for (size_t i = 0; i < registered; ++i)
            events[i]->RemoveWaiter(&waiter);
        if (found >= 0)
            return found;
        if (limited && SteadyTime::now() >= deadline) {
            // One last look, so an event set right at the deadline is not missed.
            for (size_t i = 0; i < events.size(); ++i) {
                std::lock_guard lock(events[i]->lock_);
                if (events[i]->TryConsumeLocked())
                    return static_cast<int>(i);
            }
            return -1;
        }
    }
}

} // namespace TheTovrik::platform
