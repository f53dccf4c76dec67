#pragma once

#include "net/ProtocolImpl.h"
#include "../common/BoundedWait.h"
#include "net/StackCookies.h"
#include "net/StackElement.h"
#include "platform/Clock.h"
#include "platform/ThreadTaskQueue.h"
#include "platform/WaitableEvent.h"
#include "util/ThreadMap.h"
#include "util/Timer.h"
#include "util/TimerThread.h"

#include "../util/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace TheTovrik::testing {

// Runs the calling thread's completions until done() holds. At the limit the test fails saying
// what it waited for and the pump ends; the result is whether done() held.
template <class Done> bool PumpUntil(Done done, const char* what = "the transport's completions") {
    std::atomic<bool> expired{false};
    const std::shared_ptr<platform::ThreadTaskQueue> self = platform::ThreadTaskQueue::CurrentShared();
    WatchedWait(
        what,
        [&] {
            while (!done() && !expired)
                platform::SleepEx(-1, true);
            return true;
        },
        [&] {
            expired = true;
            self->Queue([] {});
        });
    return done();
}

// The top of a test stack: records every notice that reaches it.
class RecordingElement final : public StackElement {
public:
    explicit RecordingElement(std::function<void()> onDelete = {})
        : StackElement(std::make_unique<StackCookieJar>()), onDelete_(std::move(onDelete)) {}
    ~RecordingElement() override {
        if (onDelete_)
            onDelete_();
    }

    bool DataForward(std::unique_ptr<NetworkStream> stream, bool synch) override {
        const int32_t from = stream->Tell();
        received.append(reinterpret_cast<const char*>(stream->GetBuffer()) + from,
                        static_cast<size_t>(stream->GetSize() - from));
        synchFlags.push_back(synch);
        ++blocks;
        if (onData)
            onData();
        if (throwOnData)
            throw 42;
        return acceptData;
    }
    bool OnConnect(ConnectionId id) override {
        SetConnectionId(id);
        connects.push_back(id);
        return acceptConnect;
    }
    bool OnDisconnect() override {
        ++disconnects;
        return true;
    }
    // Senders on several threads may hear of their writes at once.
    void WriteCompleted(StreamPtr stream, int code) override {
        {
            std::lock_guard guard(completionLock_);
            completed.push_back(stream);
            codes.push_back(code);
            completedOn.push_back(std::this_thread::get_id());
        }
        if (onCompleted)
            onCompleted();
    }
    std::vector<int> Codes() {
        std::lock_guard guard(completionLock_);
        return codes;
    }
    size_t CompletionsOn(std::thread::id thread) {
        std::lock_guard guard(completionLock_);
        return static_cast<size_t>(std::count(completedOn.begin(), completedOn.end(), thread));
    }

    // With roomSize set, each read goes into this element's room of that size; readLimit lowers
    // the length of the reads into the transport's buffer.
    uint8_t* ReceiveRoom(int32_t& length) override {
        if (roomSize == 0) {
            if (readLimit != 0)
                length = readLimit;
            return nullptr;
        }
        room.assign(static_cast<size_t>(roomSize), 0);
        length = roomSize;
        return room.data();
    }
    bool ReceivedIntoRoom(int32_t n, bool synch) override {
        received.append(reinterpret_cast<const char*>(room.data()), static_cast<size_t>(n));
        synchFlags.push_back(synch);
        ++roomFills;
        return acceptData;
    }

    void* Cookie(const char* name) {
        void* value = nullptr;
        return GetCookieJar().Get(name, value) ? value : reinterpret_cast<void*>(-1);
    }

    // Runs as each block is heard, after it is recorded.
    std::function<void()> onData;
    // Runs as each write is heard of, after it is recorded; set only while no write is under way.
    std::function<void()> onCompleted;
    bool acceptData = true;
    bool acceptConnect = true;
    bool throwOnData = false;
    std::string received;
    std::vector<bool> synchFlags;
    int blocks = 0;
    int32_t roomSize = 0;
    int32_t readLimit = 0;
    std::vector<uint8_t> room;
    int roomFills = 0;
    std::vector<ConnectionId> connects;
    int disconnects = 0;
    std::vector<StreamPtr> completed;
    std::vector<int> codes;
    std::vector<std::thread::id> completedOn;

private:
    std::mutex completionLock_;
    std::function<void()> onDelete_;
};

