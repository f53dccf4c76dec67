#include "net/TCPSocket.h"

#include "net/ModuleToken.h"
#include "platform/Sockets.h"

#include "../platform/LoopbackPair.h"
#include "TransportTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TheTovrik {
namespace {

using testing::Loopback;
using testing::MakeMessage;
using testing::Pattern;
using testing::PumpUntil;
using testing::ReceiveExactly;
using testing::SendAll;

class TCPSocketTest : public testing::StackFixture {
protected:
    ~TCPSocketTest() override { ::close(listener_); }

    void Drain(ProtocolImpl& transport) override {
        int32_t bytes = 0;
        PumpUntil([&] { return transport.GetReadsInFlight() == 0 && transport.GetWriteBacklog(bytes) == 0; });
    }

    Stack& Connect(const std::string& url) {
        return Build([url](std::unique_ptr<StackElement> top) {
            ModuleToken token(url.c_str());
            return new TCPSocket(token, std::move(top), 30000);
        });
    }
    Stack& ConnectHere() { return Connect("TCP:127.0.0.1:" + std::to_string(port_)); }
    Stack& Adopt(int socket, ProtocolServer* listener = nullptr) {
        return Build([socket, listener](std::unique_ptr<StackElement> top) {
            return new TCPSocket(socket, std::move(top), listener, 30000);
        });
    }
    int Accept() { return platform::AcceptConnection(listener_); }
    static TCPSocket& Tcp(Stack& stack) { return static_cast<TCPSocket&>(*stack.transport); }

