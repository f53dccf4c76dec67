/*
 * Keeps a locked table from thread id to thread object and task queue, so that callers can reach a
 * registered thread by its number alone.
 */
#include "util/ThreadMap.h"

#include "util/Singleton.h"

namespace TheTovrik {

ThreadMap& ThreadMap::Instance() {
    return Singleton<ThreadMap>::Instance();
}

void ThreadMap::Insert(uint32_t threadId, ThreadBase* thread,
                       std::shared_ptr<platform::ThreadTaskQueue> tasks) {
    std::lock_guard guard(lock_);
    // Assignment replaces an entry left under the same id, which the system may hand out again
    // after a thread has ended.
    threads_[threadId] = Entry{thread, std::move(tasks)};
}

void ThreadMap::Erase(uint32_t threadId) {
    std::lock_guard guard(lock_);
    threads_.erase(threadId);
}

void ThreadMap::EraseThread(const ThreadBase* thread) {
    std::lock_guard guard(lock_);
    std::erase_if(threads_, [thread](const auto& entry) { return entry.second.thread == thread; });
}

// The lock ends with the call, so the returned pointer keeps nothing alive; WithThread holds the
// lock during the use as well.
ThreadBase* ThreadMap::Find(uint32_t threadId) {
    std::lock_guard guard(lock_);
    auto it = threads_.find(threadId);
    return it == threads_.end() ? nullptr : it->second.thread;
}

bool ThreadMap::WithThread(uint32_t threadId, const std::function<void(ThreadBase&)>& f) {
    std::lock_guard guard(lock_);
    auto it = threads_.find(threadId);
    if (it == threads_.end())
        return false;
    // f runs with the non-recursive lock held, so it must not call back into this map.
    f(*it->second.thread);
    return true;
}

bool ThreadMap::QueueTask(uint32_t threadId, Task task) {
    std::lock_guard guard(lock_);
    auto it = threads_.find(threadId);
    return it != threads_.end() && it->second.tasks->Queue(std::move(task));
}

} // namespace TheTovrik
