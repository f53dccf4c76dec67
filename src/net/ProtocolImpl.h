#pragma once

#include "net/AsyncIO.h"
#include "net/AsynchOpBase.h"
#include "net/ConnectionIDGenerator.h"
#include "net/EndpointPresence.h"
#include "net/StackElement.h"
#include "net/TransportState.h"
#include "util/ErrorStatus.h"
#include "util/Locks.h"
#include "util/TimerAdaptor.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct iovec;

namespace TheTovrik {

class ProtocolServer;

// The bottom element of every protocol stack: it owns the connection's socket and moves bytes
// through it. Received blocks go up as they arrive, in one reusable buffer lent for the length
// of the DataForward call, or straight into room the element above gives for them (ReceiveRoom:
// the rest of a large frame); messages coming down are queued and written with up to
// kMaxWritesInFlight overlapped writes at a time. A subclass supplies the socket and the
// primitives.
//
// Completions run on the thread that started the I/O, during its alertable waits: the reads on
// the thread that called Start (or the one chosen with CompleteReadsOn), each write on the
// thread that issued it. Destroy closes the socket once (a graceful close may finish later, on
// another thread) and leaves the deletion to a timer that fires kCollectDelaySeconds later, when
// no I/O is outstanding any more and no close still under way; the whole stack goes with the
// transport.
class ProtocolImpl : public Shuttable, public StackElement, public AsyncIO::Owner, public virtual ErrorStatus {
public:
    static constexpr int32_t kReadSize = 65536;
    static constexpr int32_t kMaxWritesInFlight = 5000;
    static constexpr size_t kMaxQueuedMessages = 10000;
    // The value of TCP_NODELAY: the Nagle algorithm stays on.
    static constexpr bool kNoDelay = false;
    static constexpr uint32_t kCollectDelaySeconds = 300;
    static constexpr int kNoHandle = 0;
    static constexpr int kClosedHandle = -1;
    static constexpr const char* kGarbageCollectorName = "Protocol Garbage Collertor Adaptor";
    // A message that follows the last write within this time waits a moment, so that the
    // messages sent meanwhile leave with it in one gathered write.
    static constexpr int64_t kGatherWindowNs = 10'000;
    // The reactor thread sends what waits this long after the first of them, unless the senders
    // are still adding to it; then it looks again kGatherRetryNs later, until the first has
    // waited kGatherMaxWaitNs.
    static constexpr int64_t kGatherDelayNs = 20'000;
    static constexpr int64_t kGatherRetryNs = 50'000;
    static constexpr int64_t kGatherMaxWaitNs = 200'000;
    // A sender that finds this many messages or bytes waiting sends them itself.
    static constexpr size_t kGatherLimit = 64;
    static constexpr int32_t kGatherBytes = 65536;
    // A larger message gains nothing from waiting: it is written at once, together with what
    // waits before it.
    static constexpr int32_t kGatherMessageBytes = 4096;
    // Waiting messages count as writes in flight until their sender hears of them, and so does
    // a flush posted to the reactor until it has run; beyond this many, messages are written one
    // by one as they come.
    static constexpr int32_t kMaxGatheredInFlight = kMaxWritesInFlight / 2;

    // One read or one write under way; the write holds its message until it completes.
    class AsynchOp final : public AsynchOpBase {
    public:
        AsynchOp(ProtocolImpl* owner, Kind kind, StreamPtr message = StreamPtr())
            : AsynchOpBase(kind), owner_(owner), message_(std::move(message)) {}
        void Completion() override;
        // A read whose thread ended before it finished: no longer in flight, and freed.
        static void ReadLost(platform::Overlapped* block);
        const StreamPtr& GetMessage() const { return message_; }
        // The socket took every byte; read once the socket was closed, before the completion ran.
        bool WasTaken() const {
            return complete && error == 0 && transferred == static_cast<size_t>(message_->GetSize());
        }

