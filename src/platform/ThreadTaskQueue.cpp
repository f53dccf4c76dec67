#include "platform/ThreadTaskQueue.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace TheTovrik::platform {

namespace {

// Set once this thread's own objects are destroyed; a plain flag stays readable after that.
thread_local bool queueDestroyed = false;

struct CurrentQueue {
    std::shared_ptr<ThreadTaskQueue> queue;
    ~CurrentQueue() { queueDestroyed = true; }
};
thread_local CurrentQueue currentQueue;

// Destructors of static objects run after the main thread's own objects are gone, and may still
// wait (a queue thread shutting down). They get a queue of their own that is never destroyed.
std::shared_ptr<ThreadTaskQueue> LateQueue() {
    static std::mutex lock;
    static auto* kept = new std::vector<std::shared_ptr<ThreadTaskQueue>>();
    thread_local size_t index = SIZE_MAX;
    std::lock_guard guard(lock);
    if (index == SIZE_MAX) {
        index = kept->size();
        kept->push_back(std::make_shared<ThreadTaskQueue>());
    }
    return (*kept)[index];
}

} // namespace

ThreadTaskQueue::ThreadTaskQueue() {
    AddClockWatcher(this);
}

ThreadTaskQueue::~ThreadTaskQueue() {
    RemoveClockWatcher(this);
}

ThreadTaskQueue& ThreadTaskQueue::Current() {
    return *CurrentShared();
}

std::shared_ptr<ThreadTaskQueue> ThreadTaskQueue::CurrentShared() {
    if (queueDestroyed)
        return LateQueue();
    if (!currentQueue.queue)
        currentQueue.queue = std::make_shared<ThreadTaskQueue>();
    return currentQueue.queue;
}

void ThreadTaskQueue::Adopt(std::shared_ptr<ThreadTaskQueue> queue) {
    if (!queueDestroyed)
        currentQueue.queue = std::move(queue);
}

bool ThreadTaskQueue::Queue(Task task) {
    std::lock_guard guard(lock_);
    if (closed_)
        return false;
    tasks_.push_back(std::move(task));
    woken_ = true;
    wake_.notify_all();
    return true;
}

size_t ThreadTaskQueue::RunPending() {
    size_t count;
    {
        std::lock_guard guard(lock_);
        count = tasks_.size();
    }
    // Tasks queued while these run wait for the next alertable wait. One at a time, so that a
    // task that throws leaves the others queued.
    for (size_t i = 0; i < count; ++i) {
        Task task;
        {
            std::lock_guard guard(lock_);
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
    return count;
}

size_t ThreadTaskQueue::Close() {
    {
        std::lock_guard guard(lock_);
        closed_ = true;
    }
    return RunPending();
}

void ThreadTaskQueue::ClearWake() {
    std::lock_guard guard(lock_);
    woken_ = false;
}

void ThreadTaskQueue::Wake() {
    std::lock_guard guard(lock_);
    woken_ = true;
    wake_.notify_all();
}

void ThreadTaskQueue::Block(int64_t deadlineMs, bool alertable) {
    std::unique_lock guard(lock_);
    while (!woken_ && !(alertable && !tasks_.empty())) {
        if (deadlineMs < 0) {
            wake_.wait(guard);
            continue;
        }
        const Clock& clock = GetClock();
        int64_t now = clock.NowMs();
        if (now >= deadlineMs)
            return;
        if (clock.AdvancesByItself())
            wake_.wait_for(guard, std::chrono::milliseconds(deadlineMs - now));
        else
            wake_.wait(guard);
    }
}

} // namespace TheTovrik::platform
