#include "util/ThreadBase.h"

#include "platform/Clock.h"
#include "platform/Process.h"
#include "platform/ThreadTaskQueue.h"
#include "util/CrashReporter.h"
#include "util/Logger.h"
#include "util/ThreadApcBinder.h"
#include "util/ThreadMap.h"
#include "util/TimedWait.h"
#include "util/UnhandledExceptionScope.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <pthread.h>

namespace TheTovrik {

// What the starter and the thread share: it outlives the ThreadBase when a Run deletes its own
// object, or when a thread that would not stop is left running.
struct ThreadBase::Handle {
    std::shared_ptr<platform::ThreadTaskQueue> tasks = std::make_shared<platform::ThreadTaskQueue>();
    platform::WaitableEvent ended{true, false};
    // The thread waits at the gate until it is registered, as a thread created suspended would.
    std::mutex gateLock;
    std::condition_variable gate;
    uint32_t threadId = 0;
    bool released = false;
    // The share of its own object the thread holds, given up as it leaves Run.
    std::mutex keepLock;
    std::shared_ptr<void> keepAlive;
    bool runEnded = false;

    // The thread signals `ended` before its own teardown: its thread-local objects and the
    // per-thread data of the libraries it used (Qt's among them) go after. A stopper that went on
    // at `ended` could free, or exit the process under, what that teardown still touches, so the
    // first to see the end joins the thread; one nobody joins is detached with the last share.
    std::mutex joinLock;
    pthread_t thread{};
    bool joinable = false;

