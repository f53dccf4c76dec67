/*
 * Runs the socket helpers against real sockets on the loopback address. Most tests check a
 * helper's effect from outside it: through the other end of a connection, the descriptor flags or
 * the kernel's TCP state. Failures are tested as well, by return value and, where it matters, by
 * errno or an untouched output argument.
 */
#include "platform/Sockets.h"

#include "LoopbackPair.h"
#include "platform/Reactor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>
#include <vector>

namespace TheTovrik::platform {
namespace {

using ::TheTovrik::testing::Loopback;
using ::TheTovrik::testing::LoopbackPair;

TEST(SocketsTest, AListenerOnPortZeroGetsAPortAndAcceptsAConnection) {
    LoopbackPair pair;
    EXPECT_NE(pair.port, 0);
    EXPECT_TRUE(pair.connected);
    ASSERT_GT(pair.server, 0);

    std::string peer;
    ASSERT_TRUE(PeerAddressText(pair.server, peer));
    // Each end names the other: the server sees the client's own local port, and the client sees
    // the listener's port.
    EXPECT_EQ(peer, "127.0.0.1:" + std::to_string(LocalPort(pair.client)));
    ASSERT_TRUE(PeerAddressText(pair.client, peer));
    EXPECT_EQ(peer, "127.0.0.1:" + std::to_string(pair.port));
}

TEST(SocketsTest, ARefusedConnectionFailsAtOnceWithTheSocketsError) {
    // Listening on port 0 obtains a port that was free, and closing the listener leaves nobody
    // there to accept the connection.
    int listener = ListenTcp(Loopback(), 0, 1);
    uint16_t port = LocalPort(listener);
    ::close(listener);

    int socket = CreateTcpSocket();
    ASSERT_TRUE(SetNonBlocking(socket, true));
    // Cleared so that the value checked below cannot be left over from an earlier call.
    errno = 0;
    EXPECT_FALSE(ConnectWithTimeout(socket, Loopback(), port, 5000));
    EXPECT_EQ(errno, ECONNREFUSED);
    EXPECT_TRUE(CloseSocket(socket));
}

TEST(SocketsTest, AnUnconnectedSocketHasNoPeer) {
    int socket = CreateTcpSocket();
    // On failure the output argument must keep its old content.
    std::string peer = "unchanged";
    EXPECT_FALSE(PeerAddressText(socket, peer));
    EXPECT_EQ(peer, "unchanged");
    EXPECT_TRUE(CloseSocket(socket));
}

TEST(SocketsTest, OptionsTakeEffectOnANewSocket) {
    int socket = CreateTcpSocket();
    EXPECT_TRUE(SetSendBufferSize(socket, 0));
    EXPECT_TRUE(SetNoDelay(socket, false));
    EXPECT_TRUE(SetNonBlocking(socket, true));
    EXPECT_TRUE(::fcntl(socket, F_GETFL) & O_NONBLOCK);
    EXPECT_TRUE(SetNonBlocking(socket, false));
    EXPECT_FALSE(::fcntl(socket, F_GETFL) & O_NONBLOCK);
    EXPECT_TRUE(CloseSocket(socket));
}

// The receiver delays its ACKs (as it does once traffic is one-way); acknowledging at once lets
// the sender know at once that its bytes arrived, so its Nagle algorithm holds nothing back.
TEST(SocketsTest, AcknowledgingAtOnceAcksWhatWasReadWithoutTheDelay) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.connected);
    const int delay = 0;
    // Turns quick acknowledgement off first; otherwise the kernel might acknowledge the byte by
    // itself and the helper would prove nothing.
    ASSERT_EQ(::setsockopt(pair.server, IPPROTO_TCP, TCP_QUICKACK, &delay, sizeof delay), 0);
    const char byte = 'x';
    ASSERT_TRUE(::TheTovrik::testing::SendAll(pair.client, &byte, 1));
    ASSERT_EQ(::TheTovrik::testing::ReceiveExactly(pair.server, 1).size(), 1u);
    EXPECT_TRUE(AcknowledgeAtOnce(pair.server));
    tcp_info info{};
    socklen_t size = sizeof info;
    // The sender is asked, because its count of unacknowledged segments falls to zero only when
    // the ACK has arrived.
    ASSERT_EQ(::getsockopt(pair.client, IPPROTO_TCP, TCP_INFO, &info, &size), 0);
    EXPECT_EQ(info.tcpi_unacked, 0u);
    EXPECT_FALSE(AcknowledgeAtOnce(-1));
}

// The program's end waits for the graceful closes under way before its logger stops: when the wait
// returns, each close has ended and told how, also one that gave up on a peer that does not read.
TEST(SocketsTest, TheWaitForGracefulClosesReturnsOnceEachHasToldItsEnd) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.connected);
    // 16 MiB is meant to exceed what the socket buffers take while nobody reads, so the send stays
    // pending and the close cannot finish.
    const std::vector<uint8_t> unread(16 << 20, 'x');
    size_t transferred = 0;
    uint64_t id = 0;
    ASSERT_EQ(Reactor::Instance().Send(pair.client, unread.data(), unread.size(), transferred, [](int, size_t) {}, id),
              Reactor::Outcome::Pending);
    std::atomic<bool> ended{false};
    std::atomic<bool> gaveUp{false};
    // The callback writes to locals of this test, so the wait below must not return before it has
    // run. The limit of 100 runs out because the server never reads, hence timedOut is true.
    ASSERT_TRUE(CloseGracefullyThen(pair.ReleaseClient(), 100, [&](bool timedOut) {
        gaveUp = timedOut;
        ended = true;
    }));
    WaitForGracefulCloses();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(gaveUp);
}

TEST(SocketsTest, ANewSocketNeverTakesDescriptorZero) {
    // Keeps standard input aside. Once 0 is closed it is the lowest free descriptor, the one the
    // system would hand to the next socket.
    int saved = ::dup(0);
    ASSERT_GE(saved, 0);
    ::close(0);
    int socket = CreateTcpSocket();
    EXPECT_GT(socket, 0);
    // Descriptor 0 must be closed again afterwards, not left occupied; dup2 then restores standard
    // input.
    EXPECT_EQ(::fcntl(0, F_GETFD), -1);
    ::dup2(saved, 0);
    ::close(saved);
    CloseSocket(socket);
}

TEST(SocketsTest, DottedAddressesParseWithoutALookUp) {
    struct Case {
        const char* text;
        uint32_t hostOrder;
    } cases[] = {
        {"10.0.0.1", 0x0A000001},   {"127.0.0.1", 0x7F000001}, {"192.168.1.5", 0xC0A80105},
        {"1.2.3.999", INADDR_NONE}, {"...", INADDR_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ntohl(ParseDottedAddress(c.text)), c.hostOrder) << c.text;
}

TEST(SocketsTest, NamesResolveToIPv4) {
    EXPECT_EQ(ResolveHostName("localhost"), Loopback());
    // An empty name yields 0 as the failure value.
    EXPECT_EQ(ResolveHostName(""), 0u);
    EXPECT_FALSE(LocalHostName().empty());
}

} // namespace
} // namespace TheTovrik::platform
