#pragma once

#include "platform/WaitableEvent.h"
#include "util/CookieJar.h"
#include "util/Locks.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TheTovrik {

namespace platform {
class ThreadTaskQueue;
} // namespace platform

// One framework worker thread. Subclasses override ThreadInit and Run; a Run loop waits
// (alertably) on the shutdown event and returns once it is signalled.
//
// A subclass whose Run uses its own members must stop the thread in its own destructor: by the
// time ~ThreadBase runs, those members are gone.
class ThreadBase : public Shuttable {
public:
    // The COM word of a thread that needs no COM; kept for the callers' sake, there is no COM here.
    static constexpr int kNoCom = 0xFFFF;
    static constexpr int kPriorityNormal = 0;
    static constexpr int kPriorityAboveNormal = 1;
    static constexpr int kDefaultHangTimeoutMs = 10000;
    static constexpr int kNotWatched = -1;
    static constexpr int64_t kDestructorStopMs = 60000;
    // Cookie-jar key under which an event queue keeps its monitor.
    static constexpr int kQueueMonitorCookie = 1;

    explicit ThreadBase(std::string name, int comWord = kNoCom);
    ~ThreadBase() override;

    // Creates and registers the thread; true at once when one already exists.
    bool Start();
    // Signals shutdown and waits up to timeoutMs for the thread to end (not when called on the
    // thread itself). A thread that does not end is logged and left running: never killed.
    // Always true.
    bool Stop(int64_t timeoutMs);
    // Waits alertably for the thread to end: false on the thread itself or on time-out (unless
    // stopOnTimeout, which then stops the thread without waiting).
    bool Join(int64_t timeoutMs, bool stopOnTimeout);

    // Priorities are kept for the callers' sake; threads here all run at the normal priority.
    bool SetPriority(int priority);
    int GetPriority() const { return priority_.load(); }
    int GetComWord() const { return comWord_; }

    std::string GetName() const;
    void SetName(std::string name);
    // The short name shown for the thread by the kernel and debuggers (15 characters); the
    // thread's name is shown while it has none.
    void SetThreadName(std::string debuggerName);
    std::string GetDebuggerName() const;

    CookieJarTemplate<int, void*>& GetCookieJar() { return cookieJar_; }

    // Returns the previous value; kNotWatched means the thread is not to be watched.
    int SetHangTimeout(int timeoutMs);
    int GetHangTimeout() const { return hangTimeoutMs_.load(); }
    // How long the thread took to answer the previous heartbeat, or how long it has not answered
    // the outstanding one; each answered call sends a new heartbeat task to the thread.
    virtual uint32_t GetHeartbeatAge();

    // The kernel's id of the thread, 0 before the first Start.
    uint32_t GetThreadId() const { return threadId_.load(); }
    // The tasks the thread runs in its alertable waits; null while the thread is not started.
    std::shared_ptr<platform::ThreadTaskQueue> GetTaskQueue() const;

    static ThreadBase* FromThreadId(uint32_t threadId);

protected:
    // Stop for a destructor: a thread still running after the time-out is waited for without
    // limit (logged), since it still uses the object. Not on the thread itself.
    void StopBeforeDestruction(int64_t timeoutMs);

    virtual bool ThreadInit();
    // Waits on the shutdown event, running thread tasks, until it is signalled.
    virtual void Run();

private:
    struct Handle;

    static void ThreadMain(ThreadBase* self, std::shared_ptr<Handle> handle);
    // Signals and waits; a thread that has not ended stays in leftRunning_.
    void StopThread(int64_t timeoutMs);
    void ShowName();
    void HeartbeatApc(uintptr_t tick);

    mutable std::mutex stateLock_; // guards the handles and the names
    std::shared_ptr<Handle> handle_;
    // Threads stopped but not ended (stopped from themselves, or not ending in time); the
    // destructor waits for them.
    std::vector<std::shared_ptr<Handle>> leftRunning_;
    std::atomic<uint32_t> threadId_{0};
    std::atomic<int> priority_{kPriorityNormal};
    const int comWord_;
    std::string name_;
    std::string debuggerName_;
    CookieJarTemplate<int, void*> cookieJar_;
    uint32_t lastPing_ = UINT32_MAX;
    uint32_t lastPong_ = UINT32_MAX;
    std::atomic<int> hangTimeoutMs_{kDefaultHangTimeoutMs};
    KQLocal_Lock lock_; // guards the heartbeat fields
};

} // namespace TheTovrik
