/*
 * Exercises BasicConnection without a real socket or window. The fixture installs hand-driven
 * clocks and a recording log sink, then builds an endpoint whose messages land in a FakeWindow. A
 * test makes a fake stack's transport connect, receive or refuse, and the endpoint reacts when
 * DispatchAll pumps the window; until then a notice is merely pending. The checks read the
 * endpoint's records, the bytes given to the transport, how the stack was destroyed, and the log.
 * A few tests build an endpoint without a window, whose own dispatcher does the handling, so they
 * wait on a probe instead of pumping.
 */
#include "net/BasicConnection.h"

#include "../util/ClockDriver.h"
#include "../util/RecordingLogSink.h"
#include "ConnectionHarness.h"
#include "DispatchProbe.h"
#include "SharedClock.h"
#include "WireBytes.h"
#include "net/MessageTypes.h"
#include "net/TransactionalMessageBase.h"
#include "platform/Clock.h"
#include "platform/WallClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace TheTovrik {
namespace {

using connectiontest::FakeStack;
using connectiontest::FakeWindow;
using dispatchtest::Probe;
using dispatchtest::ProbeLog;
using testing::Hex;

// A whole number of seconds, so stamps kept in seconds can be compared exactly: divided by 1000 it
// gives 1'700'000'000.
constexpr int64_t kConnectionWallStartMs = 1'700'000'000'000;

// Both connect calls refuse, because here connections come from fake stacks. The two handlers note
// the id and then pass the notice to the base class, so the vectors show which notices got as far
// as a handler.
class RecordingConnection final : public BasicConnection {
public:
    using BasicConnection::BasicConnection;
    // StopActivity has to run in this destructor: left to a base class, a dispatcher thread could
    // still call the overrides below after their vectors are gone.
    ~RecordingConnection() override { StopActivity(); }

    bool Connect(const char*) override { return false; }
    bool ConnectBlocking(const char*) override { return false; }

    // A refused duplicate does not get this far, which is why connects keeps one entry when the
    // same id is announced twice.
    bool HandleConnect(MessageObject* notice) override {
        connects.push_back(notice->GetConnectionId());
        return BasicConnection::HandleConnect(notice);
    }
    bool HandleDisconnect(MessageObject* notice) override {
        disconnects.push_back(notice->GetConnectionId());
        return BasicConnection::HandleDisconnect(notice);
    }

    std::vector<ConnectionId> connects;
    std::vector<ConnectionId> disconnects;
};

// Member order matters. The clocks and the log sink are in place before the endpoint is built, and
// destruction runs the other way: the stacks go first, then the endpoint they refer to, then its
// window, and the clocks last.
class BasicConnectionTest : public ::testing::Test {
protected:
    // Connects a new fake stack and hands its 109 notice to the endpoint.
    FakeStack& Connect(uint64_t id, std::string name) {
        stacks_.push_back(std::make_unique<FakeStack>(connection_, std::move(name)));
        stacks_.back()->transport->Connect(ConnectionId(id));
        // Connecting the transport only queues the notice in the window. The endpoint files its
        // record while the notice is dispatched here, so a test that gets the stack back can use
        // the id at once.
        window_.DispatchAll(connection_);
        // The vector holds pointers, so this reference stays valid when later calls make the
        // vector grow.
        return *stacks_.back();
    }

