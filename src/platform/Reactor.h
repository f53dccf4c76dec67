#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace TheTovrik::platform {

// The one epoll loop of the process: it finishes the socket reads and writes that could not be
// done at once. A request is tried on the caller's thread first; only what would block is
// queued, and the reactor thread completes it when the socket is ready. Requests on one socket
// complete in the order they were made, each direction on its own; a write completes when all of
// its bytes are sent or the socket failed.
//
// Completions are called on the reactor thread, of writes with the socket's lock held: they must
// only hand the result on (queue a task, set an event), never call back into the reactor.
class Reactor {
public:
    // error is 0 or an errno value; transferred counts the bytes moved before the outcome.
    using Completion = std::function<void(int error, size_t transferred)>;

    enum class Outcome {
        Completed, // done at once: transferred holds the bytes; the completion is not called
        Pending,   // queued: the completion will be called, requestId names the request
        Failed,    // failed at once: errno holds the reason; the completion is not called
    };

    // Made on first use and kept until the process ends: sockets may still be closed while the
    // globals of the process are destroyed.
    static Reactor& Instance();

    Reactor(const Reactor&) = delete;
    Reactor& operator=(const Reactor&) = delete;

    // A read of at most length bytes; 0 bytes transferred means the peer closed the stream.
    Outcome Receive(int socket, void* buffer, size_t length, size_t& transferred, Completion done,
                    uint64_t& requestId);
    Outcome Send(int socket, const void* buffer, size_t length, size_t& transferred, Completion done,
                 uint64_t& requestId);
    // Withdraws a pending request without completing it. False when it is not pending any more:
    // its completion has then returned already.
    bool Cancel(int socket, uint64_t requestId);
    // Completes every pending request of the socket with ECANCELED and stops watching it. Called
    // before the socket is closed, so that a descriptor number used again starts afresh.
    void Forget(int socket);

private:
    struct Request;
    struct Channel;

    Reactor();
    ~Reactor() = delete;

    std::shared_ptr<Channel> Obtain(int socket);
    std::shared_ptr<Channel> Find(int socket, uint32_t generation);
    Outcome Start(int socket, bool write, uint8_t* buffer, size_t length, size_t& transferred,
                  Completion done, uint64_t& requestId);
    // Watches the socket for what its pending requests need; false with errno when it cannot.
    bool Arm(Channel& channel);
    void Run();
    void Service(Channel& channel, uint32_t events);
    void ServiceReads(Channel& channel);
    void ServiceWrites(Channel& channel);
    void FailAll(Channel& channel, int error);

    int epoll_ = -1;
    std::mutex lock_; // guards channels_ and nextGeneration_
    std::unordered_map<int, std::shared_ptr<Channel>> channels_;
    uint32_t nextGeneration_ = 1;
    std::atomic<uint64_t> nextRequest_{1};
    std::thread thread_;

    struct FinishedRead;
    std::vector<FinishedRead> finishedReads_; // the reactor thread's own, between lock and calls
};

} // namespace TheTovrik::platform
