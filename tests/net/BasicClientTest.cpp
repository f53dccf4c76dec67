/*
 * Tests how a client connects, retries, reconnects and sends heartbeats, without any network.
 * TestClient replaces the creation of a connection with a scripted outcome and counts the
 * attempts, which may run on another thread. Notices for a client with a window wait there until
 * DispatchAll hands them over, and only then does the client's connection id change. Retry and
 * heartbeat periods run on a manual clock, so a test first waits for the client to reach a known
 * state and then advances time.
 */
#include "net/BasicClient.h"
#include "../common/BoundedWait.h"

#include "../util/ClockDriver.h"
#include "../util/RecordingLogSink.h"
#include "ConnectionHarness.h"
#include "SharedClock.h"
#include "WireBytes.h"
#include "net/MessageTypes.h"
#include "net/StackPlan.h"
#include "platform/Clock.h"
#include "platform/WallClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace TheTovrik {
namespace {

using connectiontest::FakeStack;
using connectiontest::FakeWindow;
using testing::Hex;

constexpr int64_t kWallStartMs = 1'700'000'000'000;

// What the next attempts do: fail to build a stack, build one whose session then fails, or
// build one that connects at once.
enum class Outcome { Refused, SessionFails, Connects };

// Numbers its attempts from 1 and uses the number as the connection id. Two refusals followed by a
// success therefore give id 3, while Stack(0) is that third attempt's stack, because refused
// attempts store none.
class TestClient final : public BasicClient {
public:
    TestClient(MessageWindow* window, const char* url) : BasicClient(window, url, true) {}
    // Stops the client while this class is still whole. An attempt that ran on into the base
    // destructor would find the override and the members below already gone.
    ~TestClient() override { StopAndShutdown(false); }

    // Expects one attempt at a time: the number is read under one lock and stored under a later
    // one. The lock is not held while the notices go out, so code they reach can use the locked
    // accessors. A null return stands for a refused connection; otherwise stacks_ keeps ownership
    // of the transport returned.
    StackElement* CreateConnection(intptr_t, ProtocolServer*) override {
        Outcome outcome;
        int attempt;
        {
            std::lock_guard guard(lock_);
            attempt = attempts_ + 1;
            outcome = outcome_;
        }
        FakeTransport* transport = nullptr;
        if (outcome != Outcome::Refused) {
            auto stack = std::make_unique<FakeStack>(*this, "PEER");
            transport = stack->transport.get();
            const ConnectionId id(static_cast<uint64_t>(attempt));
            if (outcome == Outcome::SessionFails)
                stack->adaptor->OnSessionFailed(id);
            else
                transport->Connect(id);
            std::lock_guard guard(lock_);
            stacks_.push_back(std::move(stack));
        }
        // Counted once the attempt's notices are out, so a test that waits for it finds them.
        {
            std::lock_guard guard(lock_);
            attempts_ = attempt;
        }
        // Set after the count is stored, so a waiter that wakes finds the new value.
        attempted_.Set();
        return transport;
    }

    void SetOutcome(Outcome outcome) {
        std::lock_guard guard(lock_);
        outcome_ = outcome;
    }
    int Attempts() {
        std::lock_guard guard(lock_);
        return attempts_;
    }
    // The count decides and the event only wakes the loop, so a leftover signal or two attempts
    // behind one signal do no harm. Returning means that the notices are out, not that the client
    // has finished handling the attempt; tests that need more wait for a log record.
    void WaitForAttempts(int n) {
        while (Attempts() < n)
            WaitForEvent(attempted_, "attempted");
    }
    // The reference stays valid as stacks_ grows, since the vector holds pointers and nothing is
    // removed from it. An index without a stack throws.
    FakeStack& Stack(size_t index) {
        std::lock_guard guard(lock_);
        return *stacks_.at(index);
    }

private:
    using FakeTransport = connectiontest::FakeTransport;