    platform::ManualClock& clock_ = nettest::SharedManualClock();
    platform::ScopedClock installedClock_{clock_};
    platform::ManualWallClock wall_{kConnectionWallStartMs};
    platform::ScopedWallClock installedWall_{wall_};
    testing::RecordingLogSink log_;
    FakeWindow window_;
    RecordingConnection connection_{&window_, "tcp:host:5000", true};
    std::vector<std::unique_ptr<FakeStack>> stacks_;
};

// Only the endpoint's own name is upper-cased. The debugger name drops the text up to the first
// colon, so "tcp:host:5000" gives "host:5000". A null name returns false but still takes effect:
// the name becomes empty and both thread names change to their N/A forms.
TEST_F(BasicConnectionTest, NameIsUpperCasedButTheThreadKeepsTheCallersText) {
    EXPECT_EQ(connection_.GetName(), "TCP:HOST:5000");
    EXPECT_EQ(connection_.GetDispatcher().GetName(), "BC at: tcp:host:5000");
    EXPECT_EQ(connection_.GetDispatcher().GetDebuggerName(), "host:5000");
    EXPECT_FALSE(connection_.SetName(nullptr));
    EXPECT_EQ(connection_.GetName(), "");
    EXPECT_EQ(connection_.GetDispatcher().GetName(), "BC at: N/A");
    EXPECT_EQ(connection_.GetDispatcher().GetDebuggerName(), "BC:N/A");
}

// An interval of 0 means that heartbeats or monitoring are off; the tests that stop them read 0
// back. A maximum of 0 does not bar connections: other tests file two with this default.
TEST_F(BasicConnectionTest, Defaults) {
    EXPECT_EQ(connection_.GetWriteTimeout(), 30000);
    EXPECT_EQ(connection_.GetConnectionTimeout(), 5000);
    EXPECT_EQ(connection_.GetHeartbeatInterval(), 0);
    EXPECT_EQ(connection_.GetMonitorInterval(), 0);
    EXPECT_EQ(connection_.GetMaxConnections(), 0);
    EXPECT_TRUE(connection_.GetSessionFlag());
    EXPECT_FALSE(connection_.GetPlainMessageFallback());
    EXPECT_EQ(connection_.GetConnectionCount(), 0);
}

TEST_F(BasicConnectionTest, SessionEstablishedNoticeFilesTheConnection) {
    Connect(7, "PEER-A");
    EXPECT_EQ(connection_.GetConnectionCount(), 1);
    EXPECT_TRUE(connection_.HasConnection(ConnectionId(7)));
    EXPECT_TRUE(connection_.IsConnected(ConnectionId(7)));
    EXPECT_EQ(connection_.connects, std::vector<ConnectionId>{ConnectionId(7)});
    EXPECT_EQ(connection_.GetConnectionText(ConnectionId(7)), "PEER-A");
    void* since = nullptr;
    ASSERT_TRUE(connection_.GetConnectionCookie(ConnectionId(7), BasicConnection::kConnectTimeCookie, since));
    // The cookie's pointer value is itself the number, not an address: the wall time of the
    // connect in whole seconds.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(since), static_cast<uintptr_t>(kConnectionWallStartMs / 1000));
    EXPECT_TRUE(log_.Contains("NET: TCP:HOST:5000 Received New Connection From PEER-A"));
}

// The second stack brings the same id under another name. The first record wins: count and text
// stay as they were, and the log names the newcomer.
TEST_F(BasicConnectionTest, DuplicateSessionEstablishedIsRefused) {
    Connect(7, "PEER-A");
    Connect(7, "PEER-B");
    EXPECT_EQ(connection_.GetConnectionCount(), 1);
    EXPECT_EQ(connection_.GetConnectionText(ConnectionId(7)), "PEER-A");
    EXPECT_TRUE(log_.Contains("NET: TCP:HOST:5000 HandleConnect Received Duplicate Session Established from "
                              "PEER-B CONFIGURATION MISMATCH"));
    EXPECT_EQ(connection_.connects.size(), 1u);
}

// The notice has an id but no stack behind it, so there is nothing to file. Dispatch returns false
// and the unique_ptr still frees the notice.
TEST_F(BasicConnectionTest, SessionEstablishedWithoutAStackIsIgnored) {
    auto forged = std::make_unique<MessageObject>(MessageType::kSessionEstablished, 0, 0, true);
    forged->SetConnectionId(ConnectionId(9));
    EXPECT_FALSE(connection_.GetDispatcher().Dispatch(forged.get()));
    EXPECT_EQ(connection_.GetConnectionCount(), 0);
}

// Lookups by an id that was not filed fail softly: the text is a fixed placeholder and the cookie
// calls return false, so callers must check the result before they use the value.
TEST_F(BasicConnectionTest, UnknownConnectionHasNoTextNorCookies) {
    EXPECT_EQ(connection_.GetConnectionText(ConnectionId(3)), "INVALID CONNECTION");
    EXPECT_FALSE(connection_.SetConnectionCookie(ConnectionId(3), 1, nullptr));
    void* value;
    EXPECT_FALSE(connection_.GetConnectionCookie(ConnectionId(3), 1, value));
    EXPECT_FALSE(connection_.RemoveConnectionCookie(ConnectionId(3), 1));
    EXPECT_FALSE(connection_.IsConnected(ConnectionId(3)));
}

TEST_F(BasicConnectionTest, ConnectionCookiesAndText) {
    Connect(7, "PEER-A");
    // The number 42 travels inside the pointer itself, so nothing is allocated and removing the
    // cookie has nothing to free.
    EXPECT_TRUE(connection_.SetConnectionCookie(ConnectionId(7), 5, reinterpret_cast<void*>(uintptr_t{42})));
    void* value = nullptr;
    ASSERT_TRUE(connection_.GetConnectionCookie(ConnectionId(7), 5, value));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(value), 42u);
    EXPECT_TRUE(connection_.RemoveConnectionCookie(ConnectionId(7), 5));
    EXPECT_FALSE(connection_.GetConnectionCookie(ConnectionId(7), 5, value));
    connection_.SetConnectionText(ConnectionId(7), "renamed");
    EXPECT_EQ(connection_.GetConnectionText(ConnectionId(7)), "renamed");
}