    int listener_ = platform::ListenTcp(Loopback(), 0, 8);
    uint16_t port_ = platform::LocalPort(listener_);
};

TEST_F(TCPSocketTest, AnOutgoingConnectionIsNamedAfterItsPeerAndStarts) {
    Stack& stack = ConnectHere();
    TCPSocket& t = Tcp(stack);
    ASSERT_TRUE(t.IsValid());
    EXPECT_EQ(t.GetState(), Created);
    EXPECT_EQ(t.GetPort(), port_);
    EXPECT_GT(t.GetHandle(), 0);
    const std::string name = "127.0.0.1:" + std::to_string(port_);
    EXPECT_EQ(t.GetName(), name);
    EXPECT_TRUE(::fcntl(t.GetHandle(), F_GETFL) & O_NONBLOCK);
    int noDelay = -1;
    socklen_t size = sizeof noDelay;
    ASSERT_EQ(::getsockopt(t.GetHandle(), IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
    EXPECT_EQ(noDelay, 0);

    ASSERT_TRUE(t.Start());
    EXPECT_EQ(stack.top->connects, std::vector<ConnectionId>{t.GetTransportId()});
    EXPECT_TRUE(log_.Contains("NET: Protocol " + name + " Listening in AsynchReadMode"));
    ::close(Accept());
}

TEST_F(TCPSocketTest, AnEmptyHostIsThisMachine) {
    int anyListener = platform::ListenTcp(INADDR_ANY, 0, 1);
    const uint16_t port = platform::LocalPort(anyListener);
    Stack& stack = Connect("TCP::" + std::to_string(port));
    EXPECT_TRUE(stack.transport->IsValid());
    ::close(anyListener);
}

struct UnusableCase {
    const char* name;
    std::string url;
    uint32_t lastError;
};

TEST_F(TCPSocketTest, UnusableHostsAndPortsLeaveTheTransportNotValid) {
    int closed = platform::ListenTcp(Loopback(), 0, 1);
    const std::string refusedPort = std::to_string(platform::LocalPort(closed));
    ::close(closed);
    const UnusableCase cases[] = {
        {"digits and dots that are no address", "TCP:1.2.3.999:4000", TCPSocket::kHostNotResolved},
        {"all ones", "TCP:255.255.255.255:4000", TCPSocket::kHostNotResolved},
        {"port out of range", "TCP:127.0.0.1:70000", EINVAL},
        {"port not a number", "TCP:127.0.0.1:http", EINVAL},
        {"no port", "TCP:127.0.0.1", EINVAL},
        {"refused: no error, no log", "TCP:127.0.0.1:" + refusedPort, 0},
    };
    for (const UnusableCase& c : cases) {
        Stack& stack = Connect(c.url);
        EXPECT_FALSE(stack.transport->IsValid()) << c.name;
        EXPECT_FALSE(stack.transport->Start()) << c.name;
        EXPECT_EQ(Tcp(stack).GetLastErrorCode(), c.lastError) << c.name;
    }
    EXPECT_TRUE(log_.Records().empty());
}

TEST_F(TCPSocketTest, AnAcceptedConnectionIsNamedAfterTheClient) {
    Stack& client = ConnectHere();
    auto* listener = reinterpret_cast<ProtocolServer*>(uintptr_t{0x7000});
    Stack& server = Adopt(Accept(), listener);
    ASSERT_TRUE(server.transport->IsValid());
    EXPECT_EQ(server.transport->GetListener(), listener);
    EXPECT_EQ(server.transport->GetName(),
              "127.0.0.1:" + std::to_string(platform::LocalPort(client.transport->GetHandle())));

    Stack& none = Adopt(-1);
    EXPECT_FALSE(none.transport->IsValid());
    EXPECT_EQ(none.transport->GetName(), "Unknown");
}

TEST_F(TCPSocketTest, MessagesArriveWholeAndInOrder) {
    Stack& client = ConnectHere();
    Stack& server = Adopt(Accept());
    ASSERT_TRUE(client.transport->Start());
    ASSERT_TRUE(server.transport->Start());

    std::string expected;
    std::vector<std::vector<uint8_t>> messages;
    for (uint32_t i = 0; i < 200; ++i)
        messages.push_back(Pattern(i % 7 == 0 ? 100000 + i : 10 + i, i));
    for (const auto& m : messages) {
        std::string bytes(m.begin(), m.end());
        expected += bytes;
        ASSERT_TRUE(client.transport->DataBack(MakeMessage(bytes), true));
    }
    PumpUntil(
        [&] { return server.top->received.size() >= expected.size() && client.top->codes.size() == 200; });
    EXPECT_TRUE(server.top->received == expected);
    EXPECT_EQ(client.top->codes, std::vector<int>(200, StackElement::kWriteSucceeded));
    EXPECT_EQ(client.top->disconnects + server.top->disconnects, 0);
}

TEST_F(TCPSocketTest, ThePeersCloseIsOneDisconnectAndNoFurtherRead) {
    Stack& client = ConnectHere();
    int server = Accept();
    ASSERT_TRUE(client.transport->Start());
    ASSERT_TRUE(SendAll(server, "last words", 10));
    ::close(server);
    PumpUntil([&] { return client.top->disconnects > 0; });
    EXPECT_EQ(client.top->received, "last words");
    EXPECT_EQ(client.top->disconnects, 1);
    EXPECT_EQ(client.transport->GetState(), Closing);
    EXPECT_EQ(client.transport->GetReadsInFlight(), 0);
    EXPECT_TRUE(log_.Contains("NET:## GraceFull Disconnect Detected from remote host 127.0.0.1:" +
                              std::to_string(port_)));
}

TEST_F(TCPSocketTest, DestroyClosesTheSocketAndThePendingReadOnlyCounts) {
    Stack& client = ConnectHere();
    int server = Accept();
    ASSERT_TRUE(client.transport->Start());
    ASSERT_TRUE(client.transport->Destroy(true));
    EXPECT_TRUE(log_.Contains("NET:## TCPSocket::CloseIT Called for remote Connection 127.0.0.1:" +
                              std::to_string(port_) + "Gracefull = 1"));
    EXPECT_EQ(ReceiveExactly(server, 1).size(), 0u) << "the peer sees the end of the stream";
    PumpUntil([&] { return client.transport->GetReadsInFlight() == 0; });
    EXPECT_EQ(client.top->disconnects, 0);
    EXPECT_FALSE(log_.Contains("HandleCompletedRead"));
    Collect(client);
    ::close(server);
}

TEST_F(TCPSocketTest, CloseItClosesOnceAndGracefullyOnlyWhenAsked) {
    Stack& stack = ConnectHere();
    int server = Accept();
    TCPSocket& t = Tcp(stack);
    const std::string name = t.GetName();
    EXPECT_TRUE(t.CloseIT(false));
    EXPECT_FALSE(t.IsValid());
    EXPECT_EQ(t.GetState(), Closing);
    EXPECT_EQ(t.GetHandle(), ProtocolImpl::kClosedHandle);
    EXPECT_TRUE(
        log_.Contains("NET:## TCPSocket::CloseIT Called for remote Connection " + name + "Gracefull = 0"));
    EXPECT_TRUE(t.CloseIT(true));
    EXPECT_EQ(log_.Count("TCPSocket::CloseIT"), 1u);
    ::close(server);
}

TEST_F(TCPSocketTest, AGracefulCloseWhoseShutdownFailsStillClosesTheSocket) {
    const int unconnected = platform::CreateTcpSocket();
    Stack& stack = Adopt(unconnected);
    ASSERT_TRUE(stack.transport->IsValid());
    EXPECT_FALSE(Tcp(stack).CloseIT(true));
    EXPECT_EQ(::fcntl(unconnected, F_GETFD), -1);
}

TEST_F(TCPSocketTest, TheGarbageCollectorTakesTheWholeStack) {
    Stack& client = ConnectHere();
    int server = Accept();
    ASSERT_TRUE(client.transport->Start());
    Collect(client);
    EXPECT_TRUE(client.deleted);
    ::close(server);
}

} // namespace
} // namespace TheTovrik
