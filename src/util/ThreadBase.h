#pragma once

#include "platform/WaitableEvent.h"
#include "util/CookieJar.h"
#include "util/Locks.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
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

    // True while a thread started by this object has not ended (also one a stop left running).
    bool IsThreadRunning() const;

    // The kernel's id of the thread, 0 before the first Start.
    uint32_t GetThreadId() const { return threadId_.load(); }
    // The tasks the thread runs in its alertable waits; null while the thread is not started.
    std::shared_ptr<platform::ThreadTaskQueue> GetTaskQueue() const;

    // Gives the running thread a share of its own object (self, which holds this): the object then
    // lives until the thread has left Run, even when its owner lets go of it first because a
    // bounded stop did not end the thread. The owner stops the thread before letting go; the last
    // share may then go on the thread itself. Nothing happens when no thread runs.
    void KeepAliveWhileRunning(std::shared_ptr<void> self);

    static ThreadBase* FromThreadId(uint32_t threadId);
    // The name of the framework thread with that id; "N/A" for any other thread.
    static std::string NameOf(uint32_t threadId);

protected:
    // Stop for a destructor, not waited for on the thread itself. A thread still running after
    // the time-out still uses the object about to be freed: the process is ended with a report
    // rather than left to run on freed memory or to wait for ever. A class whose thread may be
    // held longer by what it calls keeps its state alive instead (KeepAliveWhileRunning).
    void StopBeforeDestruction(int64_t timeoutMs);

    virtual bool ThreadInit();
    // Waits on the shutdown event, running thread tasks, until it is signalled.
    virtual void Run();

private:
    struct Handle;

    using ThreadStart = std::pair<ThreadBase*, std::shared_ptr<Handle>>;

    // The thread's start routine: takes the ThreadStart it is given. Not noexcept: an exception
    // that escapes must reach the terminate handler with the thread's frames still in place, for
    // the crash report.
    static void* ThreadEntry(void* start);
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
