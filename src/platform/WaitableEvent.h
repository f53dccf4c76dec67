#pragma once

#include "platform/WaitResult.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace TheTovrik::platform {

class ThreadTaskQueue;

// A manual- or auto-reset event. An auto-reset event lets exactly one waiter through per Set.
// Every time-out is measured on the installed clock (platform/Clock.h).
class WaitableEvent {
public:
    WaitableEvent(bool manualReset, bool initialState);
    ~WaitableEvent();
    WaitableEvent(const WaitableEvent&) = delete;
    WaitableEvent& operator=(const WaitableEvent&) = delete;

    void Set();
    void Reset();
    // timeoutMs < 0 waits without limit; false on time-out.
    bool Wait(int64_t timeoutMs);
    bool IsManualReset() const { return manual_; }
    // A look at a manual-reset event without the lock, for flags tested on every call (a
    // shutdown event); it consumes nothing and orders nothing beyond the state itself.
    bool IsSignalled() const;

    // Waits until one of the events is signalled; returns its index (an auto-reset event is
    // consumed), or -1 on time-out. When several are signalled the lowest index wins.
    static int WaitAny(std::span<WaitableEvent* const> events, int64_t timeoutMs);

    // The full wait: WaitObject0 + index of the signalled event, WaitTimedOut, or, for an
    // alertable wait, WaitIoCompletion once it has run the tasks queued to the calling thread.
    // Signalled events are looked at before queued tasks.
    static WaitResult WaitMultiple(std::span<WaitableEvent* const> events, int64_t timeoutMs, bool alertable);
    // The same until an instant of the clock (-1: without limit), for callers that worked out the
    // deadline from their own reading of the clock: a clock moved meanwhile cannot stretch it.
    static WaitResult WaitMultipleUntil(std::span<WaitableEvent* const> events, int64_t deadlineMs,
                                        bool alertable);

private:
    class Registration;

    bool TryConsumeLocked();
    static int TryConsumeAny(std::span<WaitableEvent* const> events);

    const bool manual_;
    std::mutex lock_;
    std::atomic<bool> state_; // written under the lock, read without it by IsSignalled
    // Shared: a waiter woken by Set may end its thread before Set has sent its notice.
    std::vector<std::shared_ptr<ThreadTaskQueue>> waiters_;
};

// Waits the given milliseconds (-1: without limit). An alertable sleep ends early, with
// WaitIoCompletion, once it has run queued tasks; otherwise it returns WaitTimedOut.
WaitResult SleepEx(int64_t timeoutMs, bool alertable);

} // namespace TheTovrik::platform