        // Under the owner's write lock: the write's place in the issue order, and whether it was
        // reported lost when the transport was destroyed.
        uint64_t issued = 0;
        bool reportedLost = false;

    private:
        ProtocolImpl* owner_;
        StreamPtr message_;
    };

    using GarbageCollector = TimerAdaptor<ProtocolImpl>;

    ~ProtocolImpl() override;

    // Closes the socket gracefully; false when the transport is not valid.
    virtual bool Close();
    // Arms the reads without the connect notice.
    virtual bool StartReading();
    // Whether a read of no bytes is normal rather than the peer's close.
    virtual bool IsZeroReadAllowed();
    // The peer's description; "Unknown" when there is none.
    virtual void GetPeerName(std::string& text);
    // One read (write) of one buffer on the socket, overlapped as AsyncIO asks (AsyncIO::Owner).
    bool ReadIO(void* buffer, int32_t length, size_t& transferred, platform::Overlapped* block,
                AsynchOpBase* op) override = 0;
    bool WriteIO(const void* buffer, int32_t length, size_t& transferred, platform::Overlapped* block,
                 AsynchOpBase* op) override = 0;
    // Several buffers in one write, at once: taken receives the bytes the socket took (maybe
    // fewer than asked); false when the socket failed. Only where CanGatherWrites.
    virtual bool WriteGatheredIO(const iovec* parts, size_t count, size_t& taken);
    virtual bool CanGatherWrites() const { return false; }
    // One read that waits for its bytes; length receives how many came.
    virtual bool ReadBlocking(void* buffer, int32_t& length);
    // Closes the socket. Graceful: once the writes issued are sent, within a bound, without
    // waiting for it (HandOverClose); otherwise at once, dropping what is still to be sent.
    virtual bool CloseIT(bool graceful) = 0;

    bool DataBack(StreamPtr stream, bool synch) override;
    // The bytes are copied; the stream is freed whatever the outcome.
    bool DataBack(std::unique_ptr<NetworkStream> stream, bool synch) override;
    bool Start() override;
    bool Destroy(int graceful) override;
    std::string GetName() override;
    bool IsValid() override;
    int GetState() override;
    int GetWriteBacklog(int32_t& bytes) override;
    void SetName(const std::string& name) override;

    // The id this transport took at construction; the stack learns it with OnConnect.
    ConnectionId GetTransportId() const { return transportId_; }
    ProtocolServer* GetListener() const { return listener_; }
    int GetHandle() const { return handle_.load(); }
    // Gives a handle back to whoever handed it in, for a transport that never started: the
    // transport no longer closes it.
    int ReleaseHandle() { return TakeHandle(); }
    int32_t GetReadsInFlight() const { return readsInFlight_.load(); }
    // Before Start: the reads complete on the thread of this queue instead of the one that
    // starts reading, and each next read is posted there.
    void CompleteReadsOn(std::shared_ptr<platform::ThreadTaskQueue> queue) { readQueue_ = std::move(queue); }
    size_t GetQueuedCount();
    // How close after the last write a message must follow to wait for a gathered write; 0
    // writes every message on its own. kGatherWindowNs unless set.
    void SetGatherWindow(int64_t ns) { gatherWindowNs_ = ns; }
    // Before Start: what this transport reports after a graceful close finished on another thread
    // reaches the stack's endpoint only while it is present. None: always.
    void ReportLateThrough(std::shared_ptr<EndpointPresence> endpoint) { endpoint_ = std::move(endpoint); }

protected:
    // Links itself below upper, whose stack it then owns, and publishes itself in the stack's
    // cookie jar. listener: the listener that accepted the connection, none for an outgoing one.
    ProtocolImpl(std::unique_ptr<StackElement> upper, int32_t writeTimeoutMs, ProtocolServer* listener);

