#include "platform/WaitableEvent.h"

#include "platform/Clock.h"
#include "platform/ThreadTaskQueue.h"

#include <algorithm>

namespace TheTovrik::platform {

// Keeps the waiting thread's queue on every event's list for the length of one wait, so that a
// Set between looking at the events and going to sleep still wakes it.
class WaitableEvent::Registration {
public:
    Registration(std::span<WaitableEvent* const> events, std::shared_ptr<ThreadTaskQueue> waiter)
        : events_(events), waiter_(std::move(waiter)) {
        for (WaitableEvent* event : events_) {
            std::lock_guard guard(event->lock_);
            event->waiters_.push_back(waiter_);
        }
    }
    ~Registration() {
        for (WaitableEvent* event : events_) {
            std::lock_guard guard(event->lock_);
            auto it = std::find(event->waiters_.begin(), event->waiters_.end(), waiter_);
            if (it != event->waiters_.end())
                event->waiters_.erase(it);
        }
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    std::span<WaitableEvent* const> events_;
    std::shared_ptr<ThreadTaskQueue> waiter_;
};

WaitableEvent::WaitableEvent(bool manualReset, bool initialState)
    : manual_(manualReset), state_(initialState) {}

WaitableEvent::~WaitableEvent() = default;

// Set, Reset and every wait that consumes hold the lock: a waiter that saw the event set may
// destroy it at once, so the setter must be done with it by then.
//
// The threads asleep on the event get their notice after the lock is released: each woken
// thread takes the lock at once to leave the event's list.
void WaitableEvent::Set() {
    std::shared_ptr<ThreadTaskQueue> sleeper;
    std::vector<std::shared_ptr<ThreadTaskQueue>> moreSleepers;
    {
        std::lock_guard guard(lock_);
        state_.store(true, std::memory_order_release);
        for (const std::shared_ptr<ThreadTaskQueue>& waiter : waiters_) {
            if (!waiter->MarkWoken())
                continue;
            if (!sleeper)
                sleeper = waiter;
            else
                moreSleepers.push_back(waiter);
        }
    }
    if (sleeper)
        sleeper->WakeSleeper();
    for (const std::shared_ptr<ThreadTaskQueue>& waiter : moreSleepers)
        waiter->WakeSleeper();
}

void WaitableEvent::Reset() {
    std::lock_guard guard(lock_);
    state_.store(false, std::memory_order_release);
}

bool WaitableEvent::IsSignalled() const {
    return state_.load(std::memory_order_acquire);
}

bool WaitableEvent::TryConsumeLocked() {
    if (!state_.load(std::memory_order_relaxed))
        return false;
    if (!manual_)
        state_.store(false, std::memory_order_relaxed);
    return true;
}

int WaitableEvent::TryConsumeAny(std::span<WaitableEvent* const> events) {
    for (size_t i = 0; i < events.size(); ++i) {
        std::lock_guard guard(events[i]->lock_);
        if (events[i]->TryConsumeLocked())
            return static_cast<int>(i);
    }
    return -1;
}

bool WaitableEvent::Wait(int64_t timeoutMs) {
    WaitableEvent* self[] = {this};
    return WaitMultiple(self, timeoutMs, false) == WaitObject0;
}

int WaitableEvent::WaitAny(std::span<WaitableEvent* const> events, int64_t timeoutMs) {
    WaitResult r = WaitMultiple(events, timeoutMs, false);
    return r == WaitTimedOut ? -1 : static_cast<int>(r - WaitObject0);
}

WaitResult WaitableEvent::WaitMultiple(std::span<WaitableEvent* const> events, int64_t timeoutMs,
                                       bool alertable) {
    // A signalled event, or a mere test, needs no registration.
    if (int found = TryConsumeAny(events); found >= 0)
        return static_cast<WaitResult>(WaitObject0 + found);
    if (alertable && ThreadTaskQueue::Current().RunPending() > 0)
        return WaitIoCompletion;
    if (timeoutMs == 0)
        return WaitTimedOut;
    return WaitMultipleUntil(events, timeoutMs < 0 ? -1 : GetClock().NowMs() + timeoutMs, alertable);
}

WaitResult WaitableEvent::WaitMultipleUntil(std::span<WaitableEvent* const> events, int64_t deadline,
                                            bool alertable) {
    std::shared_ptr<ThreadTaskQueue> shared = ThreadTaskQueue::CurrentShared();
    ThreadTaskQueue& self = *shared;
    Registration registration(events, std::move(shared));
    for (;;) {
        self.ClearWake();
        int found = TryConsumeAny(events);
        if (found >= 0)
            return static_cast<WaitResult>(WaitObject0 + found);
        if (alertable && self.RunPending() > 0)
            return WaitIoCompletion;
        if (deadline >= 0 && GetClock().NowMs() >= deadline)
            return WaitTimedOut;
        self.Block(deadline, alertable);
    }
}

WaitResult SleepEx(int64_t timeoutMs, bool alertable) {
    return WaitableEvent::WaitMultiple({}, timeoutMs, alertable);
}

} // namespace TheTovrik::platform
