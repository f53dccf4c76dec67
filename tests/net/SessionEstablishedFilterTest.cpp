/*
 * Checks a filter that holds back the connect from the entry until the peer's handshake, a message
 * of type 109, has arrived. If a time-out, a disconnect or a failed write comes first, the entry
 * gets a message of type 106 and the wire is destroyed. Tests drive the stack from the wire, or
 * from the adaptor at its top, and move time with a manual clock. Since the time-out fires on the
 * timer thread, tests that depend on it having run must wait for a sign of it before they check
 * results.
 */
#include "TestStack.h"

#include "../common/BoundedWait.h"

#include "platform/Clock.h"
#include "util/TimerAdaptor.h"
#include "util/TimerThreadImpl.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace TheTovrik::testing {
namespace {

class SessionEstablishedFilterTest : public ::testing::Test {
protected:
    // The options point at the fixture's timers, so a stack must be gone before the fixture is.
    // Stacks held in locals of a test body meet this.
    StackOptions Session() { return {.sessionTimers = &timers_}; }

    // A stack whose transport has connected: the handshake is on the wire.
    std::unique_ptr<TestStack> Connected(StackOptions options) {
        auto stack = std::make_unique<TestStack>(options);
        EXPECT_TRUE(stack->wire->Start());
        return stack;
    }

    // Member order matters here: the clock is installed before the timers are built, and because
    // members are destroyed in reverse, it stays installed until the timers are gone.
    platform::ManualClock clock_;
    platform::ScopedClock installed_{clock_};
    RecordingLog log_;
    TimerThreadImpl timers_;
};

TEST_F(SessionEstablishedFilterTest, TheHandshakeCarriesTheWishBits) {
    // The command byte holds the wishes as bits, 1 for compression and 2 for encryption, so
    // wanting both gives 3. The text is the log's form of the same pair, with C for compression
    // and S for encryption.
    struct Case {
        bool compress;
        bool encrypt;
        uint8_t command;
        std::string text;
    };
    for (const Case& c : {Case{false, false, 0, "C_OFF:S_OFF"}, Case{true, false, 1, "C_ON:S_OFF"},
                          Case{false, true, 2, "C_OFF:S_ON"}, Case{true, true, 3, "C_ON:S_ON"}}) {
        StackOptions options = Session();
        options.wantCompression = c.compress;
        options.wantEncryption = c.encrypt;
        auto stack = Connected(options);
        // 0x6D is 109, the same type the other tests feed in as the peer's handshake, and the last
        // byte carries the wish bits.
        EXPECT_EQ(stack->wire->TakeWritten(),
                  (Octets{0x00, 0x00, 0x00, 0x0A, 0x01, 0x00, 0x00, 0x6D, 0x00, c.command}));
        EXPECT_TRUE(
            log_.Contains("NET: Sucessfully Sent SessionEstablished:" + c.text + " msg to TCP:PEER:5000",
                          LogId::MessagingTrace));
        // The raw connect is not announced.
        EXPECT_EQ(stack->entry.Count(), 0u);
    }
    EXPECT_TRUE(
        log_.Contains("NET: SessionFilter Recieved Raw Connect From TCP:PEER:5000", LogId::MessagingTrace));
}

TEST_F(SessionEstablishedFilterTest, ThePeersHandshakeAt19SecondsEstablishesTheSessionThen) {
    auto stack = Connected(Session());
    // 19000 ms is one second short of the 20-second limit, so the session is still waiting and the
    // entry has seen nothing.
    clock_.Advance(19000);
    EXPECT_EQ(stack->entry.Count(), 0u);
    // Command 3 has both bits set, which is why the log line below reads C_ON:S_ON.
    EXPECT_TRUE(stack->wire->Receive(Frame(109, 3)));
    auto got = stack->entry.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(dynamic_cast<EndPointAdaptor::ConnectMessage*>(got[0].get()), nullptr);
    EXPECT_EQ(got[0]->GetConnectionId(), ConnectionId(7, 0));
    EXPECT_TRUE(log_.Contains(
        "NET: Received  SESSION_ESTABLISHED:C_ON:S_ON: from TCP:PEER:5000 Calling OnForwardConnect",
        LogId::MessagingTrace));
    // Messages pass from now on; the time-out never fires.
    EXPECT_TRUE(stack->wire->Receive(Frame(2000, 1)));
    // The clock now stands at 79 seconds, far beyond the limit. A time-out still pending would add
    // a message of type 106 and an entry in the destroyed list.
    clock_.Advance(60000);
    got = stack->entry.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->GetType(), 2000);
    EXPECT_TRUE(stack->wire->Destroyed().empty());
}