    ~Handle() {
        if (joinable)
            ::pthread_detach(thread);
    }
    // Not on the thread itself.
    bool EndWithin(int64_t timeoutMs);
    // Without waiting, not even for another joiner.
    bool HasEnded();

private:
    bool JoinWithin(int64_t timeoutMs);
};

namespace {

timespec WallClockIn(int64_t ms) {
    timespec at{};
    ::clock_gettime(CLOCK_REALTIME, &at);
    at.tv_sec += static_cast<time_t>(ms / 1000);
    at.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (at.tv_nsec >= 1000000000L) {
        at.tv_sec += 1;
        at.tv_nsec -= 1000000000L;
    }
    return at;
}

} // namespace

bool ThreadBase::Handle::EndWithin(int64_t timeoutMs) {
    const int64_t deadline = platform::GetClock().NowMs() + timeoutMs;
    if (!ended.Wait(timeoutMs))
        return false;
    std::lock_guard join(joinLock);
    return JoinWithin(std::max<int64_t>(0, deadline - platform::GetClock().NowMs()));
}

bool ThreadBase::Handle::HasEnded() {
    if (!ended.IsSignalled())
        return false;
    std::unique_lock join(joinLock, std::try_to_lock);
    return join.owns_lock() && JoinWithin(0);
}

bool ThreadBase::Handle::JoinWithin(int64_t timeoutMs) {
    if (!joinable)
        return true;
    const timespec until = WallClockIn(timeoutMs);
    if (::pthread_timedjoin_np(thread, nullptr, &until) != 0)
        return false;
    joinable = false;
    return true;
}

ThreadBase::ThreadBase(std::string name, int comWord) : comWord_(comWord), name_(std::move(name)) {
    // Before any framework thread exists no holder has a name to give.
    KQLockInfo::SetThreadNameSource(&NameOf);
}

ThreadBase::~ThreadBase() {
    StopBeforeDestruction(kDestructorStopMs);
    ThreadMap::Instance().EraseThread(this);
}

void ThreadBase::StopBeforeDestruction(int64_t timeoutMs) {
    const int64_t deadline = platform::GetClock().NowMs() + timeoutMs;
    StopThread(timeoutMs);
    std::vector<std::shared_ptr<Handle>> running;
    {
        std::lock_guard state(stateLock_);
        running.swap(leftRunning_);
    }
    for (const auto& handle : running) {
        const int64_t leftMs = std::max<int64_t>(0, deadline - platform::GetClock().NowMs());
        if (handle->threadId == platform::CurrentThreadId() || handle->EndWithin(leftMs))
            continue;
        const std::string text = "THREADBASE: thread " + GetName() + " still running " +
                                 std::to_string(timeoutMs) +
                                 " ms after its stop at destruction; ending the process";
        KQ_LOG(LogId::Error, text);
        std::fputs((text + "\n").c_str(), stderr);
        std::abort();
    }
}

bool ThreadBase::IsThreadRunning() const {
    std::lock_guard state(stateLock_);
    if (handle_ && !handle_->ended.IsSignalled())
        return true;
    return std::any_of(leftRunning_.begin(), leftRunning_.end(),
                       [](const auto& handle) { return !handle->ended.IsSignalled(); });
}

void ThreadBase::KeepAliveWhileRunning(std::shared_ptr<void> self) {
    std::shared_ptr<Handle> handle;
    {
        std::lock_guard state(stateLock_);
        handle = handle_;
    }
    if (!handle)
        return;
    std::lock_guard keep(handle->keepLock);
    if (!handle->runEnded)
        handle->keepAlive = std::move(self);
}

std::shared_ptr<platform::ThreadTaskQueue> ThreadBase::GetTaskQueue() const {
    std::lock_guard state(stateLock_);
    return handle_ ? handle_->tasks : nullptr;
}

bool ThreadBase::Start() {
    {
        std::lock_guard state(stateLock_);
        if (handle_)
            return true;
    }
    // Configured here rather than lazily by the new thread, whose reading of settings and environment
    // would race with the starter changing them.
    CrashReporter::EnsureConfigured();
    auto handle = std::make_shared<Handle>();
    auto start = std::make_unique<ThreadStart>(this, handle);
    // Until released at the gate the thread reads nothing of the handle's join state.
    if (::pthread_create(&handle->thread, nullptr, &ThreadBase::ThreadEntry, start.get()) != 0)
        return false;
    start.release();
    handle->joinable = true;
    std::unique_lock gate(handle->gateLock);
    handle->gate.wait(gate, [&] { return handle->threadId != 0; });
    threadId_ = handle->threadId;
    ThreadMap::Instance().Insert(handle->threadId, this, handle->tasks);
    {
        std::lock_guard state(stateLock_);
        handle_ = handle;
    }
    handle->released = true;
    handle->gate.notify_all();
    return true;
}

void* ThreadBase::ThreadEntry(void* start) {
    std::unique_ptr<ThreadStart> taken(static_cast<ThreadStart*>(start));
    ThreadMain(taken->first, std::move(taken->second));
    return nullptr;
}

void ThreadBase::ThreadMain(ThreadBase* self, std::shared_ptr<Handle> handle) {
    platform::ThreadTaskQueue::Adopt(handle->tasks);
    const uint32_t threadId = platform::CurrentThreadId();
    {
        std::unique_lock gate(handle->gateLock);
        handle->threadId = threadId;
        handle->gate.notify_all();
        handle->gate.wait(gate, [&] { return handle->released; });
    }
    self->ShowName();
    {
        UnhandledExceptionScope filter(self->GetName());
        if (self->ThreadInit())
            self->Run();
        else
            KQ_LOG(LogId::ErrorDetail, "THREADBASE:*** ERROR**  ThreadInit() failed Can Run Thread Object");
    }

    // From here on the object may be gone: a Run may delete its own object as its last act. One
    // the thread keeps alive stays until the tasks left for it have run.
    std::shared_ptr<void> keptAlive;
    {
        std::lock_guard keep(handle->keepLock);
        handle->runEnded = true;
        keptAlive = std::move(handle->keepAlive);
    }
    while (handle->tasks->RunPending() > 0)
        KQ_LOG(LogId::ErrorDetail, "THREADBASE:IO Completions Successfully Fired during Thread Cleanup");
    if (handle->tasks->Close() > 0)
        KQ_LOG(LogId::ErrorDetail, "THREADBASE:IO Completions Successfully Fired during Thread Cleanup");
    // The last share may be this one: the object then goes here, on its own thread.
    keptAlive.reset();
    ThreadMap::Instance().Erase(threadId);
    handle->ended.Set();
}

void ThreadBase::StopThread(int64_t timeoutMs) {
    std::shared_ptr<Handle> handle;
    {
        // Kept among the threads left running until it is seen to end, so that a destructor on
        // another thread always finds it.
        std::lock_guard state(stateLock_);
        if (!handle_)
            return;
        handle = std::move(handle_);
        std::erase_if(leftRunning_, [](const auto& h) { return h->HasEnded(); });
        leftRunning_.push_back(handle);
    }
    KQ_LOG(LogId::ErrorDetail, "THREADBASE: Stop: method called on thread " + GetName());
    Shutdown();
    if (handle->threadId == platform::CurrentThreadId())
        return;
    if (handle->EndWithin(timeoutMs)) {
        std::lock_guard state(stateLock_);
        std::erase(leftRunning_, handle);
        return;
    }
    KQ_LOG(LogId::ErrorDetail, "THREADBASE: Stop: thread " + GetName() + " did not end within " +
                                   std::to_string(timeoutMs) + " ms; left running");
}

bool ThreadBase::Stop(int64_t timeoutMs) {
    StopThread(timeoutMs);
    return true;
}

bool ThreadBase::Join(int64_t timeoutMs, bool stopOnTimeout) {
    if (GetThreadId() == platform::CurrentThreadId())
        return false;
    std::shared_ptr<Handle> handle;
    {
        std::lock_guard state(stateLock_);
        handle = handle_;
    }
    if (!handle)
        return true;
    const int64_t deadline = platform::GetClock().NowMs() + timeoutMs;
    platform::WaitableEvent* ended[] = {&handle->ended};
    if (TimedWaitForMultipleObjects(ended, timeoutMs, true) != platform::WaitTimedOut &&
        handle->EndWithin(std::max<int64_t>(0, deadline - platform::GetClock().NowMs())))
        return true;
    return stopOnTimeout ? Stop(0) : false;
}

bool ThreadBase::SetPriority(int priority) {
    priority_ = priority;
    return true;
}

std::string ThreadBase::GetName() const {
    std::lock_guard state(stateLock_);
    return name_;
}

void ThreadBase::SetName(std::string name) {
    {
        std::lock_guard state(stateLock_);
        name_ = name;
    }
    if (uint32_t threadId = GetThreadId(); threadId != 0)
        CrashReporter::RenameThread(threadId, name);
}

std::string ThreadBase::GetDebuggerName() const {
    std::lock_guard state(stateLock_);
    return debuggerName_;
}

void ThreadBase::SetThreadName(std::string debuggerName) {
    {
        std::lock_guard state(stateLock_);
        debuggerName_ = std::move(debuggerName);
    }
    if (GetThreadId() != 0)
        ShowName();
}

void ThreadBase::ShowName() {
    std::string shown;
    {
        std::lock_guard state(stateLock_);
        shown = debuggerName_.empty() ? name_ : debuggerName_;
    }
    platform::SetKernelThreadName(GetThreadId(), shown);
}

int ThreadBase::SetHangTimeout(int timeoutMs) {
    return hangTimeoutMs_.exchange(timeoutMs);
}

uint32_t ThreadBase::GetHeartbeatAge() {
    KQLock_Guard guard(lock_);
    if (lastPong_ == 0)
        return platform::GetTickCount() - lastPing_;
    uint32_t age = lastPong_ - lastPing_;
    lastPing_ = platform::GetTickCount();
    lastPong_ = 0;
    ThreadApcBinder<ThreadBase>(this, &ThreadBase::HeartbeatApc, GetThreadId()).QueueApc(lastPing_);
    return age;
}

void ThreadBase::HeartbeatApc(uintptr_t) {
    KQLock_Guard guard(lock_);
    lastPong_ = platform::GetTickCount();
}

ThreadBase* ThreadBase::FromThreadId(uint32_t threadId) {
    return ThreadMap::Instance().Find(threadId);
}

std::string ThreadBase::NameOf(uint32_t threadId) {
    std::string name = "N/A";
    ThreadMap::Instance().WithThread(threadId, [&name](ThreadBase& thread) { name = thread.GetName(); });
    return name;
}

bool ThreadBase::ThreadInit() {
    return true;
}

void ThreadBase::Run() {
    platform::WaitableEvent* shutdown[] = {GetShutdownEvent()};
    while (platform::WaitableEvent::WaitMultiple(shutdown, platform::kInfinite, true) ==
           platform::WaitIoCompletion) {
    }
}

} // namespace TheTovrik