    std::mutex lock_;
    Outcome outcome_ = Outcome::Refused;
    int attempts_ = 0;
    platform::WaitableEvent attempted_{false, false};
    std::vector<std::unique_ptr<FakeStack>> stacks_;
};

class BasicClientTest : public ::testing::Test {
protected:
    // The clock is shared and may already have been advanced by an earlier test, so tests measure
    // from NowMs() and not from zero. Each client is a local of its test and is gone before the
    // clocks, log and window here.
    platform::ManualClock& clock_ = nettest::SharedManualClock();
    platform::ScopedClock installedClock_{clock_};
    platform::ManualWallClock wall_{kWallStartMs};
    platform::ScopedWallClock installedWall_{wall_};
    testing::RecordingLogSink log_;
    FakeWindow window_;
};

TEST_F(BasicClientTest, RefusedConnectionIsRetriedEveryRetryPeriodUntilItSucceeds) {
    TestClient client(&window_, "tcp:h:1");
    client.SetRetrySeconds(5);
    // True means only that the attempt was started; this one is refused, since Refused is the
    // initial outcome.
    ASSERT_TRUE(client.Connect(nullptr));
    client.WaitForAttempts(1);
    // The attempt is counted before the client reacts to its failure, so the count alone does not
    // show that a retry has been scheduled.
    log_.WaitFor("Scheduling Connection Retry");
    EXPECT_TRUE(log_.Contains("BasicClient: Scheduling Connection Retry for URL TCP:H:1 in 5 seconds"));
    const int64_t start = clock_.NowMs();
    ASSERT_TRUE(testing::AdvanceUntil(clock_, [&] { return client.Attempts() >= 2; }))
        << "the second attempt";
    // Only a lower bound is checked, because the clock may move further while the attempt is still
    // running on its thread.
    EXPECT_GE(clock_.NowMs() - start, 5000);
    // The outcome is read at the start of an attempt, so the change applies from the third one on.
    client.SetOutcome(Outcome::Connects);
    ASSERT_TRUE(testing::AdvanceUntil(clock_, [&] { return client.Attempts() >= 3; })) << "the third attempt";
    ASSERT_TRUE(testing::AdvanceUntil(clock_, [&] { return window_.Pending() > 0; }))
        << "the connection's notice";
    EXPECT_EQ(window_.DispatchAll(client), std::vector<int32_t>{MessageType::kSessionEstablished});
    EXPECT_EQ(client.GetConnectionId(), ConnectionId(3));
    EXPECT_TRUE(log_.Contains("BasicClient: Successfully Connected to PEER ConnectionID=3"));
    // One record for each of the two refused attempts and none for the one that connected.
    EXPECT_EQ(log_.Count("in 5 seconds"), 2u);
}

TEST_F(BasicClientTest, AUrlWithCompressionBelowEncryptionIsRefusedAndNeverRetried) {
    TestClient client(&window_, "tcp:h:1|S_COMPRESS|S_SECURE_C");
    client.SetRetrySeconds(1);
    // The refusal comes from the order of the filters in the URL, before any connection is
    // created, and it applies to both ways of connecting.
    EXPECT_FALSE(client.Connect(nullptr));
    EXPECT_FALSE(client.ConnectBlocking(nullptr));
    EXPECT_TRUE(log_.Contains("BasicClient: Refusing to connect to TCP:H:1|S_COMPRESS|S_SECURE_C: " +
                              std::string(kCompressionBelowEncryption)));
    EXPECT_FALSE(client.IsRetryPending());
    // The same filters in the working order connect.
    client.SetOutcome(Outcome::Connects);
    ASSERT_TRUE(client.Connect("tcp:h:1|S_SECURE_C|S_COMPRESS"));
    client.WaitForAttempts(1);
    // Exactly one attempt in total also proves that the two refused calls made none.
    EXPECT_EQ(client.Attempts(), 1);
}

TEST_F(BasicClientTest, SecondRetryRequestWhileOneIsPendingIsIgnored) {
    TestClient client(&window_, "TCP:H:1");
    client.SetRetrySeconds(5);
    // The clock stands still between the two calls, so the first retry is certain to be pending
    // when the second arrives.
    client.ScheduleRetry(-1);
    client.ScheduleRetry(-1);
    EXPECT_TRUE(client.IsRetryPending());
    EXPECT_EQ(log_.Count("Scheduling Connection Retry"), 1u);
    EXPECT_EQ(log_.Count("BasicClient: Schedule Retry called for URL TCP:H:1 with one already pending"), 1u);
}

TEST_F(BasicClientTest, WithoutRetrySecondsConnectMakesExactlyOneAttempt) {
    TestClient client(&window_, "TCP:H:1");
    ASSERT_TRUE(client.Connect(nullptr));
    // No retry period was set, so the client logs that it schedules nothing. Waiting for that
    // record shows that the failed attempt has been fully handled before the checks below.
    log_.WaitFor("RetryTime = 0");
    EXPECT_TRUE(log_.Contains("BasicClient: RetryTime = 0 for URL TCP:H:1 Not Scheduling Timer"));
    EXPECT_FALSE(client.IsRetryPending());
    EXPECT_EQ(client.Attempts(), 1);
    EXPECT_FALSE(client.StartConnectAttempt(false));
}

TEST_F(BasicClientTest, LostConnectionIsRetriedAfterTheReconnectDelay) {
    TestClient client(&window_, "TCP:H:1");
    client.SetRetrySeconds(3);
    // Different from the retry period on purpose: the log line with 1 second shows which of the
    // two delays a lost connection uses.
    client.SetReconnectDelay(1);
    client.SetOutcome(Outcome::Connects);
    ASSERT_TRUE(client.Connect(nullptr));
    client.WaitForAttempts(1);
    // The client takes over the connection id only when the notice is dispatched.
    window_.DispatchAll(client);
    ASSERT_EQ(client.GetConnectionId(), ConnectionId(1));

    // Reports the loss from the transport's side, as if the link had dropped.
    client.Stack(0).transport->GetFront()->OnDisconnect();
    EXPECT_EQ(window_.DispatchAll(client), std::vector<int32_t>{MessageType::kDisconnectNotice});
    EXPECT_EQ(client.GetConnectionId(), ConnectionId());
    EXPECT_TRUE(log_.Contains("BasicClient: Scheduling Connection Retry for URL TCP:H:1 in 1 seconds"));
    const int64_t start = clock_.NowMs();
    ASSERT_TRUE(testing::AdvanceUntil(clock_, [&] { return client.Attempts() >= 2; }))
        << "the second attempt";
    EXPECT_GE(clock_.NowMs() - start, 1000);
}

TEST_F(BasicClientTest, FailedSessionSchedulesARetry) {
    TestClient client(&window_, "TCP:H:1");
    client.SetRetrySeconds(4);
    client.SetOutcome(Outcome::SessionFails);
    ASSERT_TRUE(client.Connect(nullptr));
    client.WaitForAttempts(1);
    EXPECT_EQ(window_.DispatchAll(client), std::vector<int32_t>{MessageType::kSessionFailed});
    // The stack was built, so the log can name the peer even though the session failed.
    EXPECT_TRUE(log_.Contains("BasicClient: Failed To Establish Session to PEER"));
    EXPECT_TRUE(log_.Contains("in 4 seconds"));
}

TEST_F(BasicClientTest, DisconnectCancelsAPendingRetry) {
    TestClient client(&window_, "TCP:H:1");
    client.SetRetrySeconds(2);
    ASSERT_TRUE(client.Connect(nullptr));
    client.WaitForAttempts(1);
    // Ensures that there is a pending retry to cancel; an earlier Disconnect could come before it
    // was scheduled.
    log_.WaitFor("Scheduling Connection Retry");
    EXPECT_TRUE(client.Disconnect(false));
    EXPECT_FALSE(client.IsRetryPending());
    const int64_t later = clock_.NowMs() + 10'000;
    // Ten seconds is five times the retry period. A retry that survived would run here, take
    // number 2 and push the requested connection to id 3.
    ASSERT_TRUE(testing::AdvanceUntil(clock_, [&] { return clock_.NowMs() >= later; }));
    // The next attempt is the one asked for now: its connection carries the attempt's number.
    client.SetOutcome(Outcome::Connects);
    ASSERT_TRUE(client.Connect(nullptr));
    client.WaitForAttempts(2);
    window_.DispatchAll(client);
    EXPECT_EQ(client.GetConnectionId(), ConnectionId(2));
}

TEST_F(BasicClientTest, ConnectWhileARetryIsPendingLeavesTheAttemptToTheTimer) {
    TestClient client(&window_, "TCP:H:1");
    client.SetRetrySeconds(30);
    client.ScheduleRetry(-1);
    EXPECT_TRUE(client.Connect("tcp:other:2"));
    // The new URL is adopted, in upper case, although no attempt is made yet. The clock is not
    // advanced, so the 30-second retry cannot run during the test.
    EXPECT_EQ(client.GetName(), "TCP:OTHER:2");
    EXPECT_EQ(client.Attempts(), 0);
}

TEST_F(BasicClientTest, BlockingConnectReturnsOnceConnected) {
    // Without a window the client handles the notices without a dispatch, so the blocked thread
    // needs nobody to pump messages for it.
    TestClient client(nullptr, "TCP:H:1");
    client.SetOutcome(Outcome::Connects);
    EXPECT_TRUE(client.ConnectBlocking(nullptr));
    EXPECT_TRUE(log_.Contains("Basic Client Connected Successfully"));
    // Connected already: false at once, no attempt.
    EXPECT_FALSE(client.ConnectBlocking(nullptr));
    EXPECT_EQ(client.Attempts(), 1);
}

TEST_F(BasicClientTest, BlockingConnectEndsWhenTheAttemptFails) {
    TestClient client(nullptr, "TCP:H:1");
    // The initial outcome refuses the attempt, and with no retry period the call has nothing
    // further to wait for.
    EXPECT_FALSE(client.ConnectBlocking(nullptr));
    EXPECT_TRUE(log_.Contains("Basic Client Connect Failed"));
}

TEST_F(BasicClientTest, BlockingConnectEndsWhenTheSessionFails) {
    TestClient client(nullptr, "TCP:H:1");
    client.SetOutcome(Outcome::SessionFails);
    EXPECT_FALSE(client.ConnectBlocking(nullptr));
}

// Leaves a reconnect pending after a lost connection and then connects while blocking. The call
// has to return false once the timer runs out, and the count stays at the one attempt of the first
// connection.
TEST_F(BasicClientTest, BlockingConnectEndsWhenAPendingReconnectMakesNoAttempt) {
    TestClient client(&window_, "TCP:H:1");
    client.SetReconnectDelay(1);
    client.SetOutcome(Outcome::Connects);
    ASSERT_TRUE(client.Connect(nullptr));
    client.WaitForAttempts(1);
    window_.DispatchAll(client);
    client.Stack(0).transport->GetFront()->OnDisconnect();
    window_.DispatchAll(client);
    ASSERT_TRUE(client.IsRetryPending());

    std::atomic<bool> done{false};
    std::thread mover([&] {
        // The clock moves only once the connect waits: a retry that ran out before would leave
        // the connect to start an attempt of its own.
        log_.WaitFor("Basic Client Blocking on Connect");
        EXPECT_TRUE(testing::AdvanceUntil(clock_, [&] { return done.load(); }))
            << "the blocking connect's end";
    });
    EXPECT_FALSE(client.ConnectBlocking(nullptr));
    // Ends the mover's loop, so it has to come before the join.
    done = true;
    mover.join();
    EXPECT_EQ(client.Attempts(), 1);
}

TEST_F(BasicClientTest, OutboundHeartbeatGoesToTheConnectionAndIsNotDispatched) {
    TestClient client(nullptr, "TCP:H:1");
    client.SetOutcome(Outcome::Connects);
    ASSERT_TRUE(client.ConnectBlocking(nullptr));
    ASSERT_TRUE(client.SendOutboundHeartbeat());
    // The call's return does not show that the heartbeat has been written, so the test waits for
    // the log record before reading the output.
    log_.WaitFor("Sending OutboundHeartBeat Message");
    EXPECT_TRUE(log_.Contains("NET: TCP:H:1 Sending OutboundHeartBeat Message ClientCount=1"));
    const auto written = client.Stack(0).transport->Written();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], Hex("00 00 00 0E 00 00 00 6C 00 00 65 53 F1 00"));
}