TEST_F(SessionEstablishedFilterTest, NoHandshakeWithin20SecondsFailsTheStack) {
    auto stack = Connected(Session());
    clock_.Advance(20000);
    // The failure is reported from the timer thread, so without this wait the entry could be read
    // before its message has arrived.
    stack->wire->WaitForDestroyed(1);
    auto got = stack->entry.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->GetType(), 106);
    EXPECT_EQ(got[0]->GetConnectionId(), ConnectionId(7, 0));
    EXPECT_EQ(stack->wire->Destroyed(), std::vector<int>{0});
    EXPECT_TRUE(log_.Contains("NET: Failed to Receive  SESSION_ESTABLISHED From TCP:PEER:5000",
                              LogId::MessagingTrace));
    // A late handshake is dropped; a disconnect now is swallowed.
    EXPECT_TRUE(stack->wire->Receive(Frame(109, 0)));
    EXPECT_EQ(stack->entry.Count(), 0u);
    EXPECT_TRUE(log_.Contains(
        "NET: Received  SESSION_ESTABLISHED ON TCP:PEER:5000but Timeout already fired, discarding",
        LogId::MessagingTrace));
    // The time-out has already given the entry its message of type 106, so this disconnect must
    // not add a second notice.
    EXPECT_TRUE(stack->wire->OnDisconnect());
    EXPECT_EQ(stack->entry.Count(), 0u);
}

TEST_F(SessionEstablishedFilterTest, MessagesBeforeTheHandshakeAreDropped) {
    auto stack = Connected(Session());
    // Receive still returns true: dropping an early message is no error to the wire, and the stack
    // stays up.
    EXPECT_TRUE(stack->wire->Receive(Frame(2001, 0)));
    EXPECT_TRUE(log_.Contains("NET: Received  SessionFilter Recieved Message type 2001 before "
                              "SessionEstablished from TCP:PEER:5000",
                              LogId::MessagingTrace));
    EXPECT_EQ(stack->entry.Count(), 0u);
    // Still waiting: the handshake establishes the session.
    EXPECT_TRUE(stack->wire->Receive(Frame(109, 0)));
    EXPECT_EQ(stack->entry.Count(), 1u);
}

TEST_F(SessionEstablishedFilterTest, ThePeersHandshakeIsNeverDeliveredAndASecondOneIsForged) {
    auto stack = Connected(Session());
    // All three frames arrive in one block. The first 109 turns into the connect, the second is
    // only logged with its command 2, and the 2000 behind it still gets through, so a repeated
    // handshake does not end the session.
    EXPECT_TRUE(stack->wire->Receive(Concat(Frame(109, 1), Concat(Frame(109, 2), Frame(2000, 0)))));
    auto got = stack->entry.Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(dynamic_cast<EndPointAdaptor::ConnectMessage*>(got[0].get()), nullptr);
    EXPECT_EQ(got[1]->GetType(), 2000);
    EXPECT_TRUE(log_.Contains("NET: SessionFilter Received INTERNAL MSG from TCP:PEER:5000 type=109 cmd=2",
                              LogId::MessagingTrace));
}