// A transport without a socket: its reads and writes are recorded, and the test completes them,
// as the thread's alertable wait would.
class FakeTransport final : public ProtocolImpl {
public:
    static constexpr int kFakeHandle = 1 << 20;

    struct Pending {
        AsynchOpBase* op;
        void* buffer;
        int32_t length;
    };

    explicit FakeTransport(std::unique_ptr<StackElement> upper, ProtocolServer* listener = nullptr)
        : ProtocolImpl(std::move(upper), 30000, listener) {
        SetHandle(kFakeHandle);
    }

    bool ReadIO(void* buffer, int32_t length, size_t& transferred, platform::Overlapped*,
                AsynchOpBase* op) override {
        if (failReads) {
            errno = EIO;
            return false;
        }
        if (!op) {
            std::memcpy(buffer, blockingData.data(), blockingData.size());
            transferred = blockingData.size();
            return true;
        }
        if (onRead)
            std::exchange(onRead, nullptr)();
        if (closed)
            ++readsAfterClose;
        reads.push_back({op, buffer, length});
        return true;
    }
    bool WriteIO(const void* buffer, int32_t length, size_t& transferred, platform::Overlapped*,
                 AsynchOpBase* op) override {
        if (failWrites) {
            errno = EIO;
            return false;
        }
        if (!op) {
            transferred =
                blockingTransfer < 0 ? static_cast<size_t>(length) : static_cast<size_t>(blockingTransfer);
            return true;
        }
        writes.push_back({op, const_cast<void*>(buffer), length});
        return true;
    }
    bool CloseIT(bool graceful) override {
        MarkInvalid();
        SetState(Closing);
        closes.push_back(graceful);
        if (graceful && handing != Handing::kNone) {
            endClose = HandOverClose();
            if (handing == Handing::kEndsAtOnce)
                EndClose();
        }
        {
            std::lock_guard guard(closeLock);
            closed = true;
        }
        closeChanged.notify_all();
        return true;
    }

    // Completes the oldest pending read with the bytes (or an error).
    void CompleteRead(const std::string& bytes, int error = 0) {
        Pending read = reads.front();
        reads.erase(reads.begin());
        std::memcpy(read.buffer, bytes.data(), bytes.size());
        AsynchOpBase::CompletionRoutine(error, bytes.size(), read.op);
    }
    // Completes the oldest pending write; transferred < 0: the whole message.
    void CompleteWrite(int error = 0, int64_t transferred = -1) {
        Pending write = writes.front();
        writes.erase(writes.begin());
        AsynchOpBase::CompletionRoutine(
            error, transferred < 0 ? static_cast<size_t>(write.length) : static_cast<size_t>(transferred),
            write.op);
    }
    // What closing the socket does to the I/O still pending.
    // The socket took the oldest pending write whole; its completion is still to run, as when
    // the reactor finished it and queued the routine.
    void SettleWrite() {
        Pending write = writes.front();
        writes.erase(writes.begin());
        write.op->complete = true;
        write.op->error = 0;
        write.op->transferred = static_cast<size_t>(write.length);
        settled.push_back(write);
    }
    // Runs the completions of the settled writes.
    void CompleteSettled() {
        for (const Pending& write : settled)
            AsynchOpBase::CompletionRoutine(0, static_cast<size_t>(write.length), write.op);
        settled.clear();
    }
    void CancelAll() {
        while (!reads.empty())
            CompleteRead("", ECANCELED);
        while (!writes.empty())
            CompleteWrite(ECANCELED, 0);
    }
    std::string WrittenBytes(size_t index) const {
        return std::string(static_cast<const char*>(writes[index].buffer),
                           static_cast<size_t>(writes[index].length));
    }

    // Ends a graceful close handed over, as the thread finishing it does once the socket closed.
    void EndClose() { std::exchange(endClose, nullptr)(); }

    // Runs once, as the next read is issued, before it is recorded.
    std::function<void()> onRead;
    // A graceful close is handed over, as a socket's is, and ends in CloseIT itself (nothing was
    // left to wait for) or when the test calls EndClose.
    enum class Handing { kNone, kEndsAtOnce, kEndsLater };
    Handing handing = Handing::kNone;
    std::function<void()> endClose;
    // The socket was closed; the reads issued after that, which a real socket's number, free
    // again, would give to whichever socket takes it next.
    std::atomic<bool> closed{false};
    std::atomic<int> readsAfterClose{0};
    std::mutex closeLock;
    std::condition_variable closeChanged;
    bool failReads = false;
    bool failWrites = false;
    int64_t blockingTransfer = -1;
    std::string blockingData;
    std::vector<Pending> reads;
    std::vector<Pending> writes;
    std::vector<Pending> settled;
    std::vector<bool> closes;
};