TEST_F(BasicConnectionTest, SendWritesAPackedCopyAndLeavesTheMessageWithTheCaller) {
    FakeStack& stack = Connect(7, "PEER-A");
    MessageObject message(1001, 1, 2, true);
    message.WriteU16(0xABCD);
    EXPECT_TRUE(connection_.Send(ConnectionId(7), &message, true));
    ASSERT_EQ(stack.transport->Written().size(), 1u);
    // The frame is big-endian. 00 00 00 0C is the total size 12, the same as GetSize gives below,
    // 03 E9 is type 1001, 00 01 is command 1, and AB CD is the body.
    EXPECT_EQ(stack.transport->Written()[0], Hex("00 00 00 0C 02 00 03 E9 00 01 AB CD"));
    EXPECT_EQ(message.GetSize(), 12);
    // The same message can be sent again because the first Send wrote a copy. This one fails only
    // because id 8 was not filed.
    EXPECT_FALSE(connection_.Send(ConnectionId(8), &message, true));
}

// A refused write has two stages: Send returns false and starts a forced disconnect, and the
// record goes when the resulting notice is dispatched. Code running between the two still finds
// the connection.
TEST_F(BasicConnectionTest, RefusedWriteForceDisconnectsTheConnection) {
    FakeStack& stack = Connect(7, "PEER-A");
    stack.transport->Refuse();
    MessageObject message(1001, 0, 1, true);
    EXPECT_FALSE(connection_.Send(ConnectionId(7), &message, true));
    EXPECT_TRUE(log_.Contains("Forcing Remote Disconnect from PEER-A"));
    // The record stays until the stack's disconnect notice has been handled.
    EXPECT_TRUE(connection_.HasConnection(ConnectionId(7)));
    EXPECT_EQ(window_.DispatchAll(connection_), std::vector<int32_t>{MessageType::kDisconnectNotice});
    EXPECT_FALSE(connection_.HasConnection(ConnectionId(7)));
    EXPECT_EQ(connection_.disconnects, std::vector<ConnectionId>{ConnectionId(7)});
    // Destroyed lists the argument of each destruction. It is 0 for a broken link and 1 where the
    // endpoint itself closes a working one, as in the CloseThis and Shutdown tests.
    EXPECT_EQ(stack.transport->Destroyed(), std::vector<int>{0}) << "closed at once: the link is broken";
}

TEST_F(BasicConnectionTest, SendToAllTriesEveryConnection) {
    FakeStack& a = Connect(7, "PEER-A");
    FakeStack& b = Connect(8, "PEER-B");
    MessageObject message(1001, 0, 1, true);
    // A ConnectionId without a value addresses all connections.
    EXPECT_TRUE(connection_.SendMessage(&message, ConnectionId(), 0));
    EXPECT_EQ(a.transport->Written().size(), 1u);
    EXPECT_EQ(b.transport->Written().size(), 1u);
}