TEST_F(SessionEstablishedFilterTest, WithoutTheRequirementTheFilterIsTransparent) {
    StackOptions options = Session();
    // With the requirement off, no handshake is written and the connect goes up during Start,
    // without waiting for the peer.
    options.requiresSession = false;
    auto stack = Connected(options);
    EXPECT_TRUE(stack->wire->TakeWritten().empty());
    auto got = stack->entry.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(dynamic_cast<EndPointAdaptor::ConnectMessage*>(got[0].get()), nullptr);
    EXPECT_TRUE(stack->wire->Receive(Frame(2000, 0)));
    EXPECT_EQ(stack->entry.Count(), 1u);
}

TEST_F(SessionEstablishedFilterTest, ADisconnectBeforeTheHandshakeFailsTheSessionOnce) {
    auto stack = Connected(Session());
    // The entry has not been told of a connect yet, so it gets the session failure, type 106,
    // instead of the ordinary disconnect, type 101.
    EXPECT_TRUE(stack->wire->OnDisconnect());
    auto got = stack->entry.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->GetType(), 106);
    EXPECT_EQ(stack->wire->Destroyed(), std::vector<int>{0});
    EXPECT_TRUE(log_.Contains("NET: SessionFilter Recieved Disconnect for UNESTABLISHED session, Destroying",
                              LogId::MessagingTrace));
    // Failed: the time-out does nothing, a later disconnect passes up as for a good session.
    clock_.Advance(30000);
    EXPECT_TRUE(stack->wire->OnDisconnect());
    got = stack->entry.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->GetType(), 101);
    // Still one entry: the second disconnect is passed up but does not destroy the wire again.
    EXPECT_EQ(stack->wire->Destroyed().size(), 1u);
    // Nothing received gets through any more, a late handshake included.
    EXPECT_TRUE(stack->wire->Receive(Concat(Frame(109, 0), Frame(2000, 0))));
    EXPECT_EQ(stack->entry.Count(), 0u);
    EXPECT_TRUE(log_.Contains("NET: Received  SESSION_ESTABLISHED ON TCP:PEER:5000but Timeout already fired, "
                              "discarding",
                              LogId::MessagingTrace));
}

TEST_F(SessionEstablishedFilterTest, AFailedWriteBeforeTheHandshakeFailsTheSession) {
    auto stack = Connected(Session());
    StreamPtr written(new MessageObject(109, 0, 1, true));
    // The notices are handed straight to the element above the wire, standing in for a transport's
    // report. Success leaves the session waiting and sends nothing up; only the failure that
    // follows ends it.
    stack->wire->GetFront()->WriteCompleted(written, StackElement::kWriteSucceeded);
    EXPECT_EQ(stack->entry.Count(), 0u);
    stack->wire->GetFront()->WriteCompleted(written, StackElement::kWriteFailed);
    auto got = stack->entry.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->GetType(), 106);
    EXPECT_EQ(stack->wire->Destroyed(), std::vector<int>{0});
    EXPECT_TRUE(log_.Contains("NET: SessionFilter WRITE FAILED ON UNESTABLISHED session, Destroying",
                              LogId::MessagingTrace));
    // Failed now: write failures pass up as send-failure notices.
    stack->wire->GetFront()->WriteCompleted(written, StackElement::kWriteFailed);
    got = stack->entry.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->GetType(), 102);
}

// Once the session is up for good, write notices pass without the session's lock: a failure is
// the sender's send-failure notice and ends nothing.
TEST_F(SessionEstablishedFilterTest, AFailedWriteAfterTheHandshakePassesUpAndLeavesTheSession) {
    auto stack = Connected(Session());
    EXPECT_TRUE(stack->wire->Receive(Frame(109, 0)));
    // Takes the connect out of the entry, so the counts below cover write notices alone.
    ASSERT_EQ(stack->entry.Take().size(), 1u);
    StreamPtr written(new MessageObject(2000, 0, 1, true));
    stack->wire->GetFront()->WriteCompleted(written, StackElement::kWriteSucceeded);
    EXPECT_EQ(stack->entry.Count(), 0u);
    stack->wire->GetFront()->WriteCompleted(written, StackElement::kWriteFailed);
    auto got = stack->entry.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->GetType(), 102);
    EXPECT_TRUE(stack->wire->Destroyed().empty());
    EXPECT_FALSE(log_.Contains("NET: SessionFilter WRITE FAILED ON UNESTABLISHED session, Destroying",
                               LogId::MessagingTrace));
}