// A message of the given bytes, as the elements above hand it down.
inline std::string BytesText(NetworkStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer()),
                       static_cast<size_t>(stream.GetSize()));
}

inline StreamPtr MakeMessage(const std::string& bytes) {
    return StreamPtr(
        new NetworkStream(const_cast<char*>(bytes.data()), static_cast<int32_t>(bytes.size()), true, false));
}

// Owns the test's stacks: whatever a test leaves is destroyed, its I/O drained and the stack
// collected by the garbage collector, on a clock the fixture moves.
class StackFixture : public ::testing::Test {
protected:
    struct Stack {
        ProtocolImpl* transport = nullptr;
        RecordingElement* top = nullptr;
        std::atomic<bool> deleted{false};
        // False for a transport whose garbage collector is off: the test deletes it.
        bool collected = true;
    };

    using Maker = std::function<ProtocolImpl*(std::unique_ptr<StackElement> top)>;

    Stack& Build(const Maker& make) {
        Stack& stack = stacks_.emplace_back();
        auto top = std::make_unique<RecordingElement>([&stack] { stack.deleted = true; });
        stack.top = top.get();
        stack.transport = make(std::move(top));
        return stack;
    }

    // Finishes the I/O a destroyed transport still has outstanding.
    virtual void Drain(ProtocolImpl& transport) = 0;

    // Moves the clock past the collection delay and returns once every timer due by then has
    // fired and finished. The timer thread turns the next due time into a deadline in two reads
    // of the clock, so the clock moves only once it is known to wait with the probe's deadline;
    // and it moves in one jump, as a firing watched while the clock moves looks like a hang to
    // the timer thread's watchdog.
    void FireCollectors() {
        {
            CollectorProbe probe;
            ASSERT_TRUE(TimerThread::Instance()->Schedule(&probe, ProtocolImpl::kCollectDelaySeconds, 1,
                                                          TimerThreadInterface::kTimerThreadOwner));
            // The first task runs at the latest before the wait that holds the probe's deadline,
            // the second inside it.
            RoundTripToTimerThread();
            RoundTripToTimerThread();
            clock_.Advance(ProtocolImpl::kCollectDelaySeconds * 1000 + 1);
            WaitForEvent(probe.fired, "probe.fired");
        }
        // Runs once the timer thread has told its watchdog that the firing ended.
        RoundTripToTimerThread();
    }

    // Destroys, drains, and lets the garbage collector fire.
    void Collect(Stack& stack) {
        stack.transport->Destroy(false);
        Drain(*stack.transport);
        FireCollectors();
        EXPECT_TRUE(stack.deleted);
    }

    void TearDown() override {
        for (Stack& stack : stacks_) {
            if (!stack.deleted) {
                stack.transport->Destroy(false);
                Drain(*stack.transport);
            }
        }
        FireCollectors();
        for (Stack& stack : stacks_) {
            EXPECT_EQ(stack.deleted.load(), stack.collected);
            if (!stack.deleted)
                delete stack.transport;
        }
    }

    // One clock for every fixture, never destroyed: the timer thread may still be reading it as a
    // fixture ends. Each fixture starts it over.
    static platform::ManualClock& SharedClock() {
        static auto* clock = new platform::ManualClock();
        return *clock;
    }
    platform::ManualClock& clock_ = []() -> platform::ManualClock& {
        SharedClock().Set(1000);
        return SharedClock();
    }();
    platform::ScopedClock installed_{clock_};
    RecordingLogSink log_;
    std::list<Stack> stacks_;

private:
    static void RoundTripToTimerThread() {
        platform::WaitableEvent ran(true, false);
        ASSERT_TRUE(
            ThreadMap::Instance().QueueTask(TimerThread::Instance()->GetThreadId(), [&ran] { ran.Set(); }));
        WaitForEvent(ran, "ran");
    }

    class CollectorProbe final : public Timer {
    public:
        CollectorProbe() : Timer(false, false) {}
        ~CollectorProbe() override { Disarm(); }
        void Timeout() override { fired.Set(); }
        std::string GetName() const override { return "Collector probe"; }
        platform::WaitableEvent fired{true, false};
    };
};

} // namespace TheTovrik::testing
