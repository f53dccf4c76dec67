#include "net/BasicClient.h"

#include "../util/RecordingLogSink.h"
#include "WireBytes.h"
#include "net/MessageTypes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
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
