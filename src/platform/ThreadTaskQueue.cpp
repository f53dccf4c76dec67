#include "platform/ThreadTaskQueue.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <vector>

namespace TheTovrik::platform {

namespace {

// Set once this thread's own objects are destroyed; a plain flag stays readable after that.
thread_local bool queueDestroyed = false;

struct CurrentQueue {
    std::shared_ptr<ThreadTaskQueue> queue;
    ~CurrentQueue() {
        // A thread that ends leaves its reads to the reactor, which ends them as lost.
        if (queue)
            queue->ReturnReads();
        queueDestroyed = true;
    }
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

// Sleeps until the semaphore is posted, a signal comes or timeoutMs (< 0: no limit) passed. A
// condition variable would take its mutex again on waking, and glibc marks it contended then, so
// that every wake cost the woken thread a needless wake call of its own before it got on.
void SleepOn(sem_t& signal, int64_t timeoutMs) {
    if (timeoutMs < 0) {
        ::sem_wait(&signal);
        return;
    }
    timespec until{};
    ::clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += static_cast<time_t>(timeoutMs / 1000);
    until.tv_nsec += static_cast<long>(timeoutMs % 1000 * 1'000'000);
    if (until.tv_nsec >= 1'000'000'000) {
        until.tv_sec += 1;
        until.tv_nsec -= 1'000'000'000;
    }
    ::sem_clockwait(&signal, CLOCK_MONOTONIC, &until);
}

// False once the installed clock has reached the deadline (< 0: none); leftMs is what is left of
// it, or -1 when there is none or the clock does not advance by itself (its moves wake us).
bool TimeLeft(int64_t deadlineMs, int64_t& leftMs) {
    leftMs = -1;
    if (deadlineMs < 0)
        return true;
    const Clock& clock = GetClock();
    const int64_t now = clock.NowMs();
    if (now >= deadlineMs)
        return false;
    if (clock.AdvancesByItself())
        leftMs = deadlineMs - now;
    return true;
}

} // namespace

ThreadTaskQueue::ThreadTaskQueue() {
    ::sem_init(&wakeSignal_, 0, 0);
    AddClockWatcher(this);
}

ThreadTaskQueue::~ThreadTaskQueue() {
    RemoveClockWatcher(this);
    ::sem_destroy(&wakeSignal_);
}

ThreadTaskQueue& ThreadTaskQueue::Current() {
    // Every wait asks: no count of the shared owner is touched for it.
    if (!queueDestroyed && currentQueue.queue)
        return *currentQueue.queue;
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
    {
        std::lock_guard guard(lock_);
        if (closed_)
            return false;
        tasks_.push_back(std::move(task));
        pending_.store(tasks_.size());
    }
    Wake();
    return true;
}

size_t ThreadTaskQueue::RunPending() {
    if (pending_.load() == 0)
        return 0;
    // Tasks queued while these run wait for the next alertable wait. The batch is taken under
    // one lock; a task that throws puts the ones after it back in front, still queued.
    std::deque<Task> batch;
    {
        std::lock_guard guard(lock_);
        batch.swap(tasks_);
        pending_.store(0);
    }
    const size_t count = batch.size();
    while (!batch.empty()) {
        Task task = std::move(batch.front());
        batch.pop_front();
        try {
            task();
        } catch (...) {
            std::lock_guard guard(lock_);
            tasks_.insert(tasks_.begin(), std::make_move_iterator(batch.begin()),
                          std::make_move_iterator(batch.end()));
            pending_.store(tasks_.size());
            throw;
        }
    }
    return count;
}

size_t ThreadTaskQueue::Close() {
    {
        std::lock_guard guard(lock_);
        closed_ = true;
    }
    ReturnReads();
    return RunPending();
}

void ThreadTaskQueue::ReturnReads() {
    if (Reactor::Home* home = GetHome())
        Reactor::Instance().Reclaim(*home);
}

void ThreadTaskQueue::ClearWake() {
    woken_.store(false);
}

// Wakes the owner only when it sleeps: the flag it tests is set first, so a waker that finds it
// awake costs no lock at all. The notice goes out after the lock is released, or the woken
// thread would at once block again on the lock its waker still holds.
void ThreadTaskQueue::Wake() {
    if (MarkWoken())
        WakeSleeper();
}

bool ThreadTaskQueue::MarkWoken() {
    woken_.store(true);
    return sleeping_.load();
}

void ThreadTaskQueue::WakeSleeper() {
    // A home sleeper sets the mark before it tests woken_: seeing the mark, the waker's
    // notice reaches it whether it is already asleep or not yet.
    if (sleeping_.load() == kSleepingAtHome) {
        Reactor::Wake(*home_.load(std::memory_order_acquire));
        return;
    }
    // The sleeper tests woken_ under the lock before it sleeps: passing through the lock makes
    // sure it either saw the flag or finds the post, asleep or not yet. A post it did not need
    // costs it one more look on its next sleep.
    { std::lock_guard guard(lock_); }
    ::sem_post(&wakeSignal_);
}

bool ThreadTaskQueue::HomeReads() {
    std::lock_guard guard(lock_);
    if (!homeOwner_) {
        homeOwner_ = Reactor::Instance().MakeHome();
        home_.store(homeOwner_.get(), std::memory_order_release);
    }
    return homeOwner_ != nullptr;
}

// The reads stay lent to this thread after the sleep: it is mostly woken to run the routines of
// what it read, and back asleep soon. Any other wait gives them back to the reactor first. A read
// serviced here queues its completion routine, which ends the sleep when it is this thread's.
void ThreadTaskQueue::BlockAtHome(Reactor::Home& home, int64_t deadlineMs) {
    if (woken_.load() || pending_.load() != 0)
        return;
    Reactor& reactor = Reactor::Instance();
    Reactor::SetAsleep(home, true);
    reactor.Lend(home);
    for (;;) {
        sleeping_.store(kSleepingAtHome);
        if (woken_.load() || pending_.load() != 0)
            break;
        int64_t leftMs = -1;
        if (!TimeLeft(deadlineMs, leftMs))
            break;
        const bool ready = reactor.Sleep(home, static_cast<int>(std::min<int64_t>(leftMs, INT_MAX)));
        sleeping_.store(kAwake);
        if (ready)
            reactor.ServiceHome(home);
    }
    sleeping_.store(kAwake);
    Reactor::SetAsleep(home, false);
}

void ThreadTaskQueue::Block(int64_t deadlineMs, bool alertable) {
    Reactor::Home* home = home_.load(std::memory_order_acquire);
    if (home && alertable && Reactor::ShouldLend(*home)) {
        BlockAtHome(*home, deadlineMs);
        return;
    }
    if (home)
        Reactor::Instance().Reclaim(*home);
    sleeping_.store(kSleeping);
    struct Awake {
        std::atomic<Sleep>& sleeping;
        Reactor::Home* home;
        ~Awake() {
            sleeping.store(kAwake);
            if (home)
                Reactor::SetAsleep(*home, false);
        }
    } awake{sleeping_, home};
    if (home)
        Reactor::SetAsleep(*home, true);
    for (;;) {
        int64_t timeoutMs = -1;
        {
            // A waker passes through the lock before its notice: a clock it took away and
            // destroys after waking everyone is not read here any more by then.
            std::lock_guard guard(lock_);
            if (woken_.load() || (alertable && pending_.load() != 0) || !TimeLeft(deadlineMs, timeoutMs))
                return;
        }
        SleepOn(wakeSignal_, timeoutMs);
    }
}

} // namespace TheTovrik::platform
