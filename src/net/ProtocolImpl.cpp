#include "net/ProtocolImpl.h"

#include "net/StackCookies.h"
#include "platform/Reactor.h"
#include "platform/ThreadTaskQueue.h"
#include "util/KQException.h"
#include "util/Logger.h"
#include "util/Singleton.h"
#include "util/TimerThread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/uio.h>
#include <utility>

namespace TheTovrik {

namespace {

// Received bytes lent to the elements above for one DataForward: however the stream ends, the
// buffer goes back to the transport instead of being freed.
class LentNetworkStream final : public NetworkStream {
public:
    LentNetworkStream(uint8_t* data, int32_t length) : NetworkStream(data, length, false, false) {}
    ~LentNetworkStream() override { Close(); }

    void Close() override {
        if (lent_) {
            lent_ = false;
            DetachBuffer();
            return;
        }
        NetworkStream::Close();
    }

private:
    bool lent_ = true;
};

std::string Decimal(int64_t value) {
    return std::to_string(value);
}

} // namespace

// A graceful close handed to another thread, and what its end settles with the transport. Two
// sides come to it in either order: the close's end, once the socket is closed, and Destroy, once
// it has told its own notices; the second reports what never left. Until the end has done with
// the transport the collector leaves it. The lock guards only these marks and is never held while
// calling out: the end waits for nobody, whatever the closing thread does meanwhile.
class ProtocolImpl::HandedClose {
public:
    void Begin() {
        std::lock_guard guard(lock_);
        handed_ = true;
    }
    bool WasHanded() {
        std::lock_guard guard(lock_);
        return handed_;
    }
    bool IsUnderWay() {
        std::lock_guard guard(lock_);
        return handed_ && !finished_;
    }
    // The socket is closed; true when Destroy has come already, so that the end reports.
    bool Ended() {
        std::lock_guard guard(lock_);
        ended_ = true;
        return destroyed_;
    }
    // The end no longer touches the transport.
    void Finished() {
        std::lock_guard guard(lock_);
        finished_ = true;
    }
    // Destroy has told its own notices; true when the close has ended already, so that Destroy
    // reports.
    bool Destroyed() {
        std::lock_guard guard(lock_);
        destroyed_ = true;
        return handed_ && ended_;
    }
    // Under the transport's write lock: a write that never left, whose completion ran after
    // Destroy began, waits here for the report; false when there is none to come.
    bool KeepLost(const StreamPtr& message) {
        std::lock_guard guard(lock_);
        if (!handed_ || reported_)
            return false;
        lost_.push_back(message);
        return true;
    }
    // Under the transport's write lock, for the report: nothing is kept any more.
    std::vector<StreamPtr> TakeLost() {
        std::lock_guard guard(lock_);
        reported_ = true;
        return std::move(lost_);
    }

private:
    std::mutex lock_;
    bool handed_ = false;
    bool ended_ = false;
    bool destroyed_ = false;
    bool finished_ = false;
    bool reported_ = false;
    std::vector<StreamPtr> lost_;
};

void ProtocolImpl::AsynchOp::Completion() {
    owner_->IOFinished(this);
}

void ProtocolImpl::AsynchOp::ReadLost(platform::Overlapped* block) {
    auto* op = static_cast<AsynchOp*>(block);
    // The collector may then take the transport once its writes are done too.
    op->owner_->readsInFlight_.fetch_sub(1);
    delete op;
}

ProtocolImpl::ProtocolImpl(std::unique_ptr<StackElement> upper, int32_t writeTimeoutMs,
                           ProtocolServer* listener)
    : StackElement(std::move(upper)), listener_(listener),
      io_(AsyncIO::kNoHandle, this, GetShutdownEvent(), writeTimeoutMs, AsyncIO::kWaitForever),
      readBuffer_(static_cast<uint8_t*>(std::calloc(kReadSize, 1)), &std::free),
      transportId_(Singleton<ConnectionIDGenerator>::Instance().Next()),
      handedClose_(std::make_shared<HandedClose>()) {
    if (!readBuffer_)
        throw std::bad_alloc();
    PublishCookies();
}

ProtocolImpl::~ProtocolImpl() = default;

void ProtocolImpl::PublishCookies() {
    if (!GetFront())
        return;
    GetCookieJar().Set(StackCookie::kProtocolPtr, this);
    GetCookieJar().Set(StackCookie::kProtocolSvr, listener_);
}

void ProtocolImpl::WithdrawCookies() {
    if (!GetFront())
        return;
    GetCookieJar().Remove(StackCookie::kProtocolPtr);
    GetCookieJar().Remove(StackCookie::kProtocolSvr);
}

bool ProtocolImpl::IsValid() {
    return IsRunning();
}

int ProtocolImpl::GetState() {
    return state_.load();
}

std::string ProtocolImpl::GetName() {
    {
        std::lock_guard guard(nameLock_);
        if (!description_.empty())
            return description_;
    }
    std::string peer;
    GetPeerName(peer);
    std::lock_guard guard(nameLock_);
    if (description_.empty())
        description_ = peer;
    return description_;
}

void ProtocolImpl::SetName(const std::string& name) {
    {
        std::lock_guard guard(nameLock_);
        description_ = name;
    }
    NoteNameChange();
}

int ProtocolImpl::GetWriteBacklog(int32_t& bytes) {
    bytes = bytesInFlight_.load();
    return writesInFlight_.load() + (handedClose_->IsUnderWay() ? 1 : 0);
}

size_t ProtocolImpl::GetQueuedCount() {
    KQLock_Guard guard(writeLock_);
    return writeQueue_.size();
}

bool ProtocolImpl::WriteGatheredIO(const iovec*, size_t, size_t& taken) {
    taken = 0;
    errno = ENOTSUP;
    return false;
}

bool ProtocolImpl::IsZeroReadAllowed() {
    return true;
}

void ProtocolImpl::GetPeerName(std::string& text) {
    text = "Unknown";
}

bool ProtocolImpl::Close() {
    if (!IsValid())
        return false;
    const bool closed = CloseIT(true);
    if (closed)
        state_ = Closing;
    return closed;
}

bool ProtocolImpl::Start() {
    if (!IsValid())
        return false;
    io_.SetHandle(handle_.load());
    if (!MarkConnected())
        return false;
    if (PostAsynchRead()) {
        KQ_LOG(LogId::Information, "NET: Protocol " + GetName() + " Listening in AsynchReadMode");
        return true;
    }
    KQ_LOG(LogId::Information, "NET: Protocol " + GetName() + " Initial Asynch Read Post Failed");
    collect_ = false;
    return false;
}

bool ProtocolImpl::StartReading() {
    if (!IsValid())
        return false;
    io_.SetHandle(handle_.load());
    if (PostAsynchRead()) {
        KQ_LOG(LogId::Information, "NET: Protocol " + GetName() + " Listening in AsynchReadMode");
        return true;
    }
    KQ_LOG(LogId::Information, "NET: Protocol " + GetName() + " Initial Asynch Read Post Failed");
    return false;
}

bool ProtocolImpl::MarkConnected() {
    state_ = Connected;
    return OnConnect(transportId_);
}

bool ProtocolImpl::PostAsynchRead() {
    if (!IsValid()) {
        KQ_LOG(LogId::MessagingTrace,
               "NET: PostAsynchRead for Proto " + GetName() + " Doing NOTHING, IsValid=false");
        return false;
    }
    std::memset(readBuffer_.get(), 0, static_cast<size_t>(lastRead_));
    lastRead_ = 0;
    int32_t length = kReadSize;
    // The element above may take the bytes straight into a frame's own block (the rest of a large
    // frame), or want fewer of them; it is touched by no other thread while the read is pending.
    uint8_t* room = GetFront() ? GetFront()->ReceiveRoom(length) : nullptr;
    readIntoRoom_ = room != nullptr;
    auto* op = new AsynchOp(this, AsynchOp::Read);
    op->completionQueue = readQueue_;
    // A read still pending when this thread ends is never completed; nothing else holds it.
    op->lost = &AsynchOp::ReadLost;
    {
        std::lock_guard issuing(readIssueLock_);
        if (destroying_) {
            delete op;
            return false;
        }
        // Counted before it can complete: its completion runs on this thread, later.
        if (io_.ReadAsync(room ? room : readBuffer_.get(), length, op)) {
            ++readsInFlight_;
            return true;
        }
    }
    KQ_LOG(LogId::MessagingTrace, "NET: ReadAsync(ASYNCH) returned false for Protocol " + GetName());
    return false;
}

bool ProtocolImpl::DataBack(StreamPtr stream, bool) {
    return Queue(std::move(stream));
}

bool ProtocolImpl::DataBack(std::unique_ptr<NetworkStream> stream, bool) {
    if (!stream || !IsValid() || state_ != Connected)
        return false;
    StreamPtr copy;
    try {
        copy = StreamPtr(new NetworkStream(stream->GetBuffer(), stream->GetSize(), true, false));
    } catch (const KQException&) {
        return false; // a stream without bytes
    }
    return Queue(std::move(copy));
}

bool ProtocolImpl::Queue(StreamPtr message) {
    if (!message || !IsValid() || state_ != Connected)
        return false;
    // One hold of the write lock queues the message and issues what may go.
    KQLock_Guard guard(writeLock_);
    if (writeQueue_.size() > kMaxQueuedMessages) {
        guard.Release();
        KQ_LOG(LogId::MessagingTrace,
               "NET: WriteAsync TOO MANY WRITE ALREADY QUEUED Closing CONGESTED Connection for " + GetName());
        gracefulAllowed_ = false;
        Disconnected();
        return false;
    }
    writesAccepted_.store(writesAccepted_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    const bool small = message->GetSize() <= kGatherMessageBytes;
    if (!GatherLocked(message)) {
        writeQueue_.push_back(std::move(message));
        return FlushWriteQueueLocked(guard);
    }
    if (small && gathered_.size() < kGatherLimit && gatheredBytes_ < kGatherBytes &&
        writesInFlight_ < kMaxGatheredInFlight)
        return true;
    // Enough waits for a write of its own: this sender makes it rather than wait for the reactor.
    std::vector<StreamPtr> own;
    own.reserve(gathered_.size());
    const bool sent = SendGatheredLocked(own, &platform::ThreadTaskQueue::Current());
    guard.Release();
    for (StreamPtr& written : own)
        WriteCompleted(std::move(written), kWriteSucceeded);
    if (sent)
        return true;
    KQ_LOG(LogId::MessagingTrace,
           "NET: WriteAsync(ASYNCH) returned false. Closing Connection for " + GetName());
    Disconnected();
    return false;
}

// Messages sent close together wait for the reactor thread, which writes them in one go; a
// message after a pause goes at once, on the sender's thread, as do all while writes are
// pending or queued anyway.
bool ProtocolImpl::GatherLocked(StreamPtr& message) {
    if (!CanGatherWrites())
        return false;
    const uint64_t count = gatheredCount_.load(std::memory_order_relaxed) + 1;
    if (!flushScheduled_) {
        const int64_t now = platform::Reactor::NowNs();
        const bool recent = now - lastWriteNs_ < gatherWindowNs_.load(std::memory_order_relaxed);
        lastWriteNs_ = now;
        if (!recent || message->GetSize() > kGatherMessageBytes || !writeQueue_.empty() ||
            !issuedWrites_.empty() || writesInFlight_ >= kMaxGatheredInFlight)
            return false;
        flushScheduled_ = true;
        flushOwner_ = platform::ThreadTaskQueue::CurrentShared();
        ++writesInFlight_;
        platform::Reactor::Instance().Post([this, count] { FlushGathered(count); }, kGatherDelayNs);
    }
    if (gathered_.empty())
        gatherStartNs_.store(platform::Reactor::NowNs(), std::memory_order_relaxed);
    gatheredCount_.store(count, std::memory_order_relaxed);
    ++writesInFlight_;
    bytesInFlight_ += message->GetSize();
    gatheredBytes_ += message->GetSize();
    platform::ThreadTaskQueue* sender = &platform::ThreadTaskQueue::Current();
    if (gathered_.empty() || gathered_.back().sender != sender)
        gatheredSenders_.push_back(platform::ThreadTaskQueue::CurrentShared());
    gathered_.push_back(Gathered{std::move(message), sender});
    return true;
}

std::shared_ptr<platform::ThreadTaskQueue>
ProtocolImpl::OwnerOf(platform::ThreadTaskQueue* sender,
                      const std::vector<std::shared_ptr<platform::ThreadTaskQueue>>& owners) {
    for (const auto& owner : owners) {
        if (owner.get() == sender)
            return owner;
    }
    return nullptr;
}

class ProtocolImpl::NoticeTask {
public:
    NoticeTask(ProtocolImpl* owner, platform::ThreadTaskQueue* sender) : owner_(owner), sender_(sender) {
        ++owner_->writesInFlight_;
    }
    ~NoticeTask() {
        if (!ran_)
            owner_->DropDue(sender_);
        // Last: once nothing counts the collector may take the transport.
        --owner_->writesInFlight_;
    }
    NoticeTask(const NoticeTask&) = delete;
    NoticeTask& operator=(const NoticeTask&) = delete;

    void Run() {
        ran_ = true;
        owner_->NotifyDue(sender_);
    }

private:
    ProtocolImpl* owner_;
    platform::ThreadTaskQueue* sender_;
    bool ran_ = false;
};

void ProtocolImpl::FlushGathered(uint64_t seen) {
    // While senders are still adding, one of them sends the lot when it is full.
    const uint64_t count = gatheredCount_.load(std::memory_order_relaxed);
    if (count != seen &&
        platform::Reactor::NowNs() - gatherStartNs_.load(std::memory_order_relaxed) < kGatherMaxWaitNs) {
        platform::Reactor::Instance().Post([this, count] { FlushGathered(count); }, kGatherRetryNs);
        return;
    }
    std::shared_ptr<platform::ThreadTaskQueue> first;
    std::shared_ptr<platform::ThreadTaskQueue> owner;
    bool sent = true;
    {
        KQLock_Guard guard(writeLock_);
        flushScheduled_ = false;
        owner = std::move(flushOwner_);
        if (!gatheredSenders_.empty())
            first = gatheredSenders_.front();
        std::vector<StreamPtr> own;
        sent = SendGatheredLocked(own, nullptr);
    }
    // The failure is told on a sender's thread, as a write failing there would be.
    if (!sent && first) {
        ++writesInFlight_;
        const bool queued = first->Queue([this] {
            KQ_LOG(LogId::MessagingTrace,
                   "NET: WriteAsync(ASYNCH) returned false. Closing Connection for " + GetName());
            Disconnected();
            --writesInFlight_;
        });
        if (!queued)
            --writesInFlight_;
    }
    // The flush counts until the sender that began it hears of its end, as of a completion: let
    // go on this thread, the last count of a sender's writes fell without waking the sender, which
    // slept on waiting for them to drain. A notice for it takes the count over, or drops it with a
    // queue that refuses it.
    auto end = std::make_shared<NoticeTask>(this, owner.get());
    // Last: the notice keeps this object from the collector now. The task is the notice's only
    // holder: a copy kept here would keep its count after the sender ran it and woke.
    --writesInFlight_;
    owner->Queue([end = std::move(end)] { end->Run(); });
}

bool ProtocolImpl::SendGatheredLocked(std::vector<StreamPtr>& own, platform::ThreadTaskQueue* caller) {
    if (gathered_.empty() || state_ != Connected)
        return true;
    std::vector<Gathered>& batch = gatheredBatch_;
    batch.swap(gathered_);
    std::vector<std::shared_ptr<platform::ThreadTaskQueue>> owners;
    owners.swap(gatheredSenders_);
    gatheredBytes_ = 0;
    // The waiting list keeps its room for the next messages; nothing joins it under this lock.
    const auto recycle = [this, &batch] {
        batch.clear();
        batch.swap(gathered_);
    };
    // Behind messages queued at the flight limit they queue too, or they would overtake them.
    if (!writeQueue_.empty()) {
        for (Gathered& waiting : batch)
            QueueGatheredLocked(std::move(waiting.message));
        recycle();
        return true;
    }
    size_t next = 0;
    size_t partial = 0; // bytes of batch[next] the socket took
    bool sent = true;
    iovec parts[kGatherLimit];
    while (next < batch.size()) {
        const size_t count = std::min(batch.size() - next, kGatherLimit);
        for (size_t i = 0; i < count; ++i) {
            const StreamPtr& message = batch[next + i].message;
            parts[i] =
                iovec{const_cast<uint8_t*>(message->GetBuffer()), static_cast<size_t>(message->GetSize())};
        }
        size_t taken = 0;
        if (!WriteGatheredIO(parts, count, taken)) {
            sent = false;
            break;
        }
        size_t i = 0;
        while (i < count && taken >= parts[i].iov_len)
            taken -= parts[i++].iov_len;
        next += i;
        if (i < count) {
            partial = taken;
            break;
        }
    }
    lastWriteNs_ = platform::Reactor::NowNs();
    std::vector<Gathered>& done = gatheredDone_;
    done.assign(std::make_move_iterator(batch.begin()),
                std::make_move_iterator(batch.begin() + static_cast<ptrdiff_t>(next)));

    // What the socket did not take at once goes on as ordinary writes, in order; each completes
    // on its own sender's thread.
    for (; sent && next < batch.size(); ++next) {
        Gathered& rest = batch[next];
        const size_t before = std::exchange(partial, 0);
        if (before == 0 && (!writeQueue_.empty() || writesInFlight_ > kMaxWritesInFlight)) {
            QueueGatheredLocked(std::move(rest.message));
            continue;
        }
        // It counts as an ordinary write from here on, unless it goes at once.
        const int32_t size = rest.message->GetSize();
        --writesInFlight_;
        bytesInFlight_ -= size;
        bool completed = false;
        if (!IssueWriteLocked(rest.message, OwnerOf(rest.sender, owners), before, completed)) {
            sent = false;
            ++next;
            break;
        }
        if (completed) {
            ++writesInFlight_;
            bytesInFlight_ += size;
            done.push_back(std::move(rest));
        }
    }
    // After a failure what is left is reported as unsent when the transport is destroyed.
    for (; next < batch.size(); ++next)
        QueueGatheredLocked(std::move(batch[next].message));
    if (!sent)
        state_ = Closing;
    NotifyGatheredLocked(done, own, caller);
    done.clear();
    recycle();
    return sent;
}

void ProtocolImpl::QueueGatheredLocked(StreamPtr message) {
    bytesInFlight_ -= message->GetSize();
    --writesInFlight_;
    writeQueue_.push_back(std::move(message));
}

// The senders hear of their written messages on their own threads, each in the order written:
// the caller's at once, through own, after what it was due to hear of already; another sender's
// with one task for all it is due.
void ProtocolImpl::NotifyGatheredLocked(std::vector<Gathered>& done, std::vector<StreamPtr>& own,
                                        platform::ThreadTaskQueue* caller) {
    if (caller)
        TakeDueLocked(caller, own);
    size_t from = 0;
    while (from < done.size()) {
        platform::ThreadTaskQueue* sender = done[from].sender;
        size_t to = from + 1;
        while (to < done.size() && done[to].sender == sender)
            ++to;
        if (sender == caller) {
            int32_t bytes = 0;
            for (size_t i = from; i < to; ++i) {
                bytes += done[i].message->GetSize();
                own.push_back(std::move(done[i].message));
            }
            bytesInFlight_ -= bytes;
            writesInFlight_ -= static_cast<int32_t>(to - from);
            from = to;
            continue;
        }
        auto due = FindDueLocked(sender);
        // A sender with notices due has its task queued already.
        const bool queue = due == noticesDue_.end();
        if (queue)
            due = noticesDue_.insert(noticesDue_.end(), NoticesDue{sender, {}});
        for (size_t i = from; i < to; ++i)
            due->messages.push_back(std::move(done[i].message));
        from = to;
        // Refused when its thread has ended: the task, dropped, drops what was due.
        if (queue) {
            auto task = std::make_shared<NoticeTask>(this, sender);
            sender->Queue([task = std::move(task)] { task->Run(); });
        }
    }
}

void ProtocolImpl::DropDue(platform::ThreadTaskQueue* sender) {
    std::vector<StreamPtr> dropped;
    KQLock_Guard guard(writeLock_);
    TakeDueLocked(sender, dropped);
}

std::vector<ProtocolImpl::NoticesDue>::iterator
ProtocolImpl::FindDueLocked(platform::ThreadTaskQueue* sender) {
    return std::find_if(noticesDue_.begin(), noticesDue_.end(),
                        [sender](const NoticesDue& waiting) { return waiting.sender == sender; });
}

void ProtocolImpl::TakeDueLocked(platform::ThreadTaskQueue* sender, std::vector<StreamPtr>& own) {
    auto due = FindDueLocked(sender);
    if (due == noticesDue_.end())
        return;
    for (StreamPtr& message : due->messages) {
        bytesInFlight_ -= message->GetSize();
        --writesInFlight_;
        own.push_back(std::move(message));
    }
    noticesDue_.erase(due);
}

void ProtocolImpl::NotifyDue(platform::ThreadTaskQueue* sender) {
    std::vector<StreamPtr> written;
    {
        KQLock_Guard guard(writeLock_);
        auto due = FindDueLocked(sender);
        if (due != noticesDue_.end()) {
            written = std::move(due->messages);
            noticesDue_.erase(due);
        }
    }
    // Each message counts until its own notice; the task's own count keeps this object meanwhile.
    bool told = false;
    for (StreamPtr& message : written) {
        const int32_t size = message->GetSize();
        if (state_ != Destroyed) {
            WriteCompleted(std::move(message), kWriteSucceeded);
            told = true;
        }
        message = StreamPtr();
        bytesInFlight_ -= size;
        --writesInFlight_;
    }
    // As a completion does, it lets what waited at the flight limit go, once these no longer count:
    // flushed while they did, the last ones to complete left the queue waiting for nobody.
    if (told)
        FlushWriteQueue();
}

bool ProtocolImpl::IssueWriteLocked(const StreamPtr& message,
                                    std::shared_ptr<platform::ThreadTaskQueue> sender, size_t sentBefore,
                                    bool& completed) {
    int32_t length = message->GetSize();
    auto* op = new AsynchOp(this, AsynchOp::Write, message);
    op->queueImmediate = false;
    op->completionQueue = std::move(sender);
    op->sentBefore = sentBefore;
    if (!io_.WriteAsync(message->GetBuffer(), length, op))
        return false;
    completed = op->finishedAtOnce;
    if (completed) {
        delete op;
        return true;
    }
    // Its completion runs on its sender's thread, in a later alertable wait: the op is still ours.
    op->issued = ++nextWrite_;
    issuedWrites_.emplace(op->issued, op);
    ++writesInFlight_;
    bytesInFlight_ += length;
    return true;
}

bool ProtocolImpl::FlushWriteQueue() {
    KQLock_Guard guard(writeLock_);
    return FlushWriteQueueLocked(guard);
}

// Each message is taken off the queue and issued under the write lock, so that two threads
// flushing at once cannot swap messages on the wire. Issuing never waits and calls nothing back.
bool ProtocolImpl::FlushWriteQueueLocked(KQLock_Guard<KQLocal_Lock>& guard) {
    if (state_ != Connected)
        return false;
    const size_t queued = writeQueue_.size();
    bool failed = false;
    // Writes the socket took at once complete here, without a routine queued for later, after
    // what this thread was due to hear of from gathered writes.
    std::vector<StreamPtr> written;
    if (!noticesDue_.empty())
        TakeDueLocked(&platform::ThreadTaskQueue::Current(), written);
    while (!writeQueue_.empty() && writesInFlight_ < kMaxWritesInFlight) {
        StreamPtr message = std::move(writeQueue_.front());
        writeQueue_.pop_front();
        bool completed = false;
        if (!IssueWriteLocked(message, nullptr, 0, completed)) {
            failed = true;
            break;
        }
        if (completed)
            written.push_back(std::move(message));
    }
    const bool cleared = queued > 1 && writeQueue_.empty();
    guard.Release();

    for (StreamPtr& message : written)
        WriteCompleted(std::move(message), kWriteSucceeded);

    if (queued == 2)
        KQ_LOG(LogId::MessagingTrace, "NET: Connection  " + GetName() + " is CONGESTED");
    if (failed) {
        KQ_LOG(LogId::MessagingTrace,
               "NET: WriteAsync(ASYNCH) returned false. Closing Connection for " + GetName());
        Disconnected();
        return false;
    }
    if (cleared)
        KQ_LOG(LogId::MessagingTrace, "NET: Connection " + GetName() + " CONGESTION CLEARED");
    return true;
}

void ProtocolImpl::Disconnected() {
    // Destroyed stays: read as Closing, a later Destroy would run again, with a second collector.
    int state = state_.load();
    do {
        if (destroying_ || state == Destroyed)
            return;
    } while (!state_.compare_exchange_weak(state, Closing));
    OnDisconnect();
}

void ProtocolImpl::IOFinished(AsynchOp* finished) {
    std::unique_ptr<AsynchOp> op(finished);
    try {
        const bool write = op->GetKind() == AsynchOp::Write;
        std::atomic<int32_t>& inFlight = write ? writesInFlight_ : readsInFlight_;
        bool reported = false;
        if (write) {
            KQLock_Guard guard(writeLock_);
            issuedWrites_.erase(op->issued);
            reported = op->reportedLost;
            // Settled by a graceful close that finishes after Destroy: the report of what never
            // left, when that close ends, tells it with the rest.
            if (!reported && destroying_ && !op->WasTaken())
                reported = handedClose_->KeepLost(op->GetMessage());
        }
        // A read ends while Destroy closes the socket, which may take a while for a graceful
        // close: what it brought is dropped with the rest of the peer's input.
        if (state_ == Destroyed || reported || (!write && destroying_)) {
            // Only the bookkeeping, and the count last: once both counts are 0 the garbage
            // collector may delete this object.
            const int32_t size = write ? op->GetMessage()->GetSize() : 0;
            op.reset();
            bytesInFlight_ -= size;
            --inFlight;
            return;
        }
        --inFlight;
        if (write)
            WriteFinished(std::move(op));
        else
            HandleCompletedRead(*op);
    } catch (...) {
        KQ_LOG(LogId::ErrorDetail, "NET: Protocol::IOFinished threw an exception. Rethrowing...");
        throw;
    }
}

void ProtocolImpl::WriteFinished(std::unique_ptr<AsynchOp> op) {
    const int32_t size = op->GetMessage()->GetSize();
    bytesInFlight_ -= size;
    int code = kWriteSucceeded;
    if (op->GetErrorCode() != 0 || op->GetBytesTransferred() == 0) {
        code = kWriteFailed;
    } else if (op->GetBytesTransferred() != static_cast<uint32_t>(size)) {
        KQ_LOG(LogId::MessagingTrace, "***********NET: Protocol::IOFinished(" + GetName() +
                                          ") PARTIAL WRITE COMPLETED REQ=" + Decimal(size) +
                                          " XFER=" + Decimal(op->GetBytesTransferred()) + "***************");
    }
    StreamPtr message = op->GetMessage();
    op.reset();
    WriteCompleted(std::move(message), code);
    FlushWriteQueue();
}

void ProtocolImpl::HandleCompletedRead(const AsynchOp& op) {
    if (op.GetErrorCode() != 0) {
        if (state_ == Destroyed) {
            KQ_LOG(LogId::MessagingTrace, "NET:## HandleCompletedRead Read  Returned for Proto " + GetName() +
                                              ", Destroy Must Have Been Called");
            return;
        }
        KQ_LOG(LogId::MessagingTrace, "NET:## HandleCompletedRead Read  Returned Error for Proto " +
                                          GetName() + ", code = " + Decimal(op.GetErrorCode()));
        Disconnected();
        return;
    }
    const auto received = static_cast<int32_t>(op.GetBytesTransferred());
    if (received > 0) {
        if (!readIntoRoom_)
            lastRead_ = received;
        if (state_ == Destroyed)
            return;
        const bool taken =
            readIntoRoom_
                ? GetFront()->ReceivedIntoRoom(received, true)
                : DataForward(std::make_unique<LentNetworkStream>(readBuffer_.get(), received), true);
        if (!taken) {
            KQ_LOG(LogId::MessagingTrace, "NET:## Closing Connection for Proto " + GetName() +
                                              " DataForward returned false for buffer size " +
                                              Decimal(received));
            Disconnected();
            return;
        }
        if (!PostAsynchRead())
            Disconnected();
        return;
    }
    if (IsZeroReadAllowed())
        return;
    KQ_LOG(LogId::MessagingTrace, "NET:## GraceFull Disconnect Detected from remote host " + GetName());
    Disconnected();
}

bool ProtocolImpl::ReadBlocking(void* buffer, int32_t& length) {
    if (!IsValid())
        return false;
    if (!io_.ReadAsync(buffer, length, nullptr))
        return false;
    return length != 0 || IsZeroReadAllowed();
}

bool ProtocolImpl::Destroy(int graceful) {
    KQLock_Guard guard(destroyLock_);
    if (state_ == Destroyed)
        return true;
    if (IsValid())
        KQ_LOG(LogId::Information, "NET:## Destroy Called on Protocol for Remote Session to " + GetName());
    Shutdown();
    {
        std::lock_guard issuing(readIssueLock_);
        destroying_ = true;
    }
    if (graceful && !gracefulAllowed_) {
        KQ_LOG(LogId::Information,
               "NET:## Overriding Graceful Close Flag to False for Session to " + GetName());
        graceful = false;
    }
    // Writers use the socket only under the write lock while connected, the reactor thread's
    // gathered flush among them: once they are stopped, none still holds the number the close
    // frees for the next socket, where its write would be queued behind a watch the close drops.
    // A graceful close first hands everything still waiting to the socket, which sends it before
    // it closes.
    std::vector<StreamPtr> written;
    {
        KQLock_Guard writes(writeLock_);
        if (graceful && state_ == Connected)
            IssueAllLocked(written);
        state_ = Closing;
    }
    // Closing the socket settles every request the reactor held, so each issued write is known
    // to have been taken by the socket or not. A graceful close handed over may finish later, on
    // another thread: only its end knows.
    CloseIT(graceful != 0);
    std::vector<StreamPtr> unsent;
    {
        KQLock_Guard writes(writeLock_);
        if (!handedClose_->WasHanded())
            unsent = TakeUnsentLocked();
    }
    WithdrawCookies();
    SetRunning(false);
    state_ = Destroyed;
    if (collect_)
        ScheduleCollector();
    // Last, once destroyed: an element above may destroy the stack again as it hears of them.
    for (StreamPtr& message : written)
        WriteCompleted(std::move(message), kWriteSucceeded);
    ReportUnsent(std::move(unsent));
    // After these notices: the close's end, when it comes later, reports what never left.
    if (handedClose_->Destroyed())
        ReportUnsent(TakeUnsentAfterClose());
    return true;
}

std::function<void()> ProtocolImpl::HandOverClose() {
    handedClose_->Begin();
    return [this, close = handedClose_] {
        if (close->Ended())
            ReportUnsent(TakeUnsentAfterClose(), true);
        // Last: the collector may take the transport from here on; the close keeps its own lock.
        close->Finished();
    };
}

std::vector<StreamPtr> ProtocolImpl::TakeUnsentAfterClose() {
    KQLock_Guard writes(writeLock_);
    std::vector<StreamPtr> unsent = handedClose_->TakeLost();
    std::vector<StreamPtr> rest = TakeUnsentLocked();
    unsent.insert(unsent.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return unsent;
}

void ProtocolImpl::IssueAllLocked(std::vector<StreamPtr>& written) {
    if (!SendGatheredLocked(written, &platform::ThreadTaskQueue::Current()))
        return;
    while (!writeQueue_.empty()) {
        bool completed = false;
        if (!IssueWriteLocked(writeQueue_.front(), nullptr, 0, completed))
            return;
        if (completed)
            written.push_back(std::move(writeQueue_.front()));
        writeQueue_.pop_front();
    }
}

std::vector<StreamPtr> ProtocolImpl::TakeUnsentLocked() {
    std::vector<StreamPtr> unsent;
    for (auto& [issued, op] : issuedWrites_) {
        if (op->WasTaken() || op->reportedLost)
            continue;
        op->reportedLost = true;
        unsent.push_back(op->GetMessage());
    }
    for (StreamPtr& message : writeQueue_)
        unsent.push_back(std::move(message));
    writeQueue_.clear();
    for (Gathered& waiting : gathered_) {
        bytesInFlight_ -= waiting.message->GetSize();
        --writesInFlight_;
        unsent.push_back(std::move(waiting.message));
    }
    gathered_.clear();
    gatheredSenders_.clear();
    gatheredBytes_ = 0;
    return unsent;
}

void ProtocolImpl::ReportUnsent(std::vector<StreamPtr> unsent, bool late) {
    if (unsent.empty())
        return;
    KQ_LOG(LogId::MessagingTrace, "NET: Protocol " + GetName() + " closed with " +
                                      Decimal(static_cast<int64_t>(unsent.size())) +
                                      " messages unsent; reporting them as failed");
    auto report = [this, &unsent] {
        for (StreamPtr& message : unsent)
            WriteCompleted(std::move(message), kWriteFailed);
    };
    // Late, the endpoint above may have gone since.
    if (late && endpoint_)
        endpoint_->ReportIfPresent(report);
    else
        report();
}

void ProtocolImpl::ScheduleCollector() {
    auto* collector =
        new GarbageCollector(this, &ProtocolImpl::CommitSuicide, kGarbageCollectorName, false, true);
    if (!TimerThread::Instance()->Schedule(collector, kCollectDelaySeconds, 0,
                                           TimerThreadInterface::kTimerThreadOwner))
        delete collector;
}

void ProtocolImpl::CommitSuicide() {
    // A graceful close still under way reports through this transport when it ends.
    if (handedClose_->IsUnderWay()) {
        ScheduleCollector();
        return;
    }
    try {
        const int32_t reads = readsInFlight_.load();
        const int32_t writes = writesInFlight_.load();
        if (reads == 0 && writes == 0) {
            delete this;
            return;
        }
        KQ_LOG(LogId::Information, "NET: Comitt Suicide LEAKING OBJECT DUE TO OUTSTANDING IO's for conn(" +
                                       Decimal(transportId_.LowWord()) + ")reads=" + Decimal(reads) +
                                       "writes=" + Decimal(writes));
    } catch (...) {
        KQ_LOG(LogId::Information,
               "NET: ######Protocol " + GetName() + " Comitt Suicide Threw an Exception Exiting");
        throw;
    }
}

} // namespace TheTovrik