    void SetHandle(int handle) { handle_ = handle; }
    // How many messages were ever accepted for writing; read on any thread.
    uint64_t GetWritesAccepted() const { return writesAccepted_.load(std::memory_order_relaxed); }
    // Hands the socket over to whoever closes it, leaving the closed mark.
    int TakeHandle() { return handle_.exchange(kClosedHandle); }
    void SetState(TransportState state) { state_ = state; }
    void MarkInvalid() { SetRunning(false); }
    // A graceful close whose socket finishes sending after CloseIT has returned, on another thread:
    // until it ends, the collector leaves the transport, and GetWriteBacklog counts it as one write.
    // The result is called once, right after the socket closes, on whichever thread finishes it,
    // and waits for nothing: what the socket has not taken by then never leaves, and is reported as
    // failed once the transport is destroyed.
    std::function<void()> HandOverClose();

private:
    class HandedClose;

    void IOFinished(AsynchOp* op);
    void WriteFinished(std::unique_ptr<AsynchOp> op);
    void HandleCompletedRead(const AsynchOp& op);
    bool PostAsynchRead();
    bool MarkConnected();
    bool Queue(StreamPtr message);
    // A message waiting to leave in a gathered write, and the queue of the thread that sent it,
    // which hears of its completion; gatheredSenders_ keeps that queue alive.
    struct Gathered {
        StreamPtr message;
        platform::ThreadTaskQueue* sender;
    };
    // The counted owner of a waiting message's sender queue, among owners.
    static std::shared_ptr<platform::ThreadTaskQueue>
    OwnerOf(platform::ThreadTaskQueue* sender,
            const std::vector<std::shared_ptr<platform::ThreadTaskQueue>>& owners);
    // Under the write lock: true when the message waits for a gathered write instead of being
    // written at once.
    bool GatherLocked(StreamPtr& message);
    // Run on the reactor thread: sends what waits, unless more came since the count seen.
    void FlushGathered(uint64_t seen);
    // Under the write lock: sends what waits with as few writes as the socket allows; what it does
    // not take at once goes on as ordinary writes. Completions for the calling thread are added to
    // own; false when the socket failed.
    bool SendGatheredLocked(std::vector<StreamPtr>& own, platform::ThreadTaskQueue* caller);
    // A gathered message that joins the write queue instead: it no longer counts as in flight.
    void QueueGatheredLocked(StreamPtr message);
    void NotifyGatheredLocked(std::vector<Gathered>& done, std::vector<StreamPtr>& own,
                              platform::ThreadTaskQueue* caller);
    // Issues one message as an ordinary write under the write lock; completed tells it went at
    // once. sender: the thread that hears of a later completion, the calling one when none.
    bool IssueWriteLocked(const StreamPtr& message, std::shared_ptr<platform::ThreadTaskQueue> sender,
                          size_t sentBefore, bool& completed);
    // The task that tells a sender of its due notices on its thread. It counts as a write until
    // it is gone, run or dropped unrun with its thread's queue; then nobody is left to hear.
    class NoticeTask;
    // Run on a sender's thread: tells it that its gathered messages were written.
    void NotifyDue(platform::ThreadTaskQueue* sender);
    // A sender's thread has ended: its due notices go uncounted and unheard.
    void DropDue(platform::ThreadTaskQueue* sender);
    // Under the write lock, on the sender's own thread: moves the notices it is due to own, so
    // that they go before any of its later writes.
    void TakeDueLocked(platform::ThreadTaskQueue* sender, std::vector<StreamPtr>& own);
    bool FlushWriteQueue();
    // Issues queued writes while the caller holds the write lock; releases it before calling back.
    bool FlushWriteQueueLocked(KQLock_Guard<KQLocal_Lock>& guard);
    // Under the write lock, for a graceful close: issues every message still waiting, gathered or
    // queued, beyond the flight limit; those the socket took at once are added to written.
    void IssueAllLocked(std::vector<StreamPtr>& written);
    // Under the write lock: what the socket never took, issued writes first, in the order sent.
    std::vector<StreamPtr> TakeUnsentLocked();
    // Once a graceful close handed over has closed the socket: what never left, the writes it
    // settled before this first.
    std::vector<StreamPtr> TakeUnsentAfterClose();
    // Each goes up as a failed write, so that its sender learns it was lost; late: after Destroy
    // had returned, on the thread that finished a graceful close.
    void ReportUnsent(std::vector<StreamPtr> unsent, bool late = false);
    // A failure or the peer's close: no more writes, and the stack is told.
    void Disconnected();
    void ScheduleCollector();
    void CommitSuicide();
    void PublishCookies();
    void WithdrawCookies();