// Having no one to send to counts as failure, not as an empty success. The log looks up the text
// of the missing id, hence INVALID CONNECTION, and shows the last argument as Y for 1 and N for 0.
TEST_F(BasicConnectionTest, SendMessageToAllWithoutConnectionsFailsAndSaysHow) {
    MessageObject message(1001, 0, 1, true);
    EXPECT_FALSE(connection_.SendMessage(&message, ConnectionId(), 1));
    EXPECT_TRUE(log_.Contains("BasicConn: URL: TCP:HOST:5000 Send Failed to INVALID CONNECTION Synch = Y"));
    EXPECT_FALSE(connection_.SendMessage(&message, ConnectionId(), 0));
    EXPECT_TRUE(log_.Contains("Synch = N"));
}

// A transaction to all connections is refused before its entry is taken over. std::move is only a
// cast, so the entry is still held here after the call, and the caller keeps ownership.
TEST_F(BasicConnectionTest, TransactionToAllIsRefusedWithoutFilingIt) {
    ProbeLog entryLog;
    auto entry = Probe(entryLog);
    TransactionalMessageBase request(1003, 100, 0, 1);
    EXPECT_FALSE(connection_.SendTransaction(&request, ConnectionId(), std::move(entry), 30));
    EXPECT_NE(entry, nullptr);
    EXPECT_TRUE(log_.Contains("PostSendTransaction Failed MultiCast Not Allowed"));
}

TEST_F(BasicConnectionTest, TransactionReplyReachesItsEntry) {
    FakeStack& stack = Connect(7, "PEER-A");
    ProbeLog entryLog;
    TransactionalMessageBase request(1003, 100, 0, 1);
    ASSERT_TRUE(connection_.SendTransaction(&request, ConnectionId(7), Probe(entryLog), 30));
    EXPECT_EQ(stack.transport->Written().size(), 1u);

    auto reply = std::make_unique<TransactionalMessageBase>(1003, 0, 0, 1);
    // The id copied from the request is what ties the reply to the waiting entry. It is taken
    // after sending, when the request has its final id.
    reply->SetTransactionId(request.GetTransactionId());
    ASSERT_TRUE(stack.transport->Receive(std::move(reply)));
    window_.DispatchAll(connection_);
    EXPECT_EQ(entryLog.Calls(), std::vector<int32_t>{1003});
}

// No connection is filed in this test, so sending fails. The entry must then stay silent for good:
// neither an expiry sweep 100 seconds ahead, far past its limit of 1, nor a late reply with the
// same id may call it.
TEST_F(BasicConnectionTest, UnsentTransactionIsDeactivatedAndNeverTimesOut) {
    ProbeLog entryLog;
    TransactionalMessageBase request(1003, 100, 0, 1);
    EXPECT_FALSE(connection_.SendTransaction(&request, ConnectionId(7), Probe(entryLog), 1));
    EXPECT_TRUE(log_.Contains("PostSendTransaction Failed on Proto INVALID CONNECTION"));
    connection_.GetDispatcher().ExpireTransactions(Dispatcher::NowSeconds() + 100, true);
    auto reply = std::make_unique<TransactionalMessageBase>(1003, 0, 0, 1);
    reply->SetTransactionId(request.GetTransactionId());
    connection_.GetDispatcher().Dispatch(reply.get());
    EXPECT_EQ(entryLog.Count(), 0u);
}

// The notice is dropped before the HandleDisconnect override runs, so disconnects stays empty and
// the log tells it by the sender's name.
TEST_F(BasicConnectionTest, DisconnectNoticeForAnUnknownConnectionIsDiscarded) {
    auto notice = std::make_unique<MessageObject>(MessageType::kDisconnectNotice, 0, 0, true);
    notice->SetConnectionId(ConnectionId(4));
    notice->SetSender("GONE");
    EXPECT_FALSE(connection_.GetDispatcher().Dispatch(notice.get()));
    EXPECT_TRUE(log_.Contains("NET: TCP:HOST:5000 DISCONNECT Recieved for UNKNOWN CONN GONE Discarding"));
    EXPECT_TRUE(connection_.disconnects.empty());
}

