#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace TheTovrik::platform {

// A manual- or auto-reset event. An auto-reset event lets exactly one waiter through per Set.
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

    // Waits until one of the events is signalled; returns its index (an auto-reset event is
    // consumed), or -1 on time-out. When several are signalled the lowest index wins.
    static int WaitAny(std::span<WaitableEvent* const> events, int64_t timeoutMs);

private:
    struct Waiter {
        std::mutex lock;
        std::condition_variable wake;
        bool signalled = false;
    };

    bool TryConsumeLocked();
    void AddWaiter(Waiter* waiter);
    void RemoveWaiter(Waiter* waiter);

    const bool manual_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool state_;
    std::vector<Waiter*> waiters_;
};

} // namespace TheTovrik::platform