TEST_F(SessionEstablishedFilterTest, ARefusedHandshakeFailsTheConnect) {
    // Built by hand because Connected expects Start to succeed. The handshake is written during
    // Start, so a refused write makes Start itself return false.
    auto stack = std::make_unique<TestStack>(Session());
    stack->wire->SetRefuse(true);
    EXPECT_FALSE(stack->wire->Start());
    EXPECT_TRUE(log_.Contains("NET: FAILED TO WRITE PROTOCOL_SESSION_ESTABLISHED to TCP:PEER:5000",
                              LogId::MessagingTrace));
}

TEST_F(SessionEstablishedFilterTest, DestroyingAWaitingStackCancelsTheTimeOut) {
    auto stack = Connected(Session());
    // The stack goes away while its time-out is still pending. If destruction did not cancel it,
    // the timer would come due at 20 seconds and run against a destroyed stack.
    stack.reset();
    clock_.Advance(30000);
    EXPECT_FALSE(log_.Contains("NET: Failed to Receive  SESSION_ESTABLISHED From TCP:PEER:5000",
                               LogId::MessagingTrace));
}

// A timer due after the session's: once it has fired, the timer thread has fired every timer due
// before it.
class LaterTimer {
public:
    // Due five seconds after the session's limit, at 25 seconds. Create it after the stack and
    // before the clock is advanced, and advance by at least that much, or the wait cannot end
    // well.
    explicit LaterTimer(TimerThreadInterface& timers) : timers_(timers) {
        EXPECT_TRUE(timers_.Schedule(&timer_, SessionEstablishedFilter::kTimeoutSeconds + 5, 0,
                                     TimerThreadInterface::kTimerThreadOwner));
    }
    // The timer calls back into this object, so it has to be cancelled before the lock and the
    // condition it uses are destroyed.
    ~LaterTimer() { timers_.Cancel(&timer_, TimerThreadInterface::kDefaultCancelWait); }
    void WaitUntilFired() {
        std::unique_lock guard(lock_);
        // The flag is checked as well as the signal, so a timer that fired before the wait began
        // is not missed.
        WaitOrFail(changed_, guard, [&] { return fired_; }, "a timer due after the session's to fire");
    }

private:
    // Runs on the timer thread. The flag is set under the lock so that the waiting test cannot
    // check it and then miss the notification.
    void Fire() {
        std::lock_guard guard(lock_);
        fired_ = true;
        changed_.notify_all();
    }

    TimerThreadInterface& timers_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool fired_ = false;
    // Declared last, so that everything Fire touches is built before the timer and outlives it.
    TimerAdaptor<LaterTimer> timer_{this, &LaterTimer::Fire, "later", false, false};
};

// The endpoint closes a stack still waiting for the peer's handshake from its top: the session
// must not fail later into an endpoint that closed it and may be gone.
TEST_F(SessionEstablishedFilterTest, ClosingAWaitingStackFromItsTopCancelsTheTimeOut) {
    auto stack = Connected(Session());
    EXPECT_TRUE(stack->adaptor->Destroy(false));
    EXPECT_EQ(stack->wire->Destroyed(), std::vector<int>{0});
    // Nothing happening proves little while the timer thread may simply not have run yet.
    // Advancing to 30 seconds makes both the session's limit and this timer due, and once this one
    // has fired, a session time-out left pending would have fired too.
    LaterTimer later(timers_);
    clock_.Advance(30000);
    later.WaitUntilFired();
    EXPECT_EQ(stack->entry.Count(), 0u) << "the closed stack reported a failed session";
    EXPECT_FALSE(log_.Contains("NET: Failed to Receive  SESSION_ESTABLISHED From TCP:PEER:5000",
                               LogId::MessagingTrace));
}

} // namespace
} // namespace TheTovrik::testing