// The failure notice is dispatched directly, but it only starts the disconnect. That puts a second
// notice in the window, and the record and its stack go when DispatchAll handles it.
TEST_F(BasicConnectionTest, SendFailedNoticeDisconnects) {
    FakeStack& stack = Connect(7, "PEER-A");
    auto notice = std::make_unique<MessageObject>(MessageType::kSendFailed, 5, 0, true);
    notice->SetFailedType(1003);
    notice->SetConnectionId(ConnectionId(7));
    notice->SetSender("PEER-A");
    EXPECT_FALSE(connection_.GetDispatcher().Dispatch(notice.get()));
    EXPECT_TRUE(log_.Contains(
        "NET: CONNECTION TCP:HOST:5000 Asynch Send Type:1003 Cmd:5 Failed to PEER-A DISCONNECTING"));
    window_.DispatchAll(connection_);
    EXPECT_FALSE(connection_.HasConnection(ConnectionId(7)));
    EXPECT_EQ(stack.transport->Destroyed(), std::vector<int>{0}) << "closed at once: the link is broken";
}

// Unlike a forced disconnect, CloseThis needs no pump: the record is gone when it returns, so the
// second call for id 7 finds nothing. An id without a value is refused and does not mean all
// connections here.
TEST_F(BasicConnectionTest, CloseThisRemovesTheRecordThenDestroysTheStack) {
    FakeStack& stack = Connect(7, "PEER-A");
    EXPECT_FALSE(connection_.CloseThis(ConnectionId()));
    EXPECT_TRUE(connection_.CloseThis(ConnectionId(7)));
    EXPECT_FALSE(connection_.CloseThis(ConnectionId(7)));
    EXPECT_EQ(stack.transport->Destroyed(), std::vector<int>{1});
}

TEST_F(BasicConnectionTest, ShutdownClosesEveryStack) {
    FakeStack& a = Connect(7, "PEER-A");
    FakeStack& b = Connect(8, "PEER-B");
    EXPECT_TRUE(connection_.Shutdown(false));
    EXPECT_EQ(connection_.GetConnectionCount(), 0);
    EXPECT_EQ(a.transport->Destroyed(), std::vector<int>{1});
    EXPECT_EQ(b.transport->Destroyed(), std::vector<int>{1});
    EXPECT_TRUE(log_.Contains("NET: TCP:HOST:5000 BasicConnection::Shutdown()"));
    MessageObject late(1001, 0, 1, true);
    // Posting after a shutdown must be refused, not queued. The message is a local variable, so no
    // one else may take it over.
    EXPECT_FALSE(connection_.PostToDispatcher(&late));
}

TEST_F(BasicConnectionTest, ForceDisconnectOfAllRaisesANoticePerConnection) {
    FakeStack& a = Connect(7, "PEER-A");
    FakeStack& b = Connect(8, "PEER-B");
    EXPECT_TRUE(connection_.CloseConnections(true));
    // The two trailing spaces are part of the match, since this path logs no peer name after
    // "from". Both records remain until their notices are dispatched below.
    EXPECT_EQ(log_.Count("Forcing Remote Disconnect from  "), 2u);
    EXPECT_EQ(window_.DispatchAll(connection_),
              (std::vector<int32_t>{MessageType::kDisconnectNotice, MessageType::kDisconnectNotice}));
    EXPECT_EQ(connection_.GetConnectionCount(), 0);
    EXPECT_EQ(a.transport->Destroyed(), std::vector<int>{0});
    EXPECT_EQ(b.transport->Destroyed(), std::vector<int>{0});
}

// The handler runs on the endpoint's own dispatcher, so the test waits for the probe instead of
// pumping a window. The probe is declared first and thus outlives the endpoint that calls it.
TEST_F(BasicConnectionTest, MessagesGoToTheDispatcherWithoutAWindow) {
    ProbeLog probe;
    RecordingConnection plain("TCP:X:1", false);
    ASSERT_TRUE(plain.GetDispatcher().RegisterHandler(1001, 0, Probe(probe)));
    FakeStack stack(plain, "PEER");
    ASSERT_TRUE(stack.transport->Receive(std::make_unique<MessageObject>(1001, 0, 1, true)));
    probe.WaitForCalls(1);
}

