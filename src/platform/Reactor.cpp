#include "platform/Reactor.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/uio.h>
#include <unistd.h>

namespace TheTovrik::platform {

struct Reactor::Request {
    uint64_t id;
    uint8_t* buffer;
    size_t length;
    size_t done;
    Completion completion;
};

struct Reactor::FinishedRead {
    Request request;
    int error;
    size_t transferred;
};

struct Reactor::Channel {
    explicit Channel(int socket) : socket(socket) {}

    uint64_t Key() const { return static_cast<uint64_t>(generation) << 32 | static_cast<uint32_t>(socket); }

    std::mutex lock; // guards everything below
    // Held, after lock, while read completions taken out of the queue run without lock: a
    // woken reader that asks for its next read at once does not find the socket locked.
    std::mutex completing;
    const int socket;
    // Advanced by Forget: a report of the epoll set for an earlier socket of the number is stale.
    uint32_t generation = 1;
    bool registered = false;
    // What the socket is watched for until its next report.
    uint32_t armed = 0;
    // A homed socket's reads are watched by its home's set, its writes by the reactor's.
    std::shared_ptr<Home> home;
    bool homeRegistered = false;
    uint32_t homeArmed = 0;
    // A read of a homed socket is not tried at once when asked for if the last try found nothing
    // and the socket was written to since: it is read for answers, and a try would be a failed
    // call on the way to each (its watch reports data already there anyway). A read that fills
    // its buffer, or a read asked for with nothing written between, is tried again.
    bool lastTryFailed = false;
    bool writtenSinceRead = false;
    std::deque<Request> reads;
    std::deque<Request> writes;
};

struct Reactor::ChannelBlock {
    std::atomic<Channel*> channels[kChannelsPerBlock] = {};
};

// The reactor watches the home's set of sockets while the thread is awake; while it sleeps the
// thread watches the set itself, together with its wake descriptor.
class Reactor::Home : public std::enable_shared_from_this<Home> {
public:
    int set = -1;   // the reads of the homed sockets
    int sleep = -1; // the set and the wake descriptor: what the thread sleeps on
    int wake = -1;  // an eventfd
    std::atomic<int> sockets{0};
    std::atomic<bool> asleep{false};
    // Until then the thread leaves its reads to the reactor (NowNs).
    std::atomic<int64_t> busyUntilNs{0};
    // When data last came while the thread was awake, and how many writes its sockets had taken
    // by then.
    std::atomic<int64_t> lastBusyNs{INT64_MIN / 2};
    std::atomic<uint64_t> writes{0};
    std::atomic<uint64_t> writesAtLastBusy{0};
    std::mutex lock;      // guards the two below
    bool lent = false;    // the thread sleeps on the set: the reactor leaves it alone
    bool watched = false; // the reactor's watch of the set is armed
};

namespace {

constexpr int kEventsPerWait = 64;
// The epoll key of the timer of posted tasks; no channel has generation 0.
constexpr uint64_t kTimerKey = 0;
// Marks the key of a home's set, which is the home's address; generations stay below it.
constexpr uint64_t kHomeMark = uint64_t{1} << 63;
constexpr uint32_t kGenerationLimit = 0x80000000u;

uint64_t HomeKey(const void* home) {
    return kHomeMark | reinterpret_cast<uintptr_t>(home);
}
// The keys of what a home's thread sleeps on.
constexpr uint64_t kWakeKey = 0;
constexpr uint64_t kSetKey = 1;
// Data that comes twice within kBusyGapNs while the home's thread is awake, with nothing written to
// the home's sockets between, is a stream: the thread leaves its reads to the reactor for
// kBusyWindowNs, long enough to span a stream's pauses. Once alone, or after a write (a request
// or a reply), it is an answer the thread was late for (it was preempted, say, or not yet back
// asleep): reading it through the reactor would add a hop to every round trip.
constexpr int64_t kBusyGapNs = 1'000'000;
constexpr int64_t kBusyWindowNs = 10'000'000;

// Arms the socket in the set for the events (and what it is armed for already); one-shot unless
// asked otherwise.
bool Watch(int set, int socket, uint64_t key, uint32_t events, uint32_t& armed, bool& registered,
           bool oneShot = true) {
    if ((events & ~armed) == 0)
        return true;
    events |= armed;
    epoll_event event{};
    event.events = events | (oneShot ? static_cast<uint32_t>(EPOLLONESHOT) : 0u);
    event.data.u64 = key;
    if (registered) {
        if (::epoll_ctl(set, EPOLL_CTL_MOD, socket, &event) == 0) {
            armed = events;
            return true;
        }
        if (errno != ENOENT)
            return false;
    }
    if (::epoll_ctl(set, EPOLL_CTL_ADD, socket, &event) != 0)
        return false;
    registered = true;
    armed = events;
    return true;
}

// Leaves the socket registered but quiet, with at most one more report of an error or hang-up.
void Unwatch(int set, int socket, uint64_t key, uint32_t& armed) {
    epoll_event event{};
    event.events = EPOLLONESHOT;
    event.data.u64 = key;
    if (::epoll_ctl(set, EPOLL_CTL_MOD, socket, &event) == 0)
        armed = 0;
}

void CloseAll(std::initializer_list<int> descriptors) {
    for (int descriptor : descriptors) {
        if (descriptor >= 0)
            ::close(descriptor);
    }
}

void SetTimer(int timer, int64_t dueNs) {
    itimerspec when{};
    // Zero would disarm it: a task already due fires a nanosecond after the epoch instead.
    dueNs = std::max<int64_t>(dueNs, 1);
    when.it_value.tv_sec = dueNs / 1'000'000'000;
    when.it_value.tv_nsec = dueNs % 1'000'000'000;
    ::timerfd_settime(timer, TFD_TIMER_ABSTIME, &when, nullptr);
}

// Queued writes of one socket sent by one system call.
constexpr size_t kWritesPerGather = 256;

bool WouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

ssize_t Transfer(int socket, bool write, uint8_t* buffer, size_t length) {
    for (;;) {
        ssize_t n = write ? ::send(socket, buffer, length, MSG_DONTWAIT | MSG_NOSIGNAL)
                          : ::recv(socket, buffer, length, MSG_DONTWAIT);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

ssize_t TransferGathered(int socket, iovec* parts, size_t count) {
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = count;
    for (;;) {
        ssize_t n = ::sendmsg(socket, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

} // namespace

Reactor& Reactor::Instance() {
    static Reactor* reactor = new Reactor();
    return *reactor;
}

Reactor::Reactor() : blocks_(new std::atomic<ChannelBlock*>[kChannelBlocks]()) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) {
        // Without epoll no socket of the process could work; there is nothing to fall back to.
        std::perror("epoll_create1");
        std::abort();
    }
    timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kTimerKey;
    if (timer_ < 0 || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, timer_, &event) != 0) {
        std::perror("timerfd");
        std::abort();
    }
    thread_ = std::thread([this] { Run(); });
    ::pthread_setname_np(thread_.native_handle(), "IO Reactor");
    thread_.detach();
}

Reactor::Outcome Reactor::Receive(int socket, void* buffer, size_t length, size_t& transferred,
                                  Completion done, uint64_t& requestId, Home* home) {
    return Start(socket, false, static_cast<uint8_t*>(buffer), length, transferred, std::move(done),
                 requestId, 0, home);
}

Reactor::Outcome Reactor::Send(int socket, const void* buffer, size_t length, size_t& transferred,
                               Completion done, uint64_t& requestId, size_t sentBefore) {
    // The buffer is only read from; one request type serves both directions.
    return Start(socket, true, static_cast<uint8_t*>(const_cast<void*>(buffer)), length, transferred,
                 std::move(done), requestId, sentBefore, nullptr);
}

bool Reactor::SendGathered(int socket, const iovec* parts, size_t count, size_t& taken) {
    taken = 0;
    Channel* channel = Obtain(socket);
    if (!channel) {
        errno = EBADF;
        return false;
    }
    std::lock_guard guard(channel->lock);
    if (!channel->writes.empty())
        return true;
    if (channel->home)
        channel->home->writes.fetch_add(1, std::memory_order_relaxed);
    ssize_t n = TransferGathered(socket, const_cast<iovec*>(parts), std::min(count, kWritesPerGather));
    if (n < 0)
        return WouldBlock(errno);
    taken = static_cast<size_t>(n);
    return true;
}

int64_t Reactor::NowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The timer is set only when the new task is the first due, so tasks posted with one delay
// cost no system call while one waits.
void Reactor::Post(std::function<void()> task, int64_t delayNs) {
    const int64_t due = NowNs() + delayNs;
    std::lock_guard guard(postLock_);
    auto at = posted_.end();
    while (at != posted_.begin() && std::prev(at)->dueNs > due)
        --at;
    const bool first = at == posted_.begin();
    posted_.insert(at, Posted{due, std::move(task)});
    if (first)
        SetTimer(timer_, due);
}

void Reactor::RunPosted() {
    uint64_t expirations = 0;
    [[maybe_unused]] ssize_t n = ::read(timer_, &expirations, sizeof expirations);
    std::vector<std::function<void()>> due;
    {
        std::lock_guard guard(postLock_);
        const int64_t now = NowNs();
        while (!posted_.empty() && posted_.front().dueNs <= now) {
            due.push_back(std::move(posted_.front().task));
            posted_.pop_front();
        }
        if (!posted_.empty())
            SetTimer(timer_, posted_.front().dueNs);
    }
    for (std::function<void()>& task : due)
        task();
}

Reactor::Outcome Reactor::Start(int socket, bool write, uint8_t* buffer, size_t length, size_t& transferred,
                                Completion done, uint64_t& requestId, size_t sentBefore, Home* home) {
    Channel* channel = Obtain(socket);
    if (!channel) {
        transferred = 0;
        errno = EBADF;
        return Outcome::Failed;
    }
    std::lock_guard guard(channel->lock);
    if (home && channel->home.get() != home)
        Rehome(*channel, home);
    if (write && channel->home)
        channel->home->writes.fetch_add(1, std::memory_order_relaxed);
    bool tryAtOnce = true;
    if (write) {
        channel->writtenSinceRead = true;
    } else {
        tryAtOnce = !channel->home || !channel->lastTryFailed || !channel->writtenSinceRead;
        channel->writtenSinceRead = false;
    }
    std::deque<Request>& queue = write ? channel->writes : channel->reads;
    size_t moved = sentBefore;
    transferred = 0;
    // Behind requests already waiting the new one must wait too, or it would overtake them.
    while (tryAtOnce && queue.empty()) {
        ssize_t n = Transfer(socket, write, buffer + moved, length - moved);
        if (!write)
            channel->lastTryFailed = n < 0 && WouldBlock(errno);
        if (n < 0 && WouldBlock(errno))
            break;
        if (n < 0) {
            transferred = moved;
            return Outcome::Failed;
        }
        moved += static_cast<size_t>(n);
        if (!write || moved == length) {
            // Data that was there before its thread asked: a stream, not an answer awaited.
            if (!write && channel->home)
                MarkBusy(*channel->home);
            transferred = moved;
            return Outcome::Completed;
        }
    }
    requestId = nextRequest_.fetch_add(1);
    queue.push_back(Request{requestId, buffer, length, moved, std::move(done)});
    if (!Arm(*channel)) {
        const int saved = errno;
        queue.pop_back();
        transferred = moved;
        errno = saved;
        return Outcome::Failed;
    }
    return Outcome::Pending;
}

bool Reactor::Cancel(int socket, uint64_t requestId) {
    Channel* channel = Peek(socket);
    if (!channel)
        return false;
    {
        std::lock_guard guard(channel->lock);
        for (std::deque<Request>* queue : {&channel->reads, &channel->writes}) {
            for (auto it = queue->begin(); it != queue->end(); ++it) {
                if (it->id == requestId) {
                    queue->erase(it);
                    return true;
                }
            }
        }
    }
    // Not pending any more: its completion may still be running; it has returned once this
    // lock is ours.
    std::lock_guard done(channel->completing);
    return false;
}

void Reactor::Forget(int socket) {
    Channel* channel = Peek(socket);
    if (!channel)
        return;
    std::lock_guard guard(channel->lock);
    // Reads finished earlier are handed on before the cancelled ones.
    std::lock_guard done(channel->completing);
    ForgetLocked(*channel);
}

bool Reactor::HoldsWrites(int socket) {
    Channel* channel = Peek(socket);
    if (!channel)
        return false;
    std::lock_guard guard(channel->lock);
    return !channel->writes.empty();
}

// Forgotten first and closed later, a socket took requests between the two: the one-shot watch
// recorded as armed, or armed anew and then dropped by the system with the descriptor, never
// reported them, and the next socket of the number found them queued before its own.
bool Reactor::Close(int socket) {
    Channel* channel = Peek(socket);
    if (!channel)
        return ::close(socket) == 0;
    std::lock_guard guard(channel->lock);
    std::lock_guard done(channel->completing);
    ForgetLocked(*channel);
    return ::close(socket) == 0;
}

void Reactor::ForgetLocked(Channel& channel) {
    if (channel.registered)
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, channel.socket, nullptr);
    channel.registered = false;
    channel.armed = 0;
    if (channel.home)
        Rehome(channel, nullptr);
    channel.lastTryFailed = false;
    channel.writtenSinceRead = false;
    if (++channel.generation == kGenerationLimit)
        channel.generation = 1;
    FailAll(channel, ECANCELED);
}

// A report the old home's set still holds for the socket is stale: its generation check passes,
// but it finds nothing to read or reads what is there, under the socket's lock as any report.
void Reactor::Rehome(Channel& channel, Home* home) {
    if (channel.home) {
        if (channel.homeRegistered)
            ::epoll_ctl(channel.home->set, EPOLL_CTL_DEL, channel.socket, nullptr);
        channel.home->sockets.fetch_sub(1);
    }
    channel.homeRegistered = false;
    channel.homeArmed = 0;
    channel.home = home ? home->shared_from_this() : nullptr;
    if (home)
        home->sockets.fetch_add(1);
}

std::shared_ptr<Reactor::Home> Reactor::MakeHome() {
    Home* home = nullptr;
    {
        std::lock_guard guard(homesLock_);
        if (!freeHomes_.empty()) {
            home = freeHomes_.back();
            freeHomes_.pop_back();
            home->busyUntilNs = 0;
            home->lastBusyNs = INT64_MIN / 2;
            home->writesAtLastBusy = home->writes.load();
        }
    }
    if (!home) {
        const int set = ::epoll_create1(EPOLL_CLOEXEC);
        const int sleep = ::epoll_create1(EPOLL_CLOEXEC);
        const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (set < 0 || sleep < 0 || wake < 0) {
            CloseAll({set, sleep, wake});
            return nullptr;
        }
        auto made = std::make_unique<Home>();
        made->set = set;
        made->sleep = sleep;
        made->wake = wake;
        made->watched = true;
        // Edge-triggered: every wake is reported once, and the counter need never be read.
        epoll_event wakeEvent{};
        wakeEvent.events = EPOLLIN | EPOLLET;
        wakeEvent.data.u64 = kWakeKey;
        epoll_event setEvent{};
        setEvent.events = EPOLLIN;
        setEvent.data.u64 = kSetKey;
        epoll_event watchEvent{};
        watchEvent.events = EPOLLIN | EPOLLONESHOT;
        watchEvent.data.u64 = HomeKey(made.get());
        if (::epoll_ctl(sleep, EPOLL_CTL_ADD, wake, &wakeEvent) != 0 ||
            ::epoll_ctl(sleep, EPOLL_CTL_ADD, set, &setEvent) != 0 ||
            ::epoll_ctl(epoll_, EPOLL_CTL_ADD, set, &watchEvent) != 0) {
            CloseAll({set, sleep, wake});
            return nullptr;
        }
        home = made.release();
    }
    return std::shared_ptr<Home>(home, [this](Home* given) { Recycle(given); });
}

// No socket is homed there any more (each holds the home), so its set is empty; its watch by the
// reactor stays, and a report still on its way finds nothing.
void Reactor::Recycle(Home* home) {
    std::lock_guard guard(homesLock_);
    freeHomes_.push_back(home);
}

bool Reactor::HasSockets(const Home& home) {
    return home.sockets.load(std::memory_order_relaxed) > 0;
}

bool Reactor::ShouldLend(const Home& home) {
    return HasSockets(home) && NowNs() >= home.busyUntilNs.load(std::memory_order_relaxed);
}

void Reactor::SetAsleep(Home& home, bool asleep) {
    home.asleep.store(asleep, std::memory_order_relaxed);
}

void Reactor::MarkBusy(Home& home) {
    const int64_t now = NowNs();
    const uint64_t writes = home.writes.load(std::memory_order_relaxed);
    const bool wrote = home.writesAtLastBusy.exchange(writes, std::memory_order_relaxed) != writes;
    if (now - home.lastBusyNs.exchange(now, std::memory_order_relaxed) > kBusyGapNs || wrote)
        return;
    home.busyUntilNs.store(now + kBusyWindowNs, std::memory_order_relaxed);
}

void Reactor::Lend(Home& home) {
    std::lock_guard guard(home.lock);
    home.lent = true;
    if (home.watched)
        SetWatch(home, false);
}

// Under the home's lock. The watch stays registered, so that arming is one cheap change.
void Reactor::SetWatch(Home& home, bool on) {
    epoll_event event{};
    event.events = (on ? static_cast<uint32_t>(EPOLLIN) : 0u) | EPOLLONESHOT;
    event.data.u64 = HomeKey(&home);
    if (::epoll_ctl(epoll_, EPOLL_CTL_MOD, home.set, &event) == 0)
        home.watched = on;
}

// Arming looks at the set at once: a socket that became ready after the thread last looked is
// reported to the reactor.
void Reactor::Reclaim(Home& home) {
    std::lock_guard guard(home.lock);
    home.lent = false;
    if (!home.watched)
        SetWatch(home, true);
}

bool Reactor::Sleep(Home& home, int timeoutMs) {
    epoll_event events[2];
    const int n = ::epoll_wait(home.sleep, events, 2, timeoutMs);
    bool ready = false;
    for (int i = 0; i < n; ++i)
        ready = ready || events[i].data.u64 == kSetKey;
    return ready;
}

void Reactor::Wake(Home& home) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(home.wake, &one, sizeof one);
}

bool Reactor::ServiceHome(Home& home) {
    epoll_event events[kEventsPerWait];
    bool read = false;
    for (;;) {
        const int n = ::epoll_wait(home.set, events, kEventsPerWait, 0);
        for (int i = 0; i < n; ++i) {
            const uint64_t key = events[i].data.u64;
            if (Channel* channel = Peek(static_cast<int>(static_cast<uint32_t>(key))))
                read = Service(*channel, static_cast<uint32_t>(key >> 32), events[i].events, true) || read;
        }
        if (n < kEventsPerWait)
            return read;
    }
}

void Reactor::FailAll(Channel& channel, int error) {
    for (std::deque<Request>* queue : {&channel.reads, &channel.writes}) {
        while (!queue->empty()) {
            Request request = std::move(queue->front());
            queue->pop_front();
            request.completion(error, request.done);
        }
    }
}

Reactor::Channel* Reactor::Peek(int socket) const {
    if (socket < 0 || static_cast<size_t>(socket) >= kChannelsPerBlock * kChannelBlocks)
        return nullptr;
    const ChannelBlock* block =
        blocks_[static_cast<size_t>(socket) / kChannelsPerBlock].load(std::memory_order_acquire);
    if (!block)
        return nullptr;
    return block->channels[static_cast<size_t>(socket) % kChannelsPerBlock].load(std::memory_order_acquire);
}

Reactor::Channel* Reactor::Obtain(int socket) {
    if (Channel* channel = Peek(socket))
        return channel;
    if (socket < 0 || static_cast<size_t>(socket) >= kChannelsPerBlock * kChannelBlocks)
        return nullptr;
    std::lock_guard guard(growLock_);
    std::atomic<ChannelBlock*>& block = blocks_[static_cast<size_t>(socket) / kChannelsPerBlock];
    if (!block.load(std::memory_order_relaxed))
        block.store(new ChannelBlock(), std::memory_order_release);
    std::atomic<Channel*>& slot =
        block.load(std::memory_order_relaxed)->channels[static_cast<size_t>(socket) % kChannelsPerBlock];
    if (!slot.load(std::memory_order_relaxed))
        slot.store(new Channel(socket), std::memory_order_release);
    return slot.load(std::memory_order_relaxed);
}

// One-shot: after each report the socket stays quiet until armed again, so that a socket with
// nothing pending (a hung-up peer, say) cannot make the loop spin. The reads of a homed socket
// stay armed after a report instead: its next read, asked for before the next answer comes, then
// costs no call; a report that finds no read asked for disarms them (see Service).
bool Reactor::Arm(Channel& channel) {
    const uint32_t reads = channel.reads.empty() ? 0u : static_cast<uint32_t>(EPOLLIN | EPOLLRDHUP);
    const uint32_t writes = channel.writes.empty() ? 0u : static_cast<uint32_t>(EPOLLOUT);
    if (channel.home)
        return Watch(channel.home->set, channel.socket, channel.Key(), reads, channel.homeArmed,
                     channel.homeRegistered, false) &&
               Watch(epoll_, channel.socket, channel.Key(), writes, channel.armed, channel.registered);
    return Watch(epoll_, channel.socket, channel.Key(), reads | writes, channel.armed, channel.registered);
}

void Reactor::Run() {
    epoll_event events[kEventsPerWait];
    for (;;) {
        int n = ::epoll_wait(epoll_, events, kEventsPerWait, -1);
        if (n < 0)
            continue; // EINTR: a signal handler ran
        for (int i = 0; i < n; ++i) {
            const uint64_t key = events[i].data.u64;
            if (key == kTimerKey)
                RunPosted();
            else if (key & kHomeMark)
                WatchHome(*reinterpret_cast<Home*>(static_cast<uintptr_t>(key & ~kHomeMark)));
            else if (Channel* channel = Peek(static_cast<int>(static_cast<uint32_t>(key))))
                Service(*channel, static_cast<uint32_t>(key >> 32), events[i].events, false);
        }
    }
}

// The home's thread is awake (or was when its set reported): the reactor services its sockets.
void Reactor::WatchHome(Home& home) {
    {
        std::lock_guard guard(home.lock);
        home.watched = false; // a report disarms the watch
    }
    if (ServiceHome(home) && !home.asleep.load(std::memory_order_relaxed))
        MarkBusy(home);
    std::lock_guard guard(home.lock);
    if (!home.lent && !home.watched)
        SetWatch(home, true);
}

bool Reactor::Service(Channel& channel, uint32_t generation, uint32_t events, bool fromHome) {
    // Each servicing thread's own, between lock and calls; completions never call back in here.
    thread_local std::vector<FinishedRead> finishedReads;
    std::unique_lock completing(channel.completing, std::defer_lock);
    {
        std::lock_guard guard(channel.lock);
        if (channel.generation != generation)
            return false; // reported for a socket forgotten since
        // A report disarms the socket in the reactor's set; in a home's set a report that finds
        // no read asked for does (a last one-shot report may follow: it finds them disarmed).
        const bool readAskedFor = !channel.reads.empty();
        if (!fromHome)
            channel.armed = 0;
        else if (!readAskedFor && channel.homeArmed != 0)
            Unwatch(channel.home->set, channel.socket, channel.Key(), channel.homeArmed);
        if (events & (EPOLLIN | EPOLLRDHUP | EPOLLERR | EPOLLHUP))
            ServiceReads(channel, finishedReads);
        if (events & (EPOLLOUT | EPOLLERR | EPOLLHUP))
            ServiceWrites(channel);
        if (!Arm(channel)) {
            const int error = errno;
            // After the reads already finished, in order.
            for (Request& request : channel.reads) {
                const size_t done = request.done;
                finishedReads.push_back(FinishedRead{std::move(request), error, done});
            }
            channel.reads.clear();
            FailAll(channel, error);
        }
        if (!finishedReads.empty())
            completing.lock();
    }
    const bool read = !finishedReads.empty();
    for (FinishedRead& finished : finishedReads)
        finished.request.completion(finished.error, finished.transferred);
    finishedReads.clear();
    return read;
}

// Finished reads are completed by Service once the socket's lock is released: the reader they
// wake usually asks for its next read straight away.
void Reactor::ServiceReads(Channel& channel, std::vector<FinishedRead>& finishedReads) {
    while (!channel.reads.empty()) {
        Request& front = channel.reads.front();
        ssize_t n = Transfer(channel.socket, false, front.buffer, front.length);
        if (n < 0 && WouldBlock(errno))
            return;
        const int error = n < 0 ? errno : 0;
        if (n > 0 && static_cast<size_t>(n) == front.length)
            channel.lastTryFailed = false; // more is likely waiting
        finishedReads.push_back(FinishedRead{std::move(front), error, n < 0 ? 0 : static_cast<size_t>(n)});
        channel.reads.pop_front();
    }
}

// The queued writes go out together, one system call per batch; each completes, in order, once
// its last byte is sent.
void Reactor::ServiceWrites(Channel& channel) {
    iovec parts[kWritesPerGather];
    while (!channel.writes.empty()) {
        size_t count = 0;
        for (const Request& request : channel.writes) {
            if (count == kWritesPerGather)
                break;
            parts[count++] = iovec{request.buffer + request.done, request.length - request.done};
        }
        ssize_t n = TransferGathered(channel.socket, parts, count);
        if (n < 0 && WouldBlock(errno))
            return;
        if (n < 0) {
            const int error = errno;
            Request request = std::move(channel.writes.front());
            channel.writes.pop_front();
            request.completion(error, request.done);
            continue;
        }
        // A write of no bytes is done as soon as its turn comes.
        auto moved = static_cast<size_t>(n);
        while (!channel.writes.empty()) {
            Request& front = channel.writes.front();
            const size_t take = std::min(moved, front.length - front.done);
            front.done += take;
            moved -= take;
            if (front.done < front.length)
                break;
            Request request = std::move(front);
            channel.writes.pop_front();
            request.completion(0, request.done);
        }
    }
}

} // namespace TheTovrik::platform
