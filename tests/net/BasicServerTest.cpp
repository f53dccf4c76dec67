/*
 * Runs BasicServer over real TCP sockets on the loopback interface and checks how it accepts,
 * limits, closes and restarts. An accept thread hands each client to a listener queue thread,
 * which builds the stack, and a notice then reaches the server's HandleConnect. These steps run on
 * different threads, so the tests wait for a counted event or a log line before they assert. Some
 * tests hold a thread at a chosen point to fix an order that would otherwise vary. Others check on
 * which thread messages are read and dispatched.
 */
#include "net/BasicServer.h"
#include "../common/BoundedWait.h"

#include "net/BasicClient.h"

#include "../util/RecordingLogSink.h"
#include "net/LowLevelProtocolMsg.h"
#include "net/MessageTypeRegistry.h"
#include "net/MessageTypes.h"
#include "net/ModuleToken.h"
#include "net/PipeServer.h"
#include "net/RegularDispatchEntry.h"
#include "platform/Process.h"
#include "platform/Reactor.h"
#include "platform/ThreadTaskQueue.h"
#include "platform/WaitableEvent.h"
#include "util/TimedWait.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TheTovrik {
namespace {

// These texts must match the server's log exactly, since tests also use them to count steps and to
// wait for them.
constexpr const char* kSucceeded = "NET: ProtocolServer CreateClient SUCCEEDED for ";
constexpr const char* kFailed = "NET: ProtocolServer CreateClient **FAILED** Closing Connection for ";
constexpr const char* kAdded = "NET: New Connection Successfully Added to Listener Queue";
constexpr const char* kCallingAccept = " Calling AcceptIt";
constexpr const char* kAcceptEndPosted = "NET: AcceptEnd Message SUCCESSFULLY Posted to Basic Server";
// Starts with the bracket that closes the reason code, so "Reason(24" and this text join into one
// line.
constexpr const char* kRestarting = ") Attempting to restart protocol server";

// Counts what the endpoint reports, so that tests wait for the event that proves a step.
class TestServer final : public BasicServer {
public:
    explicit TestServer(const char* url) : BasicServer(url, false) {}
    // Shutdown runs here, while the lock, the condition and the overrides still exist, because the
    // server's threads may call Listen or HandleConnect until it returns.
    ~TestServer() override { Shutdown(false); }

    bool Listen(const char* url) override {
        // The base call comes first and outside the lock. A count seen by WaitForListens therefore
        // means that the attempt is over, and waiting threads are not blocked while it runs.
        // Failed attempts count too.
        const bool listening = BasicServer::Listen(url);
        std::lock_guard guard(lock_);
        ++listens_;
        changed_.notify_all();
        return listening;
    }
    bool HandleConnect(MessageObject* notice) override {
        // The base class is not called; the test only needs the id. Ids are kept in order of
        // arrival.
        std::lock_guard guard(lock_);
        connected_.push_back(notice->GetConnectionId());
        changed_.notify_all();
        return false;
    }

