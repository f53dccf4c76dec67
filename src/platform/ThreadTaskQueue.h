#pragma once

#include "platform/Clock.h"
#include "platform/Reactor.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore.h>

namespace TheTovrik::platform {

// Work handed to one thread and run by that thread whenever it waits alertably: our form of
// asynchronous procedure calls. Every thread has one (made on first use); a framework thread
// adopts the one its starter made, so tasks can be queued before the thread first runs.
// It is also the point where the thread's waits are woken: by an event they wait for, a queued
// task, or a move of a clock that does not advance by itself.
class ThreadTaskQueue final : public ClockWatcher {
public:
    using Task = std::function<void()>;

    ThreadTaskQueue();
    ~ThreadTaskQueue() override;
    ThreadTaskQueue(const ThreadTaskQueue&) = delete;
    ThreadTaskQueue& operator=(const ThreadTaskQueue&) = delete;

    // The calling thread's queue.
    static ThreadTaskQueue& Current();
    // The same, shared: for work that will be handed back to the calling thread later.
    static std::shared_ptr<ThreadTaskQueue> CurrentShared();
    // Makes the queue the calling thread's own; done first thing by a new framework thread.
    static void Adopt(std::shared_ptr<ThreadTaskQueue> queue);

    // False (and the task is dropped) once the queue is closed.
    bool Queue(Task task);
    // Runs, on the calling thread, the tasks queued so far; returns how many ran.
    size_t RunPending();
    // Refuses further tasks, gives the thread's reads back to the reactor, then runs the tasks
    // already queued; returns how many ran.
    size_t Close();
    // Gives reads lent to the thread back to the reactor; done when it ends.
    void ReturnReads();

    // The waiting side, used by the waits of this layer.
    void ClearWake();
    void Wake();
    // Wake in two steps, for a waker that holds a lock the woken thread will want: the mark,
    // which says whether the thread sleeps, under that lock; the notice after releasing it.
    bool MarkWoken();
    void WakeSleeper();
    // The owner is blocked in Block.
    bool IsSleeping() const { return sleeping_.load() != kAwake; }
    // Blocks until woken, until a task is queued (alertable waits only) or until the installed
    // clock reaches the deadline (deadlineMs < 0: no deadline). An alertable wait of a home
    // thread with sockets services their reads meanwhile.
    void Block(int64_t deadlineMs, bool alertable);

    // Makes the thread the home of the sockets whose reads complete on this queue: it services
    // them itself while it sleeps alertably (see Reactor). False when no home could be made.
    bool HomeReads();
    Reactor::Home* GetHome() const { return home_.load(std::memory_order_acquire); }

    void OnClockMoved() override { Wake(); }

private:
    enum Sleep : uint8_t { kAwake, kSleeping, kSleepingAtHome };

    void BlockAtHome(Reactor::Home& home, int64_t deadlineMs);

    std::mutex lock_; // tasks_, closed_, homeOwner_ and the look before a sleep
    std::atomic<bool> woken_{false};
    // Posted by every notice to a sleeper that is not at home; what it sleeps on.
    sem_t wakeSignal_;
    std::atomic<Sleep> sleeping_{kAwake};
    std::shared_ptr<Reactor::Home> homeOwner_;
    std::atomic<Reactor::Home*> home_{nullptr};
    std::atomic<size_t> pending_{0}; // tasks_.size(), readable without the lock
    bool closed_ = false;
    std::deque<Task> tasks_;
};

} // namespace TheTovrik::platform
