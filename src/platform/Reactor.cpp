#include "platform/Reactor.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/socket.h>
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
    Channel(int socket, uint32_t generation) : socket(socket), generation(generation) {}

    uint64_t Key() const { return static_cast<uint64_t>(generation) << 32 | static_cast<uint32_t>(socket); }

    std::mutex lock; // guards everything below
    // Held, after lock, while read completions taken out of the queue run without lock: a
    // woken reader that asks for its next read at once does not find the socket locked.
    std::mutex completing;
    const int socket;
    const uint32_t generation;
    bool registered = false;
    bool forgotten = false;
    std::deque<Request> reads;
    std::deque<Request> writes;
};

namespace {

constexpr int kEventsPerWait = 64;
// Queued writes of one socket sent by one system call.
constexpr size_t kWritesPerGather = 64;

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

Reactor::Reactor() {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) {
        // Without epoll no socket of the process could work; there is nothing to fall back to.
        std::perror("epoll_create1");
        std::abort();
    }
    thread_ = std::thread([this] { Run(); });
    ::pthread_setname_np(thread_.native_handle(), "IO Reactor");
    thread_.detach();
}

Reactor::Outcome Reactor::Receive(int socket, void* buffer, size_t length, size_t& transferred,
                                  Completion done, uint64_t& requestId) {
    return Start(socket, false, static_cast<uint8_t*>(buffer), length, transferred, std::move(done),
                 requestId);
}

Reactor::Outcome Reactor::Send(int socket, const void* buffer, size_t length, size_t& transferred,
                               Completion done, uint64_t& requestId) {
    // The buffer is only read from; one request type serves both directions.
    return Start(socket, true, static_cast<uint8_t*>(const_cast<void*>(buffer)), length, transferred,
                 std::move(done), requestId);
}

Reactor::Outcome Reactor::Start(int socket, bool write, uint8_t* buffer, size_t length, size_t& transferred,
                                Completion done, uint64_t& requestId) {
    std::shared_ptr<Channel> channel = Obtain(socket);
    std::lock_guard guard(channel->lock);
    std::deque<Request>& queue = write ? channel->writes : channel->reads;
    size_t moved = 0;
    transferred = 0;
    // Behind requests already waiting the new one must wait too, or it would overtake them.
    while (queue.empty()) {
        ssize_t n = Transfer(socket, write, buffer + moved, length - moved);
        if (n < 0 && WouldBlock(errno))
            break;
        if (n < 0) {
            transferred = moved;
            return Outcome::Failed;
        }
        moved += static_cast<size_t>(n);
        if (!write || moved == length) {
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
    std::shared_ptr<Channel> channel;
    {
        std::lock_guard guard(lock_);
        auto it = channels_.find(socket);
        if (it == channels_.end())
            return false;
        channel = it->second;
    }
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
    std::shared_ptr<Channel> channel;
    {
        std::lock_guard guard(lock_);
        auto it = channels_.find(socket);
        if (it == channels_.end())
            return;
        channel = std::move(it->second);
        channels_.erase(it);
    }
    std::lock_guard guard(channel->lock);
    // Reads finished earlier are handed on before the cancelled ones.
    std::lock_guard done(channel->completing);
    channel->forgotten = true;
    if (channel->registered)
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
    FailAll(*channel, ECANCELED);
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

std::shared_ptr<Reactor::Channel> Reactor::Obtain(int socket) {
    std::lock_guard guard(lock_);
    std::shared_ptr<Channel>& channel = channels_[socket];
    if (!channel)
        channel = std::make_shared<Channel>(socket, nextGeneration_++);
    return channel;
}

std::shared_ptr<Reactor::Channel> Reactor::Find(int socket, uint32_t generation) {
    std::lock_guard guard(lock_);
    auto it = channels_.find(socket);
    if (it == channels_.end() || it->second->generation != generation)
        return nullptr;
    return it->second;
}

// One-shot: after each report the socket stays quiet until armed again, so that a socket with
// nothing pending (a hung-up peer, say) cannot make the loop spin.
bool Reactor::Arm(Channel& channel) {
    uint32_t events = 0;
    if (!channel.reads.empty())
        events |= EPOLLIN | EPOLLRDHUP;
    if (!channel.writes.empty())
        events |= EPOLLOUT;
    if (events == 0)
        return true;
    epoll_event event{};
    event.events = events | EPOLLONESHOT;
    event.data.u64 = channel.Key();
    if (channel.registered) {
        if (::epoll_ctl(epoll_, EPOLL_CTL_MOD, channel.socket, &event) == 0)
            return true;
        if (errno != ENOENT)
            return false;
    }
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, channel.socket, &event) != 0)
        return false;
    channel.registered = true;
    return true;
}

void Reactor::Run() {
    epoll_event events[kEventsPerWait];
    for (;;) {
        int n = ::epoll_wait(epoll_, events, kEventsPerWait, -1);
        if (n < 0)
            continue; // EINTR: a signal handler ran
        for (int i = 0; i < n; ++i) {
            const uint64_t key = events[i].data.u64;
            std::shared_ptr<Channel> channel =
                Find(static_cast<int>(static_cast<uint32_t>(key)), static_cast<uint32_t>(key >> 32));
            if (channel)
                Service(*channel, events[i].events);
        }
    }
}

void Reactor::Service(Channel& channel, uint32_t events) {
    std::unique_lock completing(channel.completing, std::defer_lock);
    {
        std::lock_guard guard(channel.lock);
        if (channel.forgotten)
            return;
        if (events & (EPOLLIN | EPOLLRDHUP | EPOLLERR | EPOLLHUP))
            ServiceReads(channel);
        if (events & (EPOLLOUT | EPOLLERR | EPOLLHUP))
            ServiceWrites(channel);
        if (!Arm(channel)) {
            const int error = errno;
            // After the reads already finished, in order.
            for (Request& request : channel.reads) {
                const size_t done = request.done;
                finishedReads_.push_back(FinishedRead{std::move(request), error, done});
            }
            channel.reads.clear();
            FailAll(channel, error);
        }
        if (!finishedReads_.empty())
            completing.lock();
    }
    for (FinishedRead& finished : finishedReads_)
        finished.request.completion(finished.error, finished.transferred);
    finishedReads_.clear();
}

// Finished reads are completed by Service once the socket's lock is released: the reader they
// wake usually asks for its next read straight away.
void Reactor::ServiceReads(Channel& channel) {
    while (!channel.reads.empty()) {
        Request& front = channel.reads.front();
        ssize_t n = Transfer(channel.socket, false, front.buffer, front.length);
        if (n < 0 && WouldBlock(errno))
            return;
        const int error = n < 0 ? errno : 0;
        finishedReads_.push_back(FinishedRead{std::move(front), error, n < 0 ? 0 : static_cast<size_t>(n)});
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