TEST_F(BasicConnectionTest, ClosedWindowLeavesTheMessageWithTheCaller) {
    window_.Close();
    MessageObject message(1001, 0, 1, true);
    EXPECT_FALSE(connection_.DeliverMessage(&message));
}

// The endpoint may outlive its window: what arrives then is refused and freed by the stack that
// read it, never handed to the window's memory nor to the dispatcher. However much the peer goes
// on sending, the log gets one line, at the endpoint's end.
TEST_F(BasicConnectionTest, MessagesForAWindowThatWentAreDroppedAndToldInOneLineAtTheEnd) {
    constexpr int kSent = 50;
    {
        auto window = std::make_unique<FakeWindow>();
        RecordingConnection windowed(window.get(), "TCP:X:1", false);
        FakeStack stack(windowed, "PEER");
        window.reset();
        for (int i = 1; i <= kSent; ++i)
            EXPECT_FALSE(stack.transport->Receive(std::make_unique<MessageObject>(1001, i, 1, true)));
        // Nothing is logged while the endpoint lives. The line appears when the scope ends, and
        // its last command is 50 because the loop used i as the command.
        EXPECT_EQ(log_.Count("TCP:X:1 "), 0u);
    }
    EXPECT_EQ(log_.Count("TCP:X:1 "), 1u);
    EXPECT_TRUE(log_.Contains("NET: TCP:X:1 could not deliver 50 received messages, the last Type=1001,CMD=50"));
}

// Heartbeats

TEST_F(BasicConnectionTest, ReceivedHeartbeatIsDeletedAndCountsAsTraffic) {
    // Connecting already stamped the cookie, so the wall clock moves on 30 seconds to tell a new
    // stamp from the old one: 1'700'000'030 instead of 1'700'000'000. The body holds 1, which
    // shows that the stamp comes from the local clock and not from the peer.
    FakeStack& stack = Connect(7, "PEER-A");
    wall_.Advance(30'000);
    auto heartbeat = std::make_unique<MessageObject>(MessageType::kHeartbeat, 0, 0, true);
    heartbeat->WriteU32(1);
    ASSERT_TRUE(stack.transport->Receive(std::move(heartbeat)));
    EXPECT_EQ(window_.DispatchAll(connection_), std::vector<int32_t>{MessageType::kHeartbeat});
    void* last = nullptr;
    ASSERT_TRUE(stack.transport->GetCookieJar().Get(StackCookie::kLastHeartbeat, last));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(last), static_cast<uintptr_t>(kConnectionWallStartMs / 1000 + 30));
}

