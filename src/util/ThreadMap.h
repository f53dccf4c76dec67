#pragma once

#include "platform/ThreadTaskQueue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace TheTovrik {

class ThreadBase;

// The process-wide registry of framework threads: thread id -> its ThreadBase and task queue.
// Every access holds the map's lock, so a thread found here cannot be destroyed while the
// caller's function runs. No other lock is taken under it except the task queue's own.
class ThreadMap {
public:
    using Task = platform::ThreadTaskQueue::Task;

    static ThreadMap& Instance();

    void Insert(uint32_t threadId, ThreadBase* thread, std::shared_ptr<platform::ThreadTaskQueue> tasks);
    void Erase(uint32_t threadId);
    // Drops every entry of a thread object that is going away.
    void EraseThread(const ThreadBase* thread);

    ThreadBase* Find(uint32_t threadId);
    // Calls f with the registered thread, under the map's lock; false when the id is unknown.
    bool WithThread(uint32_t threadId, const std::function<void(ThreadBase&)>& f);
    // Queues a task to a framework thread; false when the id is unknown or the thread has ended.
    bool QueueTask(uint32_t threadId, Task task);

private:
    struct Entry {
        ThreadBase* thread;
        std::shared_ptr<platform::ThreadTaskQueue> tasks;
    };

    std::mutex lock_;
    std::map<uint32_t, Entry> threads_;
};

} // namespace TheTovrik
