/*
 * Drives ProtocolImpl without a socket: the fake transport lists the reads and writes issued to
 * it, and each test completes them by hand with the bytes or error it chooses. A recording element
 * above notes the connects, data, write results and disconnects it is told of. A typical case
 * starts a stack, sends with DataBack or receives with CompleteRead, and then checks both sides
 * and the log. Several end in Destroy, after which a collector deletes the stack if no read or
 * write is still outstanding.
 */
#include "net/ProtocolImpl.h"

#include "TransportTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TheTovrik {
namespace {

using testing::FakeTransport;
using testing::MakeMessage;
using testing::RecordingElement;

class ProtocolImplTest : public testing::StackFixture {
protected:
    // The cast holds because Make gives each stack of this fixture a FakeTransport.
    void Drain(ProtocolImpl& transport) override { static_cast<FakeTransport&>(transport).CancelAll(); }

    // Without a listener the stack stands for an outgoing connection; with one, for a connection
    // that listener accepted.
    Stack& Make(ProtocolServer* listener = nullptr) {
        return Build([listener](std::unique_ptr<StackElement> top) {
            return new FakeTransport(std::move(top), listener);
        });
    }
    static FakeTransport& Fake(Stack& stack) { return static_cast<FakeTransport&>(*stack.transport); }