TEST_F(BasicConnectionTest, MonitorReportsASilentConnectionOnceTheLimitIsReached) {
    FakeStack& stack = Connect(7, "PEER-A"); // the 109 notice stamped the last-heartbeat cookie
    connection_.SetMonitorIntervalValue(4);  // limit 10 seconds
    // At 9 seconds the age is below the limit and nothing is queued. One second more makes it
    // exactly 10, which is enough: the limit itself already counts as missed.
    wall_.Advance(9'000);
    connection_.CheckHeartbeats();
    EXPECT_EQ(window_.Pending(), 0u);
    wall_.Advance(1'000);
    connection_.CheckHeartbeats();
    EXPECT_TRUE(
        log_.Contains("NET: TCP:HOST:5000 Missed HB Detected from PEER-A Calling OnMissed HeartBeat Last "
                      "HB was 10Seconds ago"));
    // The report resets the age: nothing more until another limit has passed.
    connection_.CheckHeartbeats();
    // One call pumps both messages: handling the missed heartbeat queues the disconnect notice,
    // and the window goes on until it is empty.
    EXPECT_EQ(window_.DispatchAll(connection_),
              (std::vector<int32_t>{MessageType::kHeartbeatMissed, MessageType::kDisconnectNotice}));
    EXPECT_TRUE(log_.Contains(
        "NET: CONNECTION TCP:HOST:5000 Failed to Receive HeartBeat From INTERNAL DISCONNECTING"));
    EXPECT_FALSE(connection_.HasConnection(ConnectionId(7)));
    EXPECT_EQ(stack.transport->Destroyed(), std::vector<int>{0}) << "closed at once: the peer is silent";
}

// A stamp 100 seconds ahead of the wall clock must not be taken for a great age, and a stack
// without the cookie is not judged at all, even after 1000 silent seconds.
TEST_F(BasicConnectionTest, MonitorSkipsStacksWithoutHeartbeatCookieAndFutureStamps) {
    FakeStack& stack = Connect(7, "PEER-A");
    connection_.SetMonitorIntervalValue(4);
    stack.transport->GetCookieJar().Change(
        StackCookie::kLastHeartbeat, reinterpret_cast<void*>(uintptr_t{kConnectionWallStartMs / 1000 + 100}), false);
    connection_.CheckHeartbeats();
    stack.transport->GetCookieJar().Remove(StackCookie::kLastHeartbeat);
    wall_.Advance(1'000'000);
    connection_.CheckHeartbeats();
    EXPECT_EQ(window_.Pending(), 0u);
}

TEST_F(BasicConnectionTest, MonitorTimerReportsWithoutBeingCalled) {
    Connect(7, "PEER-A");
    connection_.SetHeartbeatMonitorInterval(4);
    EXPECT_EQ(connection_.GetMonitorInterval(), 4);
    // Two clocks are at work. The wall clock decides how old the last heartbeat is, while clock_
    // drives the timer, so the age is set first and AdvanceUntil then moves the timer until a
    // report is pending.
    wall_.Advance(10'000);
    ASSERT_TRUE(testing::AdvanceUntil(clock_, [&] { return window_.Pending() > 0; }))
        << "the missed heartbeat";
    EXPECT_EQ(window_.Next()->GetType(), MessageType::kHeartbeatMissed);
    connection_.StopHeartbeatMonitor();
    EXPECT_EQ(connection_.GetMonitorInterval(), 0);
}

TEST_F(BasicConnectionTest, OutboundHeartbeatOvertakesQueuedMessagesAndIsDeletedHere) {
    ProbeLog heartbeats;
    RecordingConnection plain("TCP:X:1", false);
    // The endpoint comes with its own heartbeat handler. It has to go first so that the probe can
    // take its place and keep the message for inspection.
    plain.GetDispatcher().UnregisterHandler(MessageType::kHeartbeat, 0);
    ASSERT_TRUE(plain.GetDispatcher().RegisterHandler(MessageType::kHeartbeat, 0, Probe(heartbeats, true)));
    ASSERT_TRUE(plain.SendOutboundHeartbeat());
    heartbeats.WaitForCalls(1);
    // The probe fills kept from the dispatcher's thread, so it is read under the probe's lock.
    std::lock_guard guard(heartbeats.lock);
    MessageObject& heartbeat = *heartbeats.kept.at(0);
    EXPECT_EQ(heartbeat.GetKind(), MessageKind::OutboundHeartbeat);
    heartbeat.SeekToBody();
    EXPECT_EQ(heartbeat.ReadU32(), static_cast<uint32_t>(kConnectionWallStartMs / 1000));
    EXPECT_TRUE(log_.Contains("NET: TCP:X:1 Posting OutboundHeartBeat Message "));
}

// Setting 0 stops generation without a second "Enabling" line, so the count stays at 1.
TEST_F(BasicConnectionTest, GeneratorIntervalSettingIsLoggedAndStops) {
    connection_.SetHeartbeatInterval(5);
    EXPECT_EQ(connection_.GetHeartbeatInterval(), 5);
    EXPECT_TRUE(log_.Contains("NET: TCP:HOST:5000 Enabling HeartBeat Generation. Interval =  5"));
    connection_.SetHeartbeatInterval(0);
    EXPECT_EQ(connection_.GetHeartbeatInterval(), 0);
    EXPECT_EQ(log_.Count("Enabling HeartBeat Generation"), 1u);
}

} // namespace
} // namespace TheTovrik