TEST_F(BasicClientTest, OutboundHeartbeatWithoutConnectionIsEaten) {
    TestClient client(nullptr, "TCP:H:1");
    // True even without a connection: the request is accepted and the message is dropped later,
    // which only the log shows.
    ASSERT_TRUE(client.SendOutboundHeartbeat());
    log_.WaitFor("Eating OutboundHeartBeat Message");
    EXPECT_TRUE(log_.Contains("NET: TCP:H:1 Eating OutboundHeartBeat Message, NO CLIENTS "));
}

TEST_F(BasicClientTest, GeneratorSendsAHeartbeatEveryInterval) {
    TestClient client(nullptr, "TCP:H:1");
    client.SetOutcome(Outcome::Connects);
    ASSERT_TRUE(client.ConnectBlocking(nullptr));
    client.SetHeartbeatInterval(5);
    // Setting the same interval again must not add a second generator. Two of them would write two
    // heartbeats after 5 seconds and fail the 10-second bound below.
    client.SetHeartbeatInterval(5);
    FakeStack& stack = client.Stack(0);
    const int64_t start = clock_.NowMs();
    ASSERT_TRUE(testing::AdvanceUntil(clock_, [&] { return stack.transport->Written().size() >= 2; }))
        << "the second heartbeat";
    // Two intervals of 5 seconds: the first heartbeat comes after one full interval, not at once.
    EXPECT_GE(clock_.NowMs() - start, 10'000);
    client.StopHeartbeatGenerator();
}

} // namespace
} // namespace TheTovrik