    // A started transport with its first read armed.
    Stack& Started() {
        Stack& stack = Make();
        // ASSERT_TRUE returns without a value, so it cannot be used in a function that returns a
        // reference.
        EXPECT_TRUE(stack.transport->Start());
        return stack;
    }
};

TEST_F(ProtocolImplTest, StartTellsTheStackItsIdAndArmsOneRead) {
    Stack& stack = Make();
    FakeTransport& t = Fake(stack);
    EXPECT_EQ(t.GetState(), Created);
    // A transport counts as valid before it is started; validity ends with Destroy, not with the
    // state Created.
    EXPECT_TRUE(t.IsValid());
    ASSERT_TRUE(t.Start());
    EXPECT_EQ(t.GetState(), Connected);
    EXPECT_EQ(stack.top->connects, std::vector<ConnectionId>{t.GetTransportId()});
    EXPECT_EQ(stack.top->GetConnectionId(), t.GetTransportId());
    EXPECT_EQ(t.GetConnectionId(), t.GetTransportId());
    ASSERT_EQ(t.reads.size(), 1u);
    EXPECT_EQ(t.reads[0].length, ProtocolImpl::kReadSize);
    EXPECT_EQ(t.GetReadsInFlight(), 1);
    EXPECT_TRUE(log_.Contains("NET: Protocol Unknown Listening in AsynchReadMode"));
}

TEST_F(ProtocolImplTest, TransportsTakeConsecutiveConnectionIds) {
    FakeTransport& a = Fake(Make());
    FakeTransport& b = Fake(Make());
    FakeTransport& c = Fake(Make());
    EXPECT_NE(a.GetTransportId().Value(), 0u);
    // Other tests in the process may have taken ids already, so only the distance between
    // neighbours is checked.
    EXPECT_EQ(b.GetTransportId().Value(), a.GetTransportId().Value() + 1);
    EXPECT_EQ(c.GetTransportId().Value(), b.GetTransportId().Value() + 1);
}

TEST_F(ProtocolImplTest, TheTransportAndItsListenerArePublishedUntilDestroy) {
    // An arbitrary address that is compared but not dereferenced here, so no real server is
    // needed.
    auto* listener = reinterpret_cast<ProtocolServer*>(uintptr_t{0x5000});
    Stack& accepted = Make(listener);
    Stack& outgoing = Make();
    EXPECT_EQ(accepted.top->Cookie(StackCookie::kProtocolPtr),
              static_cast<ProtocolImpl*>(accepted.transport));
    EXPECT_EQ(accepted.top->Cookie(StackCookie::kProtocolSvr), listener);
    EXPECT_EQ(outgoing.top->Cookie(StackCookie::kProtocolSvr), nullptr);
    EXPECT_EQ(accepted.transport->GetListener(), listener);

    accepted.transport->Destroy(true);
    // Once withdrawn, a cookie reads as the pointer with all bits set. That differs from the null
    // which a transport without a listener publishes.
    void* const absent = reinterpret_cast<void*>(-1);
    EXPECT_EQ(accepted.top->Cookie(StackCookie::kProtocolPtr), absent);
    EXPECT_EQ(accepted.top->Cookie(StackCookie::kProtocolSvr), absent);
}

TEST_F(ProtocolImplTest, DataIsRefusedBeforeStartAfterAFailureAndAfterDestroy) {
    Stack& stack = Make();
    FakeTransport& t = Fake(stack);
    EXPECT_FALSE(t.DataBack(MakeMessage("early"), true));
    // Byte streams go through a separate overload, which must refuse before Start as well.
    EXPECT_FALSE(t.DataBack(std::make_unique<NetworkStream>(), true));

    ASSERT_TRUE(t.Start());
    // The failed read moves the transport to Closing on its own, so sending is refused even before
    // Destroy is called.
    t.CompleteRead("", ECONNRESET);
    EXPECT_EQ(t.GetState(), Closing);
    EXPECT_FALSE(t.DataBack(MakeMessage("late"), true));

    t.Destroy(true);
    EXPECT_FALSE(t.DataBack(MakeMessage("after"), true));
    EXPECT_TRUE(t.writes.empty());
    EXPECT_EQ(t.GetQueuedCount(), 0u);
}

TEST_F(ProtocolImplTest, MessagesAreWrittenFromTheirOwnBytesAndEachCompletionIsReported) {
    Stack& stack = Started();
    FakeTransport& t = Fake(stack);
    StreamPtr first = MakeMessage("first");
    ASSERT_TRUE(t.DataBack(first, true));
    ASSERT_TRUE(t.DataBack(MakeMessage("second!"), true));
    ASSERT_EQ(t.writes.size(), 2u);
    // The same address shows that the message was not copied; the test still holds it, so the
    // address stays valid.
    EXPECT_EQ(t.writes[0].buffer, first->GetBuffer());
    EXPECT_EQ(t.WrittenBytes(1), "second!");
    int32_t bytes = 0;
    EXPECT_EQ(t.GetWriteBacklog(bytes), 2);
    // "first" has 5 bytes and "second!" 7, so 12 are waiting, and 7 remain after the first
    // completion.
    EXPECT_EQ(bytes, 12);

    t.CompleteWrite();
    EXPECT_EQ(t.GetWriteBacklog(bytes), 1);
    EXPECT_EQ(bytes, 7);
    ASSERT_EQ(stack.top->codes, std::vector<int>{StackElement::kWriteSucceeded});
    EXPECT_TRUE(stack.top->completed[0] == first);
}

TEST_F(ProtocolImplTest, AByteStreamIsCopiedAndTheOriginalFreed) {
    FakeTransport& t = Fake(Started());
    auto stream = std::make_unique<NetworkStream>();
    stream->Write("raw bytes", 9);
    // Kept only to be compared; the stream that owns this buffer is given away on the next line.
    const void* original = stream->GetBuffer();
    ASSERT_TRUE(t.DataBack(std::move(stream), true));
    ASSERT_EQ(t.writes.size(), 1u);
    EXPECT_NE(t.writes[0].buffer, original);
    EXPECT_EQ(t.WrittenBytes(0), "raw bytes");
}

struct CompletionCase {
    const char* name;
    int error;
    int64_t transferred; // -1: the whole message
    int code;
    bool partialLogged;
};

// A write that moved no bytes counts as failed even without an error. One that moved 3 of 5 bytes
// counts as succeeded and only leaves a line in the log.
TEST_F(ProtocolImplTest, WriteCompletionCodes) {
    const CompletionCase cases[] = {
        {"whole", 0, -1, StackElement::kWriteSucceeded, false},
        {"failed", EPIPE, 0, StackElement::kWriteFailed, false},
        {"nothing moved", 0, 0, StackElement::kWriteFailed, false},
        {"partial", 0, 3, StackElement::kWriteSucceeded, true},
    };
    // The log is kept from one case to the next, so the partial case has to come last: its line
    // would also be found by any case after it.
    for (const CompletionCase& c : cases) {
        Stack& stack = Started();
        FakeTransport& t = Fake(stack);
        ASSERT_TRUE(t.DataBack(MakeMessage("12345"), true));
        t.CompleteWrite(c.error, c.transferred);
        EXPECT_EQ(stack.top->codes, std::vector<int>{c.code}) << c.name;
        EXPECT_EQ(log_.Contains("***********NET: Protocol::IOFinished(Unknown) PARTIAL WRITE COMPLETED REQ=5 "
                                "XFER=3***************"),
                  c.partialLogged)
            << c.name;
    }
}

TEST_F(ProtocolImplTest, MessagesSentFromManyThreadsAtOnceEachGoOutOnceInTheirSendersOrder) {
    FakeTransport& t = Fake(Started());
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::thread> senders;
    for (int k = 0; k < kThreads; ++k)
        senders.emplace_back([&t, k] {
            for (int i = 0; i < kEach; ++i)
                EXPECT_TRUE(t.DataBack(MakeMessage(std::to_string(k) + ":" + std::to_string(i)), true));
        });
    for (std::thread& sender : senders)
        sender.join();
    // All 800 messages were handed out at once and none was left waiting in the queue.
    ASSERT_EQ(t.writes.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(t.GetQueuedCount(), 0u);
    std::vector<int> next(kThreads, 0);
    for (size_t w = 0; w < t.writes.size(); ++w) {
        const std::string bytes = t.WrittenBytes(w);
        const int k = std::stoi(bytes.substr(0, bytes.find(':')));
        // Senders may interleave, but within one sender the numbers must run 0, 1, 2 and so on. A
        // lost, repeated or overtaken message breaks the match.
        ASSERT_EQ(bytes, std::to_string(k) + ":" + std::to_string(next[k]));
        ++next[k];
    }
    EXPECT_EQ(next, std::vector<int>(kThreads, kEach));
}

TEST_F(ProtocolImplTest, WritesBeyondTheFlightLimitWaitAndEachCompletionIssuesMore) {
    FakeTransport& t = Fake(Started());
    const int32_t limit = ProtocolImpl::kMaxWritesInFlight;
    // Three messages more than may be in flight, so exactly three wait; the congestion is logged
    // once and not for each of them.
    for (int32_t i = 0; i < limit + 3; ++i)
        ASSERT_TRUE(t.DataBack(MakeMessage("m" + std::to_string(i)), true));
    EXPECT_EQ(t.writes.size(), static_cast<size_t>(limit));
    EXPECT_EQ(t.GetQueuedCount(), 3u);
    EXPECT_EQ(log_.Count("NET: Connection  Unknown is CONGESTED"), 1u);

    t.CompleteWrite();
    EXPECT_EQ(t.writes.size(), static_cast<size_t>(limit));
    EXPECT_EQ(t.GetQueuedCount(), 2u);
    // The completed write left the front of the list, so the last place now holds m<limit>, the
    // first message that had waited.
    EXPECT_EQ(t.WrittenBytes(limit - 1), "m" + std::to_string(limit));
}

TEST_F(ProtocolImplTest, AFullQueueTakesOneMoreThenClosesAsCongested) {
    Stack& stack = Started();
    FakeTransport& t = Fake(stack);
    const size_t total = ProtocolImpl::kMaxWritesInFlight + ProtocolImpl::kMaxQueuedMessages;
    // Fills the flight limit first and then the whole queue, without a refusal.
    for (size_t i = 0; i < total; ++i)
        ASSERT_TRUE(t.DataBack(MakeMessage("x"), true));
    EXPECT_EQ(t.GetQueuedCount(), ProtocolImpl::kMaxQueuedMessages);

    // The queue takes one message beyond its limit and still reports success; only the next one is
    // refused and closes the connection.
    EXPECT_TRUE(t.DataBack(MakeMessage("one more"), true));
    EXPECT_EQ(t.GetQueuedCount(), ProtocolImpl::kMaxQueuedMessages + 1);
    EXPECT_EQ(stack.top->disconnects, 0);

    EXPECT_FALSE(t.DataBack(MakeMessage("dropped"), true));
    EXPECT_EQ(t.GetQueuedCount(), ProtocolImpl::kMaxQueuedMessages + 1);
    EXPECT_EQ(t.GetState(), Closing);
    EXPECT_EQ(stack.top->disconnects, 1);
    EXPECT_TRUE(log_.Contains(
        "NET: WriteAsync TOO MANY WRITE ALREADY QUEUED Closing CONGESTED Connection for Unknown"));

    // A graceful close is asked for, but a connection closed for congestion is shut down hard, so
    // the fake records false.
    t.Destroy(true);
    EXPECT_TRUE(log_.Contains("NET:## Overriding Graceful Close Flag to False for Session to Unknown"));
    EXPECT_EQ(t.closes, std::vector<bool>{false});
}

TEST_F(ProtocolImplTest, AWriteThatCannotStartClosesTheConnection) {
    Stack& stack = Started();
    FakeTransport& t = Fake(stack);
    t.failWrites = true;
    EXPECT_FALSE(t.DataBack(MakeMessage("x"), true));
    EXPECT_EQ(t.GetState(), Closing);
    EXPECT_EQ(stack.top->disconnects, 1);
    // The write that failed to start is no longer counted. The byte count is an out-parameter that
    // is not needed here, hence the throwaway integer.
    EXPECT_EQ(t.GetWriteBacklog(*std::make_unique<int32_t>()), 0);
    EXPECT_TRUE(log_.Contains("NET: WriteAsync(ASYNCH) returned false. Closing Connection for Unknown"));
    EXPECT_TRUE(log_.Contains("NET : NON Blocking Write on Unknown FAILED:  LastErr=" + std::to_string(EIO)));
}

TEST_F(ProtocolImplTest, ReceivedBlocksGoUpInTheReusedBufferAndTheNextReadIsArmed) {
    Stack& stack = Started();
    FakeTransport& t = Fake(stack);
    // Remembered to show that the second read goes into the same buffer as the first.
    void* buffer = t.reads[0].buffer;
    t.CompleteRead("hello");
    EXPECT_EQ(stack.top->received, "hello");
    EXPECT_EQ(stack.top->synchFlags, std::vector<bool>{true});
    ASSERT_EQ(t.reads.size(), 1u);
    EXPECT_EQ(t.reads[0].buffer, buffer);
    // The five bytes just delivered have been cleared again by the time the next read is armed, so
    // old data does not linger in the reused buffer.
    EXPECT_EQ(std::string(static_cast<char*>(buffer), 5), std::string(5, '\0'));
    EXPECT_EQ(t.GetReadsInFlight(), 1);

    t.CompleteRead("world");
    EXPECT_EQ(stack.top->received, "helloworld");
}

// The element above may take a read straight into room of its own, or ask for fewer bytes; the
// transport's buffer is left alone meanwhile.
TEST_F(ProtocolImplTest, AReadGoesIntoTheRoomTheElementAboveGivesOrAsksForNoMoreThanItWants) {
    Stack& stack = Make();
    // Set before Start, because the element above is asked for room when the first read is armed.
    stack.top->roomSize = 100;
    ASSERT_TRUE(stack.transport->Start());
    FakeTransport& t = Fake(stack);
    ASSERT_EQ(t.reads.size(), 1u);
    EXPECT_EQ(t.reads[0].buffer, stack.top->room.data());
    EXPECT_EQ(t.reads[0].length, 100);

    stack.top->roomSize = 0;
    // This affects only the read armed after "abc"; those three bytes already lie in the element's
    // room. They count as a room fill and not as a block.
    stack.top->readLimit = 7;
    t.CompleteRead("abc");
    EXPECT_EQ(stack.top->received, "abc");
    EXPECT_EQ(stack.top->roomFills, 1);
    EXPECT_EQ(stack.top->blocks, 0);
    ASSERT_EQ(t.reads.size(), 1u);
    EXPECT_NE(t.reads[0].buffer, stack.top->room.data());
    EXPECT_EQ(t.reads[0].length, 7);

    // "defg" still arrives through the transport's buffer and is counted as a block. The room is
    // used again from the next read on.
    stack.top->roomSize = 50;
    t.CompleteRead("defg");
    EXPECT_EQ(stack.top->received, "abcdefg");
    EXPECT_EQ(stack.top->blocks, 1);
    ASSERT_EQ(t.reads.size(), 1u);
    EXPECT_EQ(t.reads[0].buffer, stack.top->room.data());

    // Refusing what was read into the room closes the connection as a refused block does.
    stack.top->acceptData = false;
    t.CompleteRead("hij");
    EXPECT_EQ(stack.top->disconnects, 1);
    EXPECT_TRUE(log_.Contains(
        "NET:## Closing Connection for Proto Unknown DataForward returned false for buffer size 3"));
    EXPECT_TRUE(t.reads.empty());
}

TEST_F(ProtocolImplTest, AFailedReadDisconnects) {
    Stack& stack = Started();
    FakeTransport& t = Fake(stack);
    t.CompleteRead("", ECONNRESET);
    EXPECT_EQ(stack.top->disconnects, 1);
    EXPECT_EQ(t.GetState(), Closing);
    // No new read is armed after a failed one.
    EXPECT_TRUE(t.reads.empty());
    EXPECT_TRUE(log_.Contains("NET:## HandleCompletedRead Read  Returned Error for Proto Unknown, code = " +
                              std::to_string(ECONNRESET)));
}

TEST_F(ProtocolImplTest, RefusedDataDisconnects) {
    Stack& stack = Started();
    FakeTransport& t = Fake(stack);
    // The element returns false for the block, which the transport treats as a reason to close,
    // though the read itself succeeded.
    stack.top->acceptData = false;
    t.CompleteRead("12345");
    EXPECT_EQ(stack.top->disconnects, 1);
    EXPECT_TRUE(t.reads.empty());
    EXPECT_TRUE(log_.Contains(
        "NET:## Closing Connection for Proto Unknown DataForward returned false for buffer size 5"));
}

TEST_F(ProtocolImplTest, AReadThatCannotBeArmedAgainDisconnects) {
    Stack& stack = Started();
    FakeTransport& t = Fake(stack);
    // Set after the start, so the first read is in place and only arming the second one fails. The
    // data of the first has gone up by then.
    t.failReads = true;
    t.CompleteRead("abc");
    EXPECT_EQ(stack.top->received, "abc");
    EXPECT_EQ(stack.top->disconnects, 1);
    EXPECT_TRUE(log_.Contains("NET: ReadAsync(ASYNCH) returned false for Protocol Unknown"));
}

TEST_F(ProtocolImplTest, AZeroReadOnATransportThatAllowsItEndsReadingQuietly) {
    Stack& stack = Started();
    FakeTransport& t = Fake(stack);
    // Zero bytes without an error: no disconnect is told and the state stays Connected, but no
    // further read is armed.
    t.CompleteRead("");
    EXPECT_EQ(stack.top->disconnects, 0);
    EXPECT_TRUE(t.reads.empty());
    EXPECT_EQ(t.GetState(), Connected);
}

TEST_F(ProtocolImplTest, AnExceptionInACompletionIsLoggedAndThrownOn) {
    Stack& stack = Started();
    FakeTransport& t = Fake(stack);
    stack.top->throwOnData = true;
    EXPECT_THROW(t.CompleteRead("boom"), int);
    EXPECT_TRUE(log_.Contains("NET: Protocol::IOFinished threw an exception. Rethrowing..."));
    // The read is taken off the count although the exception passes through; a count left at 1
    // would keep the collector from deleting the stack.
    EXPECT_EQ(t.GetReadsInFlight(), 0);
}

TEST_F(ProtocolImplTest, DestroyClosesOnceAndLaterCompletionsOnlyCount) {
    Stack& stack = Started();
    FakeTransport& t = Fake(stack);
    // Leaves one write and the read armed by the start outstanding when Destroy comes.
    ASSERT_TRUE(t.DataBack(MakeMessage("w"), true));
    EXPECT_TRUE(t.Destroy(true));
    // The second call also returns true but neither closes nor logs again.
    EXPECT_TRUE(t.Destroy(true));
    EXPECT_EQ(t.closes, std::vector<bool>{true});
    EXPECT_EQ(t.GetState(), Destroyed);
    EXPECT_FALSE(t.IsValid());
    EXPECT_EQ(log_.Count("NET:## Destroy Called on Protocol for Remote Session to Unknown"), 1u);

    // Completes what was pending after the transport is already destroyed. The counts drop to
    // zero, but the element above hears nothing new.
    t.CancelAll();
    EXPECT_EQ(t.GetReadsInFlight(), 0);
    int32_t bytes = -1;
    EXPECT_EQ(t.GetWriteBacklog(bytes), 0);
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(stack.top->disconnects, 0);
    // The write the socket never took was reported lost by Destroy, once; its late completion
    // only counts.
    EXPECT_EQ(stack.top->codes, std::vector<int>{StackElement::kWriteFailed});
    EXPECT_FALSE(log_.Contains("HandleCompletedRead"));
}

// The completion of a read issues the next one while another thread may be destroying the
// transport: Destroy waits for a read being issued, and none is issued once it has begun.
TEST_F(ProtocolImplTest, DestroyWaitsForTheReadBeingIssuedAndNoReadFollowsIt) {
    Stack& stack = Started();
    FakeTransport& t = Fake(stack);
    std::thread destroyer;
    bool closedWhileIssuing = false;
    // Runs while a read is being issued. It is set after the start, so it catches the read armed
    // by the completion of "data".
    t.onRead = [&] {
        destroyer = std::thread([&t] { t.Destroy(false); });
        // From here on Destroy is known to have begun on the other thread, so the wait below tests
        // its blocking and not a late thread start.
        SpinUntil([&t] { return !t.IsValid(); }, "Destroy to begin");
        // Destroy has its chance to close the socket under this read.
        std::unique_lock guard(t.closeLock);
        // With a predicate, wait_for returns the predicate's last value: false here means the 200
        // ms passed without a close.
        closedWhileIssuing =
            t.closeChanged.wait_for(guard, std::chrono::milliseconds(200), [&t] { return t.closed.load(); });
    };
    t.CompleteRead("data");
    // Once the read has been issued Destroy can go on, and joining makes the checks below see its
    // finished work.
    destroyer.join();
    EXPECT_FALSE(closedWhileIssuing);
    EXPECT_EQ(t.readsAfterClose, 0);
    EXPECT_EQ(t.closes, std::vector<bool>{false});
    EXPECT_EQ(t.GetState(), Destroyed);
    EXPECT_EQ(stack.top->disconnects, 0);
    // The read issued before the close counts until the close settles it.
    ASSERT_EQ(t.reads.size(), 1u);
    EXPECT_EQ(t.GetReadsInFlight(), 1);
    t.CancelAll();
    EXPECT_EQ(t.GetReadsInFlight(), 0);
}

// An element above may destroy the stack as it hears a block: the transport issues no read after
// that, tells of no disconnect, and stays destroyed, so that destroying it again schedules no
// second collector.
TEST_F(ProtocolImplTest, AStackDestroyedAsItHearsABlockReadsNoMoreAndStaysDestroyed) {
    Stack& stack = Started();
    FakeTransport& t = Fake(stack);
    // Destroys the transport from inside the delivery of the block, while the transport's own
    // completion code is still running below it on the call stack.
    stack.top->onData = [&t] { t.Destroy(false); };
    t.CompleteRead("bye");
    EXPECT_EQ(stack.top->received, "bye");
    EXPECT_TRUE(t.reads.empty());
    EXPECT_EQ(t.GetReadsInFlight(), 0);
    EXPECT_EQ(t.GetState(), Destroyed);
    EXPECT_EQ(stack.top->disconnects, 0);
    EXPECT_TRUE(t.Destroy(false));
    EXPECT_EQ(t.closes, std::vector<bool>{false});
    // Destroy only schedules the deletion, which is why the transport and the element could still
    // be examined above. The stack goes when the collector fires.
    FireCollectors();
    EXPECT_TRUE(stack.deleted);
}

// What is still in our own queues when the connection ends goes back to the sender as failed;
// what the socket took is the peer's (and the transaction time-outs') business.
TEST_F(ProtocolImplTest, DestroyReportsWhatTheSocketNeverTookAsFailedInTheOrderSent) {
    Stack& stack = Started();
    FakeTransport& t = Fake(stack);
    const int32_t limit = ProtocolImpl::kMaxWritesInFlight;
    // Sends m0 to m<limit+1>: the first <limit> are issued and the last two wait in the queue.
    for (int32_t i = 0; i < limit + 2; ++i)
        ASSERT_TRUE(t.DataBack(MakeMessage("m" + std::to_string(i)), true));
    t.SettleWrite();    // m0: taken by the socket, completion not run yet
    t.CompleteWrite(0); // m1: completed; m<limit> is issued in its place
    ASSERT_EQ(stack.top->codes, std::vector<int>{StackElement::kWriteSucceeded});
    // Forgets the report for m1, so that what follows comes from Destroy alone.
    stack.top->completed.clear();
    stack.top->codes.clear();

    EXPECT_TRUE(t.Destroy(true));
    // m2 .. m<limit> were issued and never finished, m<limit+1> was still queued.
    ASSERT_EQ(stack.top->codes.size(), static_cast<size_t>(limit));
    EXPECT_EQ(stack.top->codes, std::vector<int>(static_cast<size_t>(limit), StackElement::kWriteFailed));
    for (int32_t i = 0; i < limit; ++i)
        ASSERT_EQ(testing::BytesText(*stack.top->completed[static_cast<size_t>(i)]),
                  "m" + std::to_string(i + 2));
    EXPECT_EQ(t.GetQueuedCount(), 0u);
    EXPECT_TRUE(log_.Contains("NET: Protocol Unknown closed with " + std::to_string(limit) +
                              " messages unsent; reporting them as failed"));

    // Later completions report nothing more.
    t.CompleteSettled();
    t.CancelAll();
    EXPECT_EQ(stack.top->codes.size(), static_cast<size_t>(limit));
    int32_t bytes = -1;
    EXPECT_EQ(t.GetWriteBacklog(bytes), 0);
    EXPECT_EQ(bytes, 0);
}

// A graceful close handed over ends on another thread, before or after Destroy has told its own
// notices: whichever comes second reports once what never left, a write the close failed before
// its end among them, and the collector leaves the transport to the close until then.
TEST_F(ProtocolImplTest, AGracefulCloseHandedOverReportsWhatNeverLeftOnceWhicheverEndsLast) {
    struct Case {
        const char* what;
        FakeTransport::Handing handing;
    };
    const Case cases[] = {
        {"the close ends after Destroy", FakeTransport::Handing::kEndsLater},
        {"the close ends within Destroy", FakeTransport::Handing::kEndsAtOnce},
    };
    // The log is shared by both cases and the same line is written in each, so the expected count
    // is 1 and then 2.
    size_t reports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stack& stack = Started();
        FakeTransport& t = Fake(stack);
        t.handing = c.handing;
        for (const char* text : {"m0", "m1", "m2"})
            ASSERT_TRUE(t.DataBack(MakeMessage(text), true));
        t.SettleWrite(); // m0: taken by the socket, completion not run yet
        EXPECT_TRUE(t.Destroy(true));
        // When the close ends within Destroy, m1 has been reported already, and this late failure
        // must not report it again. In the other case the write fails first and is reported only
        // when the close ends.
        t.CompleteWrite(ECANCELED, 0); // m1: failed by the close
        if (c.handing == FakeTransport::Handing::kEndsLater) {
            EXPECT_TRUE(stack.top->codes.empty()) << "nothing is known unsent before the close ends";
            // The collector fires while the close is still running and must leave the stack in
            // place, because the close still uses the transport.
            FireCollectors();
            EXPECT_FALSE(stack.deleted);
            t.EndClose();
        }
        // Only m1 and m2 are lost; m0 had been taken by the socket, so its fate is not reported as
        // a failure.
        ASSERT_EQ(stack.top->codes, std::vector<int>(2, StackElement::kWriteFailed));
        EXPECT_EQ(testing::BytesText(*stack.top->completed[0]), "m1");
        EXPECT_EQ(testing::BytesText(*stack.top->completed[1]), "m2");
        EXPECT_EQ(log_.Count("closed with 2 messages unsent; reporting them as failed"), ++reports);
        // The late completions of m0 and of whatever is left must not add to the two reports.
        t.CompleteSettled();
        t.CancelAll();
        EXPECT_EQ(stack.top->codes.size(), 2u);
        Collect(stack);
        EXPECT_FALSE(log_.Contains("LEAKING"));
    }
}

TEST_F(ProtocolImplTest, TheGarbageCollectorDeletesTheWholeStackOnceTheIoIsDone) {
    Stack& stack = Started();
    Collect(stack);
    EXPECT_TRUE(stack.deleted);
    EXPECT_FALSE(log_.Contains("LEAKING"));
}

TEST_F(ProtocolImplTest, ATransportWithAReadPendingWhenCollectedIsLeftAlive) {
    Stack& stack = Started();
    FakeTransport& t = Fake(stack);
    // Copied before the collector fires, so that the expected text does not depend on the
    // transport still being alive.
    const uint32_t id = t.GetTransportId().LowWord();
    t.Destroy(false);
    FireCollectors();
    // The armed read still refers to the transport, so the collector logs the outstanding counts
    // and leaves the stack alone instead of deleting it.
    EXPECT_TRUE(log_.Contains("NET: Comitt Suicide LEAKING OBJECT DUE TO OUTSTANDING IO's for conn(" +
                              std::to_string(id) + ")reads=1writes=0"));
    EXPECT_FALSE(stack.deleted);
    stack.collected = false;
    t.CancelAll();
}

TEST_F(ProtocolImplTest, AStartWhoseFirstReadFailsSwitchesTheCollectorOff) {
    Stack& noCollector = Make();
    // Set before Start, so the very first read cannot be posted.
    Fake(noCollector).failReads = true;
    EXPECT_FALSE(noCollector.transport->Start());
    EXPECT_TRUE(log_.Contains("NET: Protocol Unknown Initial Asynch Read Post Failed"));
    noCollector.collected = false;
    noCollector.transport->Destroy(false);
    // With the collector switched off, Destroy schedules no deletion: firing the collectors leaves
    // this stack alive.
    FireCollectors();
    EXPECT_FALSE(noCollector.deleted);
}

TEST_F(ProtocolImplTest, AStartWhoseConnectNoticeIsRefusedKeepsTheCollector) {
    Stack& stack = Make();
    stack.top->acceptConnect = false;
    EXPECT_FALSE(stack.transport->Start());
    // The connect notice goes up before any read is armed, so a refusal leaves no I/O behind and
    // the stack can be collected in the usual way.
    EXPECT_TRUE(Fake(stack).reads.empty());
    Collect(stack);
}

TEST_F(ProtocolImplTest, StartReadingArmsTheReadsWithoutAConnectNotice) {
    Stack& stack = Make();
    // Arms the first read just as Start does, but the element above hears of no connection.
    ASSERT_TRUE(stack.transport->StartReading());
    EXPECT_TRUE(stack.top->connects.empty());
    EXPECT_EQ(Fake(stack).reads.size(), 1u);
}

TEST_F(ProtocolImplTest, ABlockingReadGivesTheBytesItRead) {
    Stack& stack = Started();
    FakeTransport& t = Fake(stack);
    t.blockingData = "abc";
    char buffer[16];
    // Goes in as the size of the buffer and comes back as the number of bytes read, so it has to
    // be set again before the second call.
    int32_t length = sizeof buffer;
    EXPECT_TRUE(t.ReadBlocking(buffer, length));
    EXPECT_EQ(length, 3);
    t.blockingData.clear();
    length = sizeof buffer;
    EXPECT_TRUE(t.ReadBlocking(buffer, length)) << "no bytes is normal where zero reads are allowed";
    EXPECT_EQ(length, 0);
}

TEST_F(ProtocolImplTest, CloseShutsTheTransportDownGracefully) {
    Stack& stack = Started();
    EXPECT_TRUE(stack.transport->Close());
    EXPECT_EQ(Fake(stack).closes, std::vector<bool>{true});
    // Close stops at Closing and does not reach Destroyed. A second Close returns false, unlike a
    // second Destroy, which returns true.
    EXPECT_EQ(stack.transport->GetState(), Closing);
    EXPECT_FALSE(stack.transport->Close());
}

TEST_F(ProtocolImplTest, NamesAreKeptOnceAsked) {
    Stack& stack = Make();
    EXPECT_EQ(stack.transport->GetName(), "Unknown");
    stack.transport->SetName("server:1");
    EXPECT_EQ(stack.transport->GetName(), "server:1");
    // The element above has no name of its own here and reports the one given to the transport.
    EXPECT_EQ(stack.top->GetName(), "server:1");
}

// Elements that keep the stack's name read it again after this.
TEST_F(ProtocolImplTest, ARenameAdvancesTheNameGeneration) {
    Stack& stack = Make();
    const uint64_t before = StackElement::NameGeneration();
    stack.transport->SetName("server:2");
    // The generation is read through a static call and is not tied to this stack, so the test asks
    // only that it grew and not by how much.
    EXPECT_GT(StackElement::NameGeneration(), before);
}

} // namespace
} // namespace TheTovrik