    std::atomic<int> state_{Created};
    ProtocolServer* const listener_;
    std::atomic<int> handle_{kNoHandle};
    AsyncIO io_;
    std::mutex nameLock_; // guards description_
    std::string description_;
    std::unique_ptr<uint8_t, decltype(&std::free)> readBuffer_;
    int32_t lastRead_ = 0;
    // The pending read goes into room the element above gave, not into readBuffer_.
    bool readIntoRoom_ = false;
    std::atomic<int32_t> writesInFlight_{0};
    // Written only under the write lock, so without a read-modify-write.
    std::atomic<uint64_t> writesAccepted_{0};
    std::atomic<int32_t> readsInFlight_{0};
    std::atomic<int32_t> bytesInFlight_{0};
    std::atomic<bool> gracefulAllowed_{true};
    const ConnectionId transportId_;
    std::deque<StreamPtr> writeQueue_;
    // Messages waiting for a gathered write, in the order sent; each counts as a write in flight.
    std::vector<Gathered> gathered_;
    // The queues of their senders, each once per run of its messages: a message costs no count.
    std::vector<std::shared_ptr<platform::ThreadTaskQueue>> gatheredSenders_;
    // Written messages whose senders have yet to hear of them, by sender, in the order written:
    // one task per sender tells them all, unless the sender's own next gathered write does first.
    struct NoticesDue {
        platform::ThreadTaskQueue* sender;
        std::vector<StreamPtr> messages;
    };
    std::vector<NoticesDue> noticesDue_;
    std::vector<NoticesDue>::iterator FindDueLocked(platform::ThreadTaskQueue* sender);
    // Reused by each gathered write, so that it allocates nothing.
    std::vector<Gathered> gatheredBatch_;
    std::vector<Gathered> gatheredDone_;
    int32_t gatheredBytes_ = 0;
    // When the first of them came, and how many ever did; read by the reactor thread without the
    // lock, so that it does not contend with senders still adding.
    std::atomic<int64_t> gatherStartNs_{0};
    std::atomic<uint64_t> gatheredCount_{0};
    bool flushScheduled_ = false;
    // The queue of the sender whose message made the scheduled flush; it hears of the flush's end.
    std::shared_ptr<platform::ThreadTaskQueue> flushOwner_;
    int64_t lastWriteNs_ = 0;
    std::atomic<int64_t> gatherWindowNs_{kGatherWindowNs};
    // Writes issued whose completion has not run yet, by issue order.
    std::map<uint64_t, AsynchOp*> issuedWrites_;
    uint64_t nextWrite_ = 0;
    KQLocal_Lock writeLock_;   // guards writeQueue_ and the issued writes
    KQLocal_Lock destroyLock_; // makes Destroy happen once
    // Held while a read is issued. Destroy takes it before it closes the socket, so that it waits
    // for a read being issued and none follows: the number the close frees goes to the next
    // socket, whose bytes a late read would take.
    std::mutex readIssueLock_;
    // Set under readIssueLock_ once Destroy has begun: no more reads, and no disconnect notice.
    std::atomic<bool> destroying_{false};
    std::atomic<bool> collect_{true};
    std::shared_ptr<platform::ThreadTaskQueue> readQueue_;
    std::shared_ptr<EndpointPresence> endpoint_;
    // Shared with a graceful close handed over, which may end after the transport's last look.
    const std::shared_ptr<HandedClose> handedClose_;
};

} // namespace TheTovrik
