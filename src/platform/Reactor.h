#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct iovec;

namespace TheTovrik::platform {

// The one epoll loop of the process: it finishes the socket reads and writes that could not be
// done at once. A request is tried on the caller's thread first; only what would block is
// queued, and the reactor thread completes it when the socket is ready. Requests on one socket
// complete in the order they were made, each direction on its own; a write completes when all of
// its bytes are sent or the socket failed.
//
// Completions are called on the reactor thread (those of a homed socket's reads on its home
// thread too), of writes with the socket's lock held: they must only hand the result on (queue a
// task, set an event), never call back into the reactor.
//
// A thread may be the home of sockets' reads: while it sleeps in an alertable wait it services
// them itself, so that data arriving wakes that one thread instead of the reactor and then it.
// The reads are lent to the thread from its first such sleep until it waits in any other way or
// ends: the reactor reads for it then. Between its alertable sleeps it keeps them, so that a
// thread woken for each answer does not hand them over and back every time; what arrives
// meanwhile waits for its next sleep, as its completion routines do anyway. Either way the reads
// of a socket complete one at a time, in order, and Cancel and Forget keep their promises
// whichever thread completes.
class Reactor {
public:
    // The sockets homed to one thread, and what that thread sleeps on. Kept for the life of the
    // process: a home given up goes to the next thread that asks for one.
    class Home;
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
    // home: the thread that is to service the socket's reads from now on (null: no change).
    Outcome Receive(int socket, void* buffer, size_t length, size_t& transferred, Completion done,
                    uint64_t& requestId, Home* home = nullptr);
    // sentBefore: bytes of the buffer an earlier gathered send took already; they count in what
    // the completion reports.
    Outcome Send(int socket, const void* buffer, size_t length, size_t& transferred, Completion done,
                 uint64_t& requestId, size_t sentBefore = 0);
    // Sends the parts in order with one system call, at once, on the caller's thread: taken
    // receives the bytes the socket took, which may be fewer than asked (none while other writes
    // of the socket wait). False with errno when the socket failed.
    bool SendGathered(int socket, const iovec* parts, size_t count, size_t& taken);
    // Runs the task on the reactor thread, with no lock held, once delayNs have passed; tasks
    // due at the same time run in the order posted. It must not wait for long: every socket
    // waits meanwhile.
    void Post(std::function<void()> task, int64_t delayNs);
    // The monotonic time Post measures delays on, in nanoseconds: the real time even where tests
    // install a manual clock, since the reactor's timer runs on it.
    static int64_t NowNs();
    // Withdraws a pending request without completing it. False when it is not pending any more:
    // its completion has then returned already.
    bool Cancel(int socket, uint64_t requestId);
    // Completes every pending request of the socket with ECANCELED and stops watching it. Called
    // before the socket is closed, so that a descriptor number used again starts afresh.
    void Forget(int socket);
    // Whether the reactor still holds writes of the socket, not yet sent whole nor failed.
    bool HoldsWrites(int socket);
    // Forgets the socket and closes it in one step under its lock: a request another thread asks
    // for meanwhile is either completed by the close or fails on the closed descriptor, never
    // left pending where nothing watches it any more. False with errno when close failed.
    bool Close(int socket);

    // A home for the calling thread's sockets; null when the system gives no descriptors for it.
    std::shared_ptr<Home> MakeHome();
    // Whether any socket is homed there.
    static bool HasSockets(const Home& home);
    // Whether the home's thread is to service its sockets' reads in its next alertable sleep:
    // some socket is homed there, and none brought data lately twice while the thread was awake
    // with nothing written to them between. A stream that keeps the thread busy is read by the
    // reactor alongside it, as is any socket while the thread sleeps in another way.
    static bool ShouldLend(const Home& home);
    // The home's thread sleeps (in any wait) or is awake again.
    static void SetAsleep(Home& home, bool asleep);
    // The home's thread sleeps: Lend takes the reads from the reactor (unless they are lent
    // already), Sleep waits until a homed socket is ready (true), Wake is called or timeoutMs
    // (< 0: none) passed. Reclaim gives the reads back, when the thread is to wait in another way
    // or ends. ServiceHome services the ready sockets, on the calling thread.
    void Lend(Home& home);
    bool Sleep(Home& home, int timeoutMs);
    static void Wake(Home& home);
    // True when a read finished.
    bool ServiceHome(Home& home);
    void Reclaim(Home& home);

private:
    struct Request;
    struct Channel;
    struct FinishedRead;

    Reactor();
    ~Reactor() = delete;

    // The socket's channel, made on first use; null for a number no descriptor can have.
    Channel* Obtain(int socket);
    // The channel if it was ever made, without making it.
    Channel* Peek(int socket) const;
    Outcome Start(int socket, bool write, uint8_t* buffer, size_t length, size_t& transferred,
                  Completion done, uint64_t& requestId, size_t sentBefore, Home* home);
    // Moves the socket's reads to the home; under the socket's lock.
    void Rehome(Channel& channel, Home* home);
    void Recycle(Home* home);
    void RunPosted();
    // Watches the socket for what its pending requests need; false with errno when it cannot.
    bool Arm(Channel& channel);
    void Run();
    // fromHome: reported by a home's set, which watches the reads of homed sockets.
    // True when a read finished.
    bool Service(Channel& channel, uint32_t generation, uint32_t events, bool fromHome);
    static void MarkBusy(Home& home);
    void ServiceReads(Channel& channel, std::vector<FinishedRead>& finished);
    void WatchHome(Home& home);
    void SetWatch(Home& home, bool on);
    void ServiceWrites(Channel& channel);
    void FailAll(Channel& channel, int error);
    // Under the socket's lock and its completing lock.
    void ForgetLocked(Channel& channel);

    // One channel per descriptor number, found without a process-wide lock and kept for the
    // life of the process; a generation tells the sockets that reuse a number apart.
    static constexpr size_t kChannelsPerBlock = 4096;
    static constexpr size_t kChannelBlocks = 1024;
    struct ChannelBlock;

    int epoll_ = -1;
    struct Posted {
        int64_t dueNs;
        std::function<void()> task;
    };
    int timer_ = -1;            // timerfd, set to when the first posted task is due
    std::mutex postLock_;       // guards posted_
    std::deque<Posted> posted_; // by the time they are due

    std::mutex growLock_; // serialises the making of blocks and channels
    std::unique_ptr<std::atomic<ChannelBlock*>[]> blocks_;
    std::atomic<uint64_t> nextRequest_{1};
    std::thread thread_;

    std::mutex homesLock_;
    std::vector<Home*> freeHomes_; // given up, ready for the next thread
};

} // namespace TheTovrik::platform
