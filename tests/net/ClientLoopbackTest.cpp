#include "net/BasicClient.h"

#include "../util/RecordingLogSink.h"
#include "ConnectionHarness.h"
#include "WireBytes.h"
#include "net/MessageTypes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace TheTovrik {
namespace {

using testing::Hex;

// A listening socket on the loopback interface, port chosen by the system.
class LoopbackListener {
public:
    LoopbackListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd_, 4) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackListener() { Close(); }

    void Close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int Accept() { return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC); }
    uint16_t Port() const { return port_; }
    std::string Url() const { return "TCP:127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

std::vector<uint8_t> ReadExactly(int fd, size_t count) {
    std::vector<uint8_t> bytes(count);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, bytes.data() + done, count - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// The session handshake without wishes: type 109, version 1.
const std::vector<uint8_t> kHandshake = Hex("00 00 00 0A 01 00 00 6D 00 00");

// Whether the other end closes the socket within the test's wait limit.
bool ClosedByTheOtherEnd(int fd) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(kTestWaitLimitMs)) != 1)
        return false;
    uint8_t byte = 0;
    return ::read(fd, &byte, 1) == 0;
}

// The server's side of an attempt: takes the client's handshake, answers it if told to, then
// waits for the client to close.
class AttemptPeer {
public:
    AttemptPeer(LoopbackListener& listener, bool answer)
        : thread_([this, &listener, answer] {
              const int fd = listener.Accept();
              if (fd < 0)
                  return;
              handshake_ = ReadExactly(fd, kHandshake.size());
              if (answer)
                  WriteAll(fd, kHandshake);
              closed_ = ClosedByTheOtherEnd(fd);
              ::close(fd);
          }) {}
    ~AttemptPeer() { Join(); }

    void Join() {
        if (thread_.joinable())
            thread_.join();
    }
    // Once joined.
    const std::vector<uint8_t>& Handshake() const { return handshake_; }
    bool Closed() const { return closed_; }

private:
    std::vector<uint8_t> handshake_;
    bool closed_ = false;
    std::thread thread_;
};

TEST(ClientLoopbackTest, ConnectsThroughTheHandshakeSendsAndSeesThePeerClose) {
    testing::RecordingLogSink log;
    LoopbackListener listener;
    ASSERT_NE(listener.Port(), 0);
    std::vector<uint8_t> handshake, request;
    std::thread peer([&] {
        const int fd = listener.Accept();
        ASSERT_GE(fd, 0);
        handshake = ReadExactly(fd, kHandshake.size());
        WriteAll(fd, kHandshake);
        request = ReadExactly(fd, 12);
        ::close(fd);
    });

    BasicClient client(nullptr, listener.Url().c_str(), true);
    ASSERT_TRUE(client.ConnectBlocking(nullptr));
    const ConnectionId id = client.GetConnectionId();
    EXPECT_FALSE(id.IsNone());
    MessageObject message(1001, 1, 2, true);
    message.WriteU16(0xABCD);
    EXPECT_TRUE(client.SendMessage(&message, id, 0));
    peer.join();
    EXPECT_EQ(handshake, kHandshake);
    EXPECT_EQ(request, Hex("00 00 00 0C 02 00 03 E9 00 01 AB CD"));

    // The peer closed: the connection is dropped and a reconnection scheduled.
    log.WaitFor("Scheduling Connection Retry");
    EXPECT_EQ(client.GetConnectionId(), ConnectionId());
    EXPECT_TRUE(client.StopAndShutdown(false));
}

// An attempt stays out of the connection map until its session is up; quitting meanwhile must
// still close its socket and free its stack.
TEST(ClientLoopbackTest, ShutdownClosesAnAttemptWaitingForItsSession) {
    testing::RecordingLogSink log;
    LoopbackListener listener;
    ASSERT_NE(listener.Port(), 0);
    AttemptPeer peer(listener, false);

    BasicClient client(nullptr, listener.Url().c_str(), true);
    ASSERT_TRUE(client.Connect(nullptr));
    log.WaitFor("Sucessfully Sent SessionEstablished");
    EXPECT_EQ(client.GetConnectionCount(), 0);
    client.StopAndShutdown(false);
    peer.Join();
    EXPECT_EQ(peer.Handshake(), kHandshake);
    EXPECT_TRUE(peer.Closed()) << "the attempt's socket stayed open after the shutdown";
    // Closed by the shutdown, not by the session's timeout.
    EXPECT_FALSE(log.Contains("Failed to Receive  SESSION_ESTABLISHED"));
}

TEST(ClientLoopbackTest, ShutdownClosesAnAttemptWhoseSessionNoticeIsOnItsWay) {
    testing::RecordingLogSink log;
    LoopbackListener listener;
    ASSERT_NE(listener.Port(), 0);
    AttemptPeer peer(listener, true);
    connectiontest::FakeWindow window;

    BasicClient client(&window, listener.Url().c_str(), true);
    ASSERT_TRUE(client.Connect(nullptr));
    // The session is up; its notice waits in the window, not yet handled.
    std::unique_ptr<MessageObject> notice = window.Next();
    ASSERT_NE(notice, nullptr);
    ASSERT_EQ(notice->GetType(), MessageType::kSessionEstablished);
    client.StopAndShutdown(false);
    peer.Join();
    EXPECT_TRUE(peer.Closed()) << "the attempt's socket stayed open after the shutdown";

    // Handled late, the notice files no connection for the closed stack.
    if (client.GetDispatcher().Dispatch(notice.get()))
        notice.release();
    EXPECT_EQ(client.GetConnectionCount(), 0);
    EXPECT_TRUE(log.Contains("after its stack was closed Discarding"));
}

TEST(ClientLoopbackTest, UnreachableServerGivesNoStack) {
    testing::RecordingLogSink log;
    std::string url;
    {
        LoopbackListener closed;
        url = closed.Url();
    }
    BasicClient client(nullptr, url.c_str(), true);
    EXPECT_EQ(client.CreateConnection(0, nullptr), nullptr);
    EXPECT_FALSE(client.ConnectBlocking(nullptr));
    EXPECT_TRUE(client.StopAndShutdown(false));
}

} // namespace
} // namespace TheTovrik