    ConnectionId WaitForConnected(size_t count) {
        std::unique_lock guard(lock_);
        // On a timeout the id without a value comes back, so the vector is not read past its end.
        // The count starts at 1: WaitForConnected(2) returns connected_[1].
        if (!WaitOrFail(changed_, guard, [&] { return connected_.size() >= count; }, "a connection"))
            return ConnectionId();
        return connected_[count - 1];
    }
    void WaitForListens(int count) {
        std::unique_lock guard(lock_);
        WaitOrFail(changed_, guard, [&] { return listens_ >= count; }, "the server to listen");
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<ConnectionId> connected_;
    int listens_ = 0;
};

// A plain client socket on the loopback interface; reads give up after ten seconds.
class LoopbackClient {
public:
    explicit LoopbackClient(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Ten seconds and no microseconds. After that a read returns -1, so a missing close makes
        // SeesClose return false instead of hanging the test.
        timeval limit{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        // The kernel completes the handshake for a listening socket before accept is called, so
        // IsConnected does not show that the server has accepted the client.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~LoopbackClient() { ::close(fd_); }

    bool IsConnected() const { return connected_; }
    // True when the server closed the connection: the read sees the end of the stream.
    bool SeesClose() {
        char byte;
        // Only the end of the stream reads as 0. Data gives 1, and a timeout or an error gives -1.
        return ::read(fd_, &byte, 1) == 0;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// Reduces the log to the sequence of the given parts, in the order the records were written. A
// record that holds several parts adds one text for each, in the order of the parts list.
std::vector<std::string> TextsWith(testing::RecordingLogSink& log, const std::vector<std::string>& parts) {
    std::vector<std::string> texts;
    for (const auto& record : log.Records())
        for (const auto& part : parts)
            if (record.text.find(part) != std::string::npos)
                texts.push_back(part);
    return texts;
}

TEST(BasicServerTest, ListensOnAPortOfTheSystemsChoiceAndBuildsAStackPerClient) {
    testing::RecordingLogSink log;
    TestServer server(nullptr);
    EXPECT_EQ(server.GetListenPort(), 0);
    // Port 0 lets the system pick a free port, so tests do not collide. GetListenPort gives the
    // real number once Listen has succeeded.
    ASSERT_TRUE(server.Listen("TCP:0:127.0.0.1|RAW"));
    const uint16_t port = server.GetListenPort();
    ASSERT_NE(port, 0);

    LoopbackClient client(port);
    ASSERT_TRUE(client.IsConnected());
    const ConnectionId id = server.WaitForConnected(1);
    EXPECT_FALSE(id.IsNone());
    EXPECT_EQ(server.GetConnectionCount(), 1);
    log.WaitFor(kSucceeded);
    // Written by the accept thread after it queued the connection, so perhaps after the queue
    // thread built its stack.
    log.WaitFor(kAdded);

    EXPECT_TRUE(server.DisconnectClient(id));
    EXPECT_TRUE(client.SeesClose());
    // The first call removed the connection, so the same id is now unknown.
    EXPECT_FALSE(server.DisconnectClient(id));
}

TEST(BasicServerTest, ASecondListenWhileListeningFailsAndLogsBothUrls) {
    testing::RecordingLogSink log;
    TestServer server("TCP:0:127.0.0.1|RAW");
    // Without a URL of its own the call falls back to the one given to the constructor, which is
    // also the second URL in the log line below.
    ASSERT_TRUE(server.Connect(nullptr));
    const uint16_t port = server.GetListenPort();
    EXPECT_FALSE(server.Listen("TCP:0|RAW"));
    EXPECT_TRUE(log.Contains(
        "BasicServer: Failing Connect Call for Url TCP:0|RAW Already Connected AT:TCP:0:127.0.0.1|RAW"));
    EXPECT_EQ(server.GetListenPort(), port);
}

TEST(BasicServerTest, UrlsWithoutAWorkingListenerLeaveTheEndpointWithoutOne) {
    testing::RecordingLogSink log;
    TestServer server(nullptr);
    EXPECT_FALSE(server.Listen(nullptr));
    // Each URL fails in its own way: a protocol without a listener here, a port that is not a
    // number, a port above 65535, and pipes with and without a name. None may leave a listener
    // behind.
    for (const char* url :
         {"UDP:0|RAW", "TCP:notaport|RAW", "TCP:70000", "NPIPE:tovrik_test_pipe", "NPIPE"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(server.Listen(url));
        EXPECT_EQ(server.GetListenPort(), 0);
    }
    // Nothing was left listening: a working URL still listens.
    EXPECT_TRUE(server.Listen("TCP:0:127.0.0.1"));
}

TEST(BasicServerTest, APipeListenerTakesItsNameButNeverRuns) {
    TestServer server(nullptr);
    const ModuleToken token("NPIPE:tovrik_test_pipe");
    PipeServer pipe(token, server, 0);
    EXPECT_EQ(pipe.GetPipeName(), "tovrik_test_pipe");
    EXPECT_FALSE(pipe.IsRunning());
    EXPECT_EQ(pipe.GetLastErrorCode(), static_cast<uint32_t>(EOPNOTSUPP));
    EXPECT_EQ(pipe.AcceptIt(), 0);
    // AcceptIt returning 0 with errno 0 means an orderly end, not an accept failure. What went
    // wrong at construction is kept in GetLastErrorCode instead.
    EXPECT_EQ(errno, 0);

    // A name of exactly kNameSize characters is already too long. It fails with EINVAL, where a
    // name that fits gets EOPNOTSUPP.
    const ModuleToken longName(("NPIPE:" + std::string(PipeServer::kNameSize, 'P')).c_str());
    PipeServer tooLong(longName, server, 0);
    EXPECT_FALSE(tooLong.IsRunning());
    EXPECT_EQ(tooLong.GetLastErrorCode(), static_cast<uint32_t>(EINVAL));
}

TEST(BasicServerTest, ClientsConnectingTogetherAreAcceptedOneAfterTheOther) {
    testing::RecordingLogSink log;
    TestServer server(nullptr);
    ASSERT_TRUE(server.Listen("TCP:0:127.0.0.1|RAW"));
    LoopbackClient first(server.GetListenPort());
    LoopbackClient second(server.GetListenPort());
    LoopbackClient third(server.GetListenPort());
    server.WaitForConnected(3);
    log.WaitForCount(kSucceeded, 3);
    // Three clients need four accept calls: after the third stack is built, the accept thread
    // calls again and waits for a client that does not come. Waiting for the fourth makes the
    // sequence complete before it is read.
    log.WaitForCount(kCallingAccept, 4);
    const std::vector<std::string> order = TextsWith(log, {kCallingAccept, kSucceeded});
    // The accept thread waits for each stack before it accepts again.
    const std::vector<std::string> expected = {kCallingAccept, kSucceeded, kCallingAccept, kSucceeded,
                                               kCallingAccept, kSucceeded, kCallingAccept};
    std::vector<std::string> head = order;
    // Cuts off what may follow the expected seven texts. A shorter log is not padded, so a missing
    // step still fails the comparison.
    head.resize(std::min(order.size(), expected.size()));
    EXPECT_EQ(head, expected);
}

TEST(BasicServerTest, AFullListenerClosesTheNextClientAndKeepsAccepting) {
    testing::RecordingLogSink log;
    TestServer server(nullptr);
    // Set before Listen, because a listener takes its maximum when it starts.
    server.SetMaxConnections(1);
    EXPECT_EQ(server.GetMaxConnections(), 1);
    ASSERT_TRUE(server.Listen("TCP:0:127.0.0.1|RAW"));
    LoopbackClient first(server.GetListenPort());
    const ConnectionId id = server.WaitForConnected(1);

    LoopbackClient second(server.GetListenPort());
    // The second client gets through the TCP handshake and is closed afterwards, so the refusal
    // shows as the end of the stream, not as a failed connect.
    EXPECT_TRUE(second.SeesClose());
    EXPECT_TRUE(log.Contains(kFailed));
    EXPECT_EQ(server.GetConnectionCount(), 1);

    // Once the first has gone, the next client gets a stack again.
    ASSERT_TRUE(server.DisconnectClient(id));
    EXPECT_TRUE(first.SeesClose());
    // A maximum changed while listening waits for the next listener.
    server.SetMaxConnections(5);
    // The limit is still 1 here. This client gets in because the first one freed its place, not
    // because of the new maximum.
    LoopbackClient third(server.GetListenPort());
    server.WaitForConnected(2);
}

TEST(BasicServerTest, StoppingTheListenerEndsAcceptingWithCodeZeroAndNoRestart) {
    testing::RecordingLogSink log;
    {
        TestServer server(nullptr);
        ASSERT_TRUE(server.Listen("TCP:0:127.0.0.1|RAW"));
        LoopbackClient client(server.GetListenPort());
        server.WaitForConnected(1);
        // CloseConnections also stops the listener: the port reads 0 afterwards and the client
        // sees its connection end.
        EXPECT_TRUE(server.CloseConnections(false));
        EXPECT_EQ(server.GetListenPort(), 0);
        EXPECT_TRUE(client.SeesClose());
        EXPECT_TRUE(log.Contains(kAcceptEndPosted));
        EXPECT_TRUE(log.Contains("TCP Server Shutting Down Thread Terminated gracefully"));
        // Listening again is allowed once the listener has gone. (The first listener may have
        // been stopped before it called accept again for the next client.)
        const size_t accepts = log.Count(kCallingAccept);
        // A null URL listens again on the address used before.
        ASSERT_TRUE(server.Listen(nullptr));
        log.WaitForCount(kCallingAccept, accepts + 1);
    }
    // One for the listener stopped by CloseConnections and one for the second listener, which the
    // server's destructor stops. The check must therefore stand after the inner scope.
    EXPECT_EQ(log.Count(kAcceptEndPosted), 2u);
    EXPECT_FALSE(log.Contains("AcceptIt Returned Error Code"));
    EXPECT_FALSE(log.Contains(kRestarting));
}

// Holds the listener queue thread inside the stack builder until the test lets it go, so that
// the accept thread waits for the hand-over instead of being in accept.
class HeldBuildServer final : public BasicServer {
public:
    HeldBuildServer() : BasicServer(nullptr, false) {}
    ~HeldBuildServer() override { Shutdown(false); }

    void WaitForBuildEntered() { WaitForEvent(entered_, "entered"); }
    void LetBuildEnd() { released_.Set(); }

protected:
    StackElement* CreateConnection(intptr_t, ProtocolServer*) override {
        // Tells the test that the queue thread is inside the builder, then blocks it there.
        // Returning null afterwards means that no stack was built, and the client's connection is
        // closed.
        entered_.Set();
        WaitForEvent(released_, "released");
        return nullptr;
    }

private:
    platform::WaitableEvent entered_{true, false};
    platform::WaitableEvent released_{true, false};
};

TEST(BasicServerTest, AListenerStoppedWhileAStackIsBeingBuiltStillEndsAcceptingWithCodeZero) {
    testing::RecordingLogSink log;
    HeldBuildServer server;
    ASSERT_TRUE(server.Listen("TCP:0:127.0.0.1|RAW"));
    LoopbackClient client(server.GetListenPort());
    server.WaitForBuildEntered();
    constexpr const char* kStopping = "THREADBASE: Stop: method called on thread ";
    // Other threads may have logged a stop already, so the test counts from here. Two more mean
    // that both the accept thread and the listener queue have been told to stop.
    const size_t stops = log.Count(kStopping);
    // The accept thread is stopped first and the listener queue second; the build is let go only
    // once the accept thread has ended, having never come back to accept.
    std::thread releaser([&] {
        log.WaitForCount(kStopping, stops + 2);
        server.LetBuildEnd();
    });
    // This call cannot finish while the build is held, so the release has to come from another
    // thread.
    EXPECT_TRUE(server.CloseConnections(false));
    releaser.join();
    EXPECT_TRUE(client.SeesClose());
    // A single accept call shows that the accept thread went from the hand-over straight to its
    // end.
    EXPECT_EQ(log.Count(kCallingAccept), 1u);
    EXPECT_EQ(log.Count(kAcceptEndPosted), 1u);
    EXPECT_FALSE(log.Contains(kRestarting));
}

TEST(BasicServerTest, AnAcceptFailureClosesEveryClientAndListensAgain) {
    testing::RecordingLogSink log;
    TestServer server(nullptr);
    ASSERT_TRUE(server.Listen("TCP:0:127.0.0.1|RAW"));
    server.WaitForListens(1);
    LoopbackClient client(server.GetListenPort());
    server.WaitForConnected(1);

    // The failure is not provoked but posted, as the message the accept thread sends when it ends.
    // The code 24 in its body is not 0, so the server treats it as an error and restarts.
    auto end = std::make_unique<LowLevelProtocolMsg>(MessageType::kAcceptEnd, ConnectionId());
    end->WriteU32(24);
    ASSERT_TRUE(server.PostToDispatcher(end.get()));
    // A successful post hands the message to the dispatcher, so the unique_ptr must let go. Had
    // the post failed, ASSERT_TRUE would have left the test and the message would still be freed
    // here.
    end.release();
    server.WaitForListens(2);
    EXPECT_TRUE(log.Contains("NET: Accepting of Connections on TCP:0:127.0.0.1|RAW Failed Reason(24" +
                             std::string(kRestarting)));
    EXPECT_TRUE(client.SeesClose());

    // The port is asked for again, because the URL says port 0 and the new listener may have got
    // another number.
    LoopbackClient again(server.GetListenPort());
    server.WaitForConnected(2);
}

TEST(BasicServerTest, AServerListensAtOnceOnThePortOfOneThatClosedItsClientAndEnded) {
    testing::RecordingLogSink log;
    uint16_t port = 0;
    {
        TestServer first(nullptr);
        ASSERT_TRUE(first.Listen("TCP:0:127.0.0.1|RAW"));
        port = first.GetListenPort();
        LoopbackClient client(port);
        ASSERT_TRUE(client.IsConnected());
        // The server closes first, so its end of the connection is left in TIME-WAIT.
        ASSERT_TRUE(first.DisconnectClient(first.WaitForConnected(1)));
        EXPECT_TRUE(client.SeesClose());
    }
    TestServer second(nullptr);
    // The old connection in TIME-WAIT still uses this port. Binding to it at once works only if
    // the listener sets SO_REUSEADDR.
    ASSERT_TRUE(second.Listen(("TCP:" + std::to_string(port) + ":127.0.0.1|RAW").c_str()));
    EXPECT_EQ(second.GetListenPort(), port);
    LoopbackClient again(port);
    ASSERT_TRUE(again.IsConnected());
    second.WaitForConnected(1);
}

// Holds the dispatcher in a handler until released, so that a test can line up what follows.
class GateEntry final : public DispatchEntryBase<MessageObject*> {
public:
    bool Invoke(MessageObject*) override {
        // Once this is set, the dispatcher is known to be busy, so what the test posts next stays
        // queued behind the gate.
        entered.Set();
        // Released by the test; at the limit the test has failed already.
        released.Wait(kTestWaitLimitMs);
        return false;
    }

    platform::WaitableEvent entered{true, false};
    platform::WaitableEvent released{true, false};
};

// Shutting down closes the listener first and the dispatcher last: an accept failure still
// queued then must not start a listener that outlives the shutdown.
TEST(BasicServerTest, AnAcceptFailureDispatchedWhileShuttingDownRestartsNoListener) {
    testing::RecordingLogSink log;
    TestServer server(nullptr);
    ASSERT_TRUE(server.Listen("TCP:0:127.0.0.1|RAW"));
    constexpr int32_t kGateType = 2998;
    auto gate = std::make_unique<GateEntry>();
    // The entry moves into the dispatcher, so this reference is taken first. It is valid as long
    // as the handler stays registered.
    GateEntry& held = *gate;
    ASSERT_TRUE(server.GetDispatcher().RegisterHandler(kGateType, 0, std::move(gate)));
    auto hold = std::make_unique<MessageObject>(kGateType, 0, 0, true);
    ASSERT_TRUE(server.PostToDispatcher(hold.get()));
    hold.release();
    ASSERT_TRUE(held.entered.Wait(kTestWaitLimitMs)) << "the dispatcher never entered the gate";
    auto end = std::make_unique<LowLevelProtocolMsg>(MessageType::kAcceptEnd, ConnectionId());
    end->WriteU32(24);
    ASSERT_TRUE(server.PostToDispatcher(end.get()));
    end.release();

    // Shutdown waits for the dispatcher, which is still held in the gate, so it needs a thread of
    // its own.
    std::thread stopping([&] { server.Shutdown(true); });
    // The gate opens only after the listener has ended. Opened earlier, the queued failure could
    // be handled before the shutdown began, and a restart would then be right.
    log.WaitFor("TCP Server Shutting Down Thread Terminated gracefully");
    held.released.Set();
    stopping.join();
    EXPECT_EQ(server.GetListenPort(), 0);
    EXPECT_TRUE(log.Contains("NET: Accepting of Connections on TCP:0:127.0.0.1|RAW Failed Reason(24) while "
                             "shutting down; not restarting"));
    EXPECT_FALSE(log.Contains(kRestarting));
}

// Notes the thread that cuts the frames: the one on which the transport's reads complete.
class ThreadNotingPrototype final : public MessageObject {
public:
    explicit ThreadNotingPrototype(std::vector<uint32_t>& threads) : MessageObject(2000, 0, 0, true), threads_(threads) {}
    std::unique_ptr<MessageObject> Create(const void* bytes, int32_t length) const override {
        // Create is const, but the vector is only referred to, so it can still grow. No lock is
        // needed while a single thread does the cutting, which is what the test checks.
        threads_.push_back(platform::CurrentThreadId());
        return MessageObject::Create(bytes, length);
    }

private:
    std::vector<uint32_t>& threads_;
};

// Stores the thread and the command of each message in the order of dispatch. WaitFor returns a
// copy made under the lock, so the test can go through it while the dispatcher runs on.
class DispatchRecorder {
public:
    bool OnData(MessageObject* message) {
        std::lock_guard guard(lock_);
        dispatched_.push_back({platform::CurrentThreadId(), message->GetCmd()});
        changed_.notify_all();
        return false;
    }
    std::vector<std::pair<uint32_t, int32_t>> WaitFor(size_t count) {
        std::unique_lock guard(lock_);
        WaitOrFail(changed_, guard, [&] { return dispatched_.size() >= count; }, "the messages to be dispatched");
        return dispatched_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::pair<uint32_t, int32_t>> dispatched_;
};

// An accepted stack's reads complete on the server's dispatcher thread, which then dispatches
// what they bring without a second thread in between, every message in the order sent.
TEST(BasicServerTest, AcceptedStacksAreReadAndDispatchedOnTheDispatcherThreadInOrder) {
    std::vector<uint32_t> cutOn; // written on the reading thread only, read once all is dispatched
    MessageTypeRegistry registry;
    registry.Register(std::make_unique<ThreadNotingPrototype>(cutOn));
    DispatchRecorder recorder;
    TestServer server(nullptr);
    // The registry and the handler are in place before Listen, so even the first frame finds them.
    // The registry and the recorder are declared before the server and so outlive it.
    server.GetRegistryList().Add(&registry);
    server.GetDispatcher().RegisterAnyCommand(
        2000, std::make_unique<RegularDispatchEntry<DispatchRecorder, MessageObject*>>(&recorder, &DispatchRecorder::OnData));
    ASSERT_TRUE(server.Listen("TCP:0:127.0.0.1"));

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server.GetListenPort());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // 200 frames of 12 bytes make 2400 bytes, sent in pieces of 1000, 1000 and 400. As 83 whole
    // frames take 996 bytes, the first piece ends four bytes into the next frame.
    constexpr int kMessages = 200;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < kMessages; ++i) {
        // Size 12, type 0x07D0, which is 2000, and the loop counter as a big-endian command: frame
        // 199 carries 00 C7. The command later proves the order.
        const uint8_t frame[12] = {0, 0, 0, 12, 0, 0, 0x07, 0xD0, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i), 0xAB, 0xCD};
        bytes.insert(bytes.end(), frame, frame + sizeof frame);
    }
    // In pieces, so that frames are cut across reads too.
    for (size_t at = 0; at < bytes.size(); at += 1000)
        ASSERT_GT(::send(fd, bytes.data() + at, std::min<size_t>(1000, bytes.size() - at), MSG_NOSIGNAL), 0);

    const auto dispatched = recorder.WaitFor(kMessages);
    server.WaitForConnected(1);
    const uint32_t dispatcherThread = server.GetDispatcher().GetThreadId();
    ASSERT_EQ(dispatched.size(), static_cast<size_t>(kMessages));
    for (int i = 0; i < kMessages; ++i) {
        EXPECT_EQ(dispatched[i].first, dispatcherThread);
        EXPECT_EQ(dispatched[i].second, i);
    }
    // One entry for each frame shows that a frame split between two pieces is cut once, when it is
    // complete.
    ASSERT_EQ(cutOn.size(), static_cast<size_t>(kMessages));
    EXPECT_TRUE(std::all_of(cutOn.begin(), cutOn.end(), [&](uint32_t t) { return t == dispatcherThread; }));
    ::close(fd);
    server.Shutdown(false);
}

// Answers each request from its dispatcher thread.
class EchoServer final : public BasicServer {
public:
    EchoServer() : BasicServer(nullptr, false) {
        GetDispatcher().RegisterAnyCommand(
            2001,
            std::make_unique<RegularDispatchEntry<EchoServer, MessageObject*>>(this, &EchoServer::OnRequest));
        // No message type is registered for this test, unlike the one above, so both ends turn on
        // the plain message fallback before any traffic.
        SetPlainMessageFallback(true);
    }
    ~EchoServer() override { Shutdown(false); }

private:
    // The request itself becomes the reply: it gets the new type, is packed again and goes back to
    // the connection it came from.
    bool OnRequest(MessageObject* request) {
        request->SetType(2002);
        request->Pack();
        SendMessage(request, request->GetConnectionId(), 1);
        return false;
    }
};

class AskingClient final : public BasicClient {
public:
    explicit AskingClient(uint16_t port)
        : BasicClient(nullptr, ("TCP:127.0.0.1:" + std::to_string(port)).c_str(), false) {
        GetDispatcher().RegisterAnyCommand(
            2002, std::make_unique<RegularDispatchEntry<AskingClient, MessageObject*>>(
                      this, &AskingClient::OnReply));
        SetPlainMessageFallback(true);
    }
    ~AskingClient() override { StopAndShutdown(false); }

    // Unlike the gate events above, this one must reset after a wait. If it stayed set, the second
    // round would pass on the first round's reply.
    platform::WaitableEvent replied{false, false};
    std::atomic<uint32_t> repliedOn{0};

private:
    bool OnReply(MessageObject*) {
        // Stored before the event is set, so the test reads the thread of the reply it has just
        // waited for.
        repliedOn = platform::CurrentThreadId();
        replied.Set();
        return false;
    }
};

// A dispatcher may have no task queue, or a queue without a home; each is checked before it is
// used, and both give false.
bool HasHomedSockets(const ThreadBase& dispatcher) {
    const std::shared_ptr<platform::ThreadTaskQueue> tasks = dispatcher.GetTaskQueue();
    return tasks && tasks->GetHome() && platform::Reactor::HasSockets(*tasks->GetHome());
}

// Both ends read their connection on their dispatcher thread (while it waits): the sockets are
// homed there, and requests and replies keep flowing, each dispatched on its own end's thread.
TEST(BasicServerTest, AClientAndAServerReadTheirConnectionOnTheirDispatcherThreads) {
    EchoServer server;
    ASSERT_TRUE(server.Listen("TCP:0:127.0.0.1"));
    AskingClient client(server.GetListenPort());
    ASSERT_TRUE(client.ConnectBlocking(nullptr));

    MessageObject request(2001, 0, 0, true);
    const std::vector<uint8_t> body(90, 0x5A);
    request.Write(body.data(), static_cast<int32_t>(body.size()));
    platform::WaitableEvent* replied[] = {&client.replied};
    for (int round = 0; round < 50; ++round) {
        // The same request serves all 50 rounds, because sending writes a copy and leaves the
        // message with the caller.
        ASSERT_TRUE(client.SendMessage(&request, client.GetConnectionId(), 1));
        ASSERT_EQ(TimedWaitForMultipleObjects(replied, 30000, true), platform::WaitObject0);
        EXPECT_EQ(client.repliedOn, client.GetDispatcher().GetThreadId());
    }
    // Checked after the traffic and before either end shuts down, while both sockets are still
    // open.
    EXPECT_TRUE(HasHomedSockets(server.GetDispatcher()));
    EXPECT_TRUE(HasHomedSockets(client.GetDispatcher()));
    client.StopAndShutdown(false);
    server.Shutdown(false);
}

// DispatchHook is called directly on a server that never listened. False means that the message is
// swallowed. The type alone does not decide: an inbound heartbeat still goes on to the handlers,
// even without clients.
TEST(BasicServerTest, AnOutboundHeartbeatWithoutClientsIsEatenAndNotDispatched) {
    testing::RecordingLogSink log;
    TestServer server("TCP:0|RAW");
    MessageObject heartbeat(MessageType::kHeartbeat, 0, 1, true);
    heartbeat.SetKind(MessageKind::OutboundHeartbeat);
    EXPECT_FALSE(server.DispatchHook(&heartbeat));
    EXPECT_TRUE(log.Contains("NET: TCP:0|RAW Eating OutboundHeartBeat Message, NO CLIENTS "));
    MessageObject inbound(MessageType::kHeartbeat, 0, 1, true);
    inbound.SetKind(MessageKind::Inbound);
    EXPECT_TRUE(server.DispatchHook(&inbound));
}

} // namespace
} // namespace TheTovrik
