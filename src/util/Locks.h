#pragma once

#include "platform/NamedMutex.h"
#include "platform/WaitResult.h"
#include "platform/WaitableEvent.h"
#include "util/KQException.h"
#include "util/KQLockInfo.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>

namespace TheTovrik {

// No locking at all, for objects used by one thread.
class KQNull_Lock {
public:
    explicit KQNull_Lock(const char* = nullptr) {}
    int32_t Acquire(int64_t) { return platform::WaitAcquired; }
    int Release() { return 0; }
    KQLockInfo GetLockInfo() const { return KQLockInfo("Null Lock"); }
    void lock() {}
    void unlock() {}
};

// Recursive in-process lock. It waits without limit whatever time-out it is given.
//
// The owner record doubles as the recursion test: only the holder writes its own thread id
// there, so a thread that finds its id holds the lock and takes it again without touching the
// mutex. Acquire and Release are inline; an uncontended pair costs one mutex lock and unlock
// and a few plain stores.
class KQLocal_Lock {
public:
    explicit KQLocal_Lock(const char* name = nullptr) : info_(name) {}
    KQLocal_Lock(const KQLocal_Lock&) = delete;
    KQLocal_Lock& operator=(const KQLocal_Lock&) = delete;

    int32_t Acquire(int64_t) {
        const uint32_t self = CurrentThread();
        if (info_.GetThreadId() != self)
            mutex_.lock();
        info_.OnAcquire(CurrentProcess(), self, AcquireTick());
        return platform::WaitAcquired;
    }
    // Returns the recursion count left.
    int Release() {
        const int remaining = info_.GetRecursion() - 1;
        info_.OnRelease();
        if (remaining == 0)
            mutex_.unlock();
        return remaining;
    }
    const KQLockInfo& GetLockInfo() const { return info_; }

    void lock() { Acquire(platform::kInfinite); }
    void unlock() { Release(); }

private:
    static uint32_t CurrentThread();
    static uint32_t CurrentProcess();
    static uint32_t AcquireTick();

    std::mutex mutex_;
    KQLockInfo info_;
};

// A mutex shared by every module and process that names it the same.
class KQMutex_Lock {
public:
    explicit KQMutex_Lock(const char* name = nullptr);
    KQMutex_Lock(const KQMutex_Lock&) = delete;
    KQMutex_Lock& operator=(const KQMutex_Lock&) = delete;

    int32_t Acquire(int64_t timeoutMs);
    int Release();
    // The owner record; when no thread of this object holds the mutex, the holder that another
    // process recorded, so a time-out names who really blocks.
    KQLockInfo GetLockInfo() const;

private:
    KQLockInfo info_;
    platform::NamedMutex mutex_;
};

// Scoped acquisition with a time-out in milliseconds (-1: no limit). An expired wait throws
// TimeoutException naming the holder, except under a debugger, where it waits again.
template <class Lock> class KQLock_Guard {
public:
    explicit KQLock_Guard(Lock& lock, int64_t timeoutMs = platform::kInfinite) : lock_(&lock) {
        for (;;) {
            int32_t r = lock.Acquire(timeoutMs);
            if (r == platform::WaitAcquired)
                return;
            if (r == platform::WaitFailed)
                KQ_THROW_OS(errno);
            if (!DebuggerAttached())
                throw TimeoutException(KQLockInfo(lock.GetLockInfo()), static_cast<int32_t>(timeoutMs),
                                       __FILE_NAME__, __LINE__);
        }
    }
    ~KQLock_Guard() { Release(); }
    KQLock_Guard(const KQLock_Guard&) = delete;
    KQLock_Guard& operator=(const KQLock_Guard&) = delete;

    void Release() noexcept {
        if (released_)
            return;
        released_ = true;
        try {
            lock_->Release();
        } catch (...) {
        }
    }

private:
    static bool DebuggerAttached();

    Lock* lock_;
    bool released_ = false;
};

bool IsDebuggerAttached();

template <class Lock> bool KQLock_Guard<Lock>::DebuggerAttached() {
    return IsDebuggerAttached();
}

// A named event, manual- or auto-reset.
class KQEvent {
public:
    static constexpr size_t kNameSize = 64;

    KQEvent(bool manualReset, bool initialState, const char* name = nullptr, const char* prefix = nullptr);
    virtual ~KQEvent() = default;
    KQEvent(const KQEvent&) = delete;
    KQEvent& operator=(const KQEvent&) = delete;

    void Set();
    void Reset();
    // timeoutMs -1 waits without limit; false on time-out.
    bool Wait(int64_t timeoutMs);
    platform::WaitableEvent* GetHandle() { return &event_; }
    const char* GetName() const { return name_; }

private:
    platform::WaitableEvent event_;
    char name_[kNameSize]{};
};

class KQManualEvent : public KQEvent {
public:
    explicit KQManualEvent(bool initialState = false, const char* name = nullptr)
        : KQEvent(true, initialState, name) {}
};

class KQAutoEvent : public KQEvent {
public:
    explicit KQAutoEvent(bool initialState = false, const char* name = nullptr)
        : KQEvent(false, initialState, name) {}
};

// Base of every object that owns a shutdown event: threads, queues, transports.
class Shuttable {
public:
    Shuttable();
    virtual ~Shuttable() = default;
    Shuttable(const Shuttable&) = delete;
    Shuttable& operator=(const Shuttable&) = delete;

    // Signals the shutdown event; false when that failed.
    virtual bool Shutdown();
    platform::WaitableEvent* GetShutdownEvent() { return shutdownEvent_.GetHandle(); }
    void SetRunning(bool running) { running_.store(running); }
    // Running while the flag is set and shutdown has not been signalled.
    bool IsRunning();

private:
    std::atomic<bool> running_{true};
    KQEvent shutdownEvent_;
};

} // namespace TheTovrik
