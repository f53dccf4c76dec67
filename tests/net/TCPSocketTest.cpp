#include "net/TCPSocket.h"
#include "../common/BoundedWait.h"

#include "net/DefaultMessageBuilder.h"
#include "net/MessageTypeRegistry.h"
#include "net/ModuleToken.h"
#include "net/StackCookies.h"
#include "platform/Reactor.h"
#include "platform/Sockets.h"
#include "platform/ThreadTaskQueue.h"
#include "platform/WaitableEvent.h"

#include "../platform/LoopbackPair.h"
#include "TransportTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <set>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace TheTovrik {
namespace {

using testing::BytesText;
using testing::Loopback;
using testing::MakeMessage;
using testing::Pattern;
using testing::PumpUntil;
using testing::ReceiveExactly;
using testing::SendAll;

// Returns once the reactor thread has run every task posted to it before.
void RoundTripToReactor() {
    platform::WaitableEvent done{true, false};
    platform::Reactor::Instance().Post([&done] { done.Set(); }, 0);
    WaitForEvent(done, "done");
}

// Until the transport has no writes left (and, unless still reading, no reads): its completions
// run on this thread, a gathered write the reactor thread still has to send on that one.
void WaitUntilIdle(ProtocolImpl& transport, bool reading = false) {
    int32_t bytes = 0;
    while ((!reading && transport.GetReadsInFlight() != 0) || transport.GetWriteBacklog(bytes) != 0) {
        platform::SleepEx(0, true);
        RoundTripToReactor();
    }
}

// Holds the reactor thread in a task of its own until released (at the latest when it goes):
// what is posted to the reactor meanwhile waits.
class HeldReactor {
public:
    HeldReactor() {
        platform::Reactor::Instance().Post(
            [events = events_] {
                events->entered.Set();
                WaitForEvent(events->release, "the reactor thread's release");
            },
            0);
        WaitForEvent(events_->entered, "the reactor thread to be held");
    }
    ~HeldReactor() { Release(); }
    HeldReactor(const HeldReactor&) = delete;
    HeldReactor& operator=(const HeldReactor&) = delete;

    void Release() { events_->release.Set(); }

private:
    struct Events {
        platform::WaitableEvent entered{true, false};
        platform::WaitableEvent release{true, false};
    };
    std::shared_ptr<Events> events_ = std::make_shared<Events>();
};

class TCPSocketTest : public testing::StackFixture {
protected:
    ~TCPSocketTest() override { ::close(listener_); }

    void Drain(ProtocolImpl& transport) override { WaitUntilIdle(transport); }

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
    // Socket buffers far smaller than what is sent: a peer that does not read holds most of it back.
    static void ShrinkBuffers(Stack& client, int server, int bytes) {
        ASSERT_EQ(::setsockopt(client.transport->GetHandle(), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes),
                  0);
        ASSERT_EQ(::setsockopt(server, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes), 0);
    }
    // Starts the client with small buffers and hands it a message of 4 MB to send.
    static std::vector<uint8_t> StartSendingMuchMore(Stack& client, int server, uint8_t seed) {
        ShrinkBuffers(client, server, 65536);
        EXPECT_TRUE(client.transport->Start());
        std::vector<uint8_t> body = Pattern(4 << 20, seed);
        EXPECT_TRUE(client.transport->DataBack(MakeMessage(std::string(body.begin(), body.end())), true));
        return body;
    }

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

// A transport that only reads acknowledges each read once it is consumed, even where the system
// would delay the ACK: a peer's Nagle algorithm then holds nothing back for the delayed-ACK timer.
TEST_F(TCPSocketTest, WhatAReadOnlyTransportReadsIsAcknowledgedAtOnce) {
    Stack& client = ConnectHere();
    int server = Accept();
    const int delay = 0;
    ASSERT_EQ(::setsockopt(client.transport->GetHandle(), IPPROTO_TCP, TCP_QUICKACK, &delay, sizeof delay),
              0);
    ASSERT_TRUE(client.transport->Start());
    ASSERT_TRUE(SendAll(server, "x", 1));
    PumpUntil([&] { return !client.top->received.empty(); });
    tcp_info info{};
    socklen_t size = sizeof info;
    ASSERT_EQ(::getsockopt(server, IPPROTO_TCP, TCP_INFO, &info, &size), 0);
    EXPECT_EQ(info.tcpi_unacked, 0u);
    ::close(server);
}

// Frames of every size through a message builder over a real socket: the rest of a large frame is
// read straight into its own block, small frames in between come through the read buffer.
TEST_F(TCPSocketTest, FramesOfEverySizeArriveWholeThroughTheBuilder) {
    MessageTypeRegistryList plain;
    plain.SetCreatePlainForUnknown(true);
    Stack& client = ConnectHere();
    const int accepted = Accept();
    Stack& server = Build([accepted, &plain](std::unique_ptr<StackElement> top) {
        top->GetCookieJar().Set(StackCookie::kMsgTypeRegListPtr, &plain);
        return new TCPSocket(accepted, std::make_unique<DefaultMessageBuilder>(std::move(top)), nullptr,
                             30000);
    });
    ASSERT_TRUE(client.transport->Start());
    ASSERT_TRUE(server.transport->Start());

    std::string expected;
    const size_t sizes[] = {100, 70'000, 5, 300'000, 65'536, 65'536, 40'000, 1'000'000, 16'384, 36'000, 3};
    for (uint32_t i = 0; i < 40; ++i) {
        const size_t size = sizes[i % std::size(sizes)];
        const auto body = Pattern(size, i);
        const uint32_t frameSize = static_cast<uint32_t>(size + 10);
        std::string frame = {static_cast<char>(frameSize >> 24),
                             static_cast<char>(frameSize >> 16),
                             static_cast<char>(frameSize >> 8),
                             static_cast<char>(frameSize),
                             1,
                             0,
                             static_cast<char>(2000 >> 8),
                             static_cast<char>(2000 & 0xFF),
                             0,
                             static_cast<char>(i)};
        frame.append(body.begin(), body.end());
        expected.append(body.begin(), body.end());
        ASSERT_TRUE(client.transport->DataBack(MakeMessage(frame), true));
    }
    PumpUntil(
        [&] { return server.top->received.size() >= expected.size() && client.top->codes.size() == 40; });
    EXPECT_TRUE(server.top->received == expected);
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

// What the peer read until the stream ended, and how it ended: errno 0 for the end of the stream.
struct PeerReading {
    std::vector<uint8_t> bytes;
    int error = 0;
};

PeerReading ReadUntilTheEnd(int socket) {
    const timeval limit{kTestWaitLimitMs / 1000, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    PeerReading reading;
    uint8_t block[65536];
    for (;;) {
        const ssize_t n = ::recv(socket, block, sizeof block, 0);
        if (n > 0) {
            reading.bytes.insert(reading.bytes.end(), block, block + n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        reading.error = n < 0 ? errno : 0;
        return reading;
    }
}

int UnreadBytes(int socket) {
    int count = -1;
    return ::ioctl(socket, FIONREAD, &count) == 0 ? count : -1;
}

// Where a last message can still be when its sender closes the connection at once.
struct LastMessageCase {
    const char* where;
    size_t size;
    // The reactor thread is late (a busy machine): a small message waits to be gathered.
    bool reactorLate;
    // Socket buffers far smaller than the message: most of it waits in the reactor's queue.
    bool smallBuffers;
    // The peer's window is small, and its words wait unread when the transport closes: a close
    // with input unread resets the connection and drops what the system still had to send.
    bool peerTalks;
};

const LastMessageCase kLastMessages[] = {
    {"a small message waiting to be gathered", 100, true, false, false},
    {"a large message queued for the socket", 4 << 20, false, true, false},
    {"a message the system holds, with the peer's words unread", 1 << 20, false, false, true},
};

// A graceful close sends everything first; the peer, reading all the while, gets every byte and
// then the end of the stream.
TEST_F(TCPSocketTest, AGracefulCloseRightAfterASendDeliversEveryByteFirst) {
    for (const LastMessageCase& last : kLastMessages) {
        SCOPED_TRACE(last.where);
        Stack& client = ConnectHere();
        const int server = Accept();
        const int small = 65536;
        if (last.smallBuffers) {
            ASSERT_EQ(
                ::setsockopt(client.transport->GetHandle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
        }
        if (last.smallBuffers || last.peerTalks) {
            ASSERT_EQ(::setsockopt(server, SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
        }
        if (last.peerTalks) {
            // The transport reads one byte, and reads again only once this thread hears of it.
            client.top->readLimit = 1;
            ASSERT_TRUE(SendAll(server, "hi", 2));
            SpinUntil([&] { return UnreadBytes(client.transport->GetHandle()) == 2; }, "the peer's words");
        }
        ASSERT_TRUE(client.transport->Start());
        client.transport->SetGatherWindow(1'000'000'000);

        const std::vector<uint8_t> body = Pattern(last.size, 7);
        const std::string lastText(body.begin(), body.end());
        PeerReading reading;
        std::thread peer([&] { reading = ReadUntilTheEnd(server); });
        std::optional<HeldReactor> held;
        if (last.reactorLate)
            held.emplace();
        EXPECT_TRUE(client.transport->DataBack(MakeMessage("first"), true));
        EXPECT_TRUE(client.transport->DataBack(MakeMessage(lastText), true));
        client.transport->Destroy(true);
        if (held)
            held->Release();
        peer.join();

        EXPECT_EQ(reading.error, 0) << "the end of the stream, not " << std::strerror(reading.error);
        EXPECT_EQ(reading.bytes.size(), 5 + last.size);
        EXPECT_TRUE(std::string(reading.bytes.begin(), reading.bytes.end()) == "first" + lastText)
            << "every byte, in order";
        EXPECT_FALSE(log_.Contains("unsent"));
        ::close(server);
    }
}

// A peer that never reads holds the close only for a while, and its caller not at all: the close
// goes on without it, then the socket closes without the rest, which is reported unsent.
TEST_F(TCPSocketTest, AGracefulCloseGivesUpOnAPeerThatDoesNotRead) {
    using Clock = std::chrono::steady_clock;
    Stack& client = ConnectHere();
    const int server = Accept();
    const std::vector<uint8_t> body = StartSendingMuchMore(client, server, 3);
    const Clock::time_point start = Clock::now();
    client.transport->Destroy(true);
    const auto returned = Clock::now() - start;
    EXPECT_LT(returned, std::chrono::milliseconds(TCPSocket::kGracefulCloseMs / 4))
        << "Destroy waited " << std::chrono::duration_cast<std::chrono::milliseconds>(returned).count()
        << " ms for the close";
    EXPECT_TRUE(client.top->codes.empty()) << "nothing is known unsent before the close ends";
    WaitUntilIdle(*client.transport);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(TCPSocket::kGracefulCloseMs))
        << "the close waits its time for the peer";
    EXPECT_TRUE(log_.Contains("did not take what was left to send within " +
                              std::to_string(TCPSocket::kGracefulCloseMs) + " ms"));
    EXPECT_EQ(client.top->codes, std::vector<int>{StackElement::kWriteFailed});
    EXPECT_LT(ReadUntilTheEnd(server).bytes.size(), body.size());
    ::close(server);
}

// The collector may fire while a graceful close still waits for its peer: the transport stays for
// the close's end, which reports what never left, and goes at the collector's next round.
TEST_F(TCPSocketTest, ATransportCollectedDuringItsGracefulCloseGoesOnceTheCloseHasReported) {
    Stack& client = ConnectHere();
    const int server = Accept();
    const std::vector<uint8_t> body = StartSendingMuchMore(client, server, 9);
    {
        // The close cannot end while the collector fires.
        HeldReactor held;
        client.transport->Destroy(true);
        FireCollectors();
        EXPECT_FALSE(client.deleted) << "the close still under way reports through the transport";
        // The peer goes without reading: the close ends at its next look.
        ::close(server);
    }
    // Told on the reactor thread, as the close ends.
    SpinUntil([&] { return !client.top->Codes().empty(); }, "the report of what never left");
    EXPECT_EQ(client.top->Codes(), std::vector<int>{StackElement::kWriteFailed});
    EXPECT_FALSE(log_.Contains("LEAKING"));
    WaitUntilIdle(*client.transport);
    FireCollectors();
    EXPECT_TRUE(client.deleted);
}

// The close's end waits for nothing the closing thread holds: it may come while that thread still
// tells the sender of the writes Destroy handed to the socket, and the reactor thread goes on.
TEST_F(TCPSocketTest, AGracefulCloseEndsWhileTheClosingThreadStillTellsOfItsLastWrites) {
    constexpr int kBlocks = 12;
    Stack& client = ConnectHere();
    const int server = Accept();
    ShrinkBuffers(client, server, 4096);
    ASSERT_TRUE(client.transport->Start());
    client.transport->SetGatherWindow(1'000'000'000);
    ASSERT_TRUE(client.transport->DataBack(MakeMessage("first"), true));
    const std::vector<uint8_t> block = Pattern(ProtocolImpl::kGatherMessageBytes, 4);
    std::optional<HeldReactor> held(std::in_place);
    for (int i = 0; i < kBlocks; ++i)
        ASSERT_TRUE(client.transport->DataBack(MakeMessage(std::string(block.begin(), block.end())), true));

    PeerReading reading;
    bool told = false;
    client.top->onCompleted = [&] {
        if (std::exchange(told, true))
            return;
        held.reset();
        std::thread peer([&] { reading = ReadUntilTheEnd(server); });
        peer.join();
        // The close ends at the reactor's next look once the peer has everything.
        auto later = std::make_shared<platform::WaitableEvent>(true, false);
        platform::Reactor::Instance().Post([later] { later->Set(); }, 50'000'000);
        WaitForEvent(*later, "the reactor thread past the close's end");
    };
    client.transport->Destroy(true);
    client.top->onCompleted = nullptr;
    ASSERT_TRUE(told) << "Destroy handed some of the writes to the socket at once";
    EXPECT_EQ(reading.error, 0) << "the end of the stream, not " << std::strerror(reading.error);
    EXPECT_EQ(reading.bytes.size(), 5 + kBlocks * block.size());
    EXPECT_FALSE(log_.Contains("unsent"));
    ::close(server);
}

using TCPSocketDeathTest = TCPSocketTest;

// The process may end while a graceful close still waits for a peer that does not read: it ends
// all the same, cleanly, once the close has had its time.
TEST_F(TCPSocketDeathTest, AProcessEndingDuringAGracefulCloseStillEndsAndCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    EXPECT_EXIT(
        {
            Stack& client = ConnectHere();
            const int server = Accept();
            StartSendingMuchMore(client, server, 5);
            client.transport->Destroy(true);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The program starts again for it, which a busy machine may take its time over.
    EXPECT_LT(Clock::now() - start,
              std::chrono::milliseconds(TCPSocket::kGracefulCloseMs) + std::chrono::seconds(20));
}

// Messages of 8 bytes naming their sender and their place in its sequence.
std::string Numbered(int sender, int index) {
    char text[9];
    std::snprintf(text, sizeof text, "%c%07d", 'A' + sender, index);
    return std::string(text, 8);
}

TEST_F(TCPSocketTest, MessagesFromSeveralThreadsAtOnceLeaveInEachSendersOrderAndCompleteOnceOnTheirSender) {
    constexpr int kSenders = 4;
    constexpr int kEach = 1500;
    Stack& client = ConnectHere();
    int server = Accept();
    ASSERT_TRUE(client.transport->Start());
    // Every message but the first waits to be gathered, by the reactor or by a sender.
    client.transport->SetGatherWindow(1'000'000'000);

    std::vector<std::thread> senders;
    std::vector<std::thread::id> ids(kSenders);
    std::atomic<int> refused{0};
    for (int t = 0; t < kSenders; ++t) {
        senders.emplace_back([&, t] {
            ids[static_cast<size_t>(t)] = std::this_thread::get_id();
            for (int i = 0; i < kEach; ++i) {
                if (!client.transport->DataBack(MakeMessage(Numbered(t, i)), true))
                    ++refused;
            }
            PumpUntil([&] { return client.top->CompletionsOn(std::this_thread::get_id()) >= kEach; });
        });
    }
    const std::vector<uint8_t> wire = ReceiveExactly(server, size_t{kSenders} * kEach * 8);
    for (std::thread& sender : senders)
        sender.join();
    EXPECT_EQ(refused.load(), 0);

    std::vector<int> next(kSenders, 0);
    for (size_t at = 0; at + 8 <= wire.size(); at += 8) {
        const std::string record(wire.begin() + static_cast<ptrdiff_t>(at),
                                 wire.begin() + static_cast<ptrdiff_t>(at + 8));
        const int sender = record[0] - 'A';
        ASSERT_TRUE(sender >= 0 && sender < kSenders) << record;
        ASSERT_EQ(record, Numbered(sender, next[static_cast<size_t>(sender)]++));
    }
    EXPECT_EQ(next, std::vector<int>(kSenders, kEach));

    // Each message completed once, on the thread that sent it, in the order it was sent there.
    ASSERT_EQ(client.top->completed.size(), size_t{kSenders} * kEach);
    std::set<NetworkStream*> seen;
    std::vector<int> notified(kSenders, 0);
    for (size_t i = 0; i < client.top->completed.size(); ++i) {
        EXPECT_EQ(client.top->codes[i], StackElement::kWriteSucceeded);
        const std::string text = BytesText(*client.top->completed[i]);
        const auto sender = static_cast<size_t>(text[0] - 'A');
        EXPECT_EQ(client.top->completedOn[i], ids[sender]) << text;
        EXPECT_TRUE(seen.insert(client.top->completed[i].Raw()).second) << text;
        EXPECT_EQ(text, Numbered(static_cast<int>(sender), notified[sender]++));
    }
    WaitUntilIdle(*client.transport, true);
    int32_t bytes = 0;
    client.transport->GetWriteBacklog(bytes);
    EXPECT_EQ(bytes, 0);
    Collect(client);
    ::close(server);
}

// A sender whose thread ends before it hears of its gathered messages: nobody is left to tell,
// and they no longer count, so the transport can be collected.
TEST_F(TCPSocketTest, GatheredMessagesOfASenderThatEndedNoLongerCount) {
    Stack& client = ConnectHere();
    int server = Accept();
    ASSERT_TRUE(client.transport->Start());
    client.transport->SetGatherWindow(1'000'000'000);
    std::thread sender([&] {
        for (const char* text : {"one", "two", "three"})
            ASSERT_TRUE(client.transport->DataBack(MakeMessage(text), true));
    });
    sender.join();
    const std::vector<uint8_t> wire = ReceiveExactly(server, 11);
    EXPECT_EQ(std::string(wire.begin(), wire.end()), "onetwothree");
    WaitUntilIdle(*client.transport, true);
    int32_t bytes = 0;
    EXPECT_EQ(client.transport->GetWriteBacklog(bytes), 0);
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(client.top->codes, std::vector<int>{StackElement::kWriteSucceeded}) << "the first went at once";
    Collect(client);
    EXPECT_TRUE(client.deleted);
    ::close(server);
}

// The reactor thread is kept busy, so that the gathered messages are still waiting when the
// connection is closed.
TEST_F(TCPSocketTest, MessagesWaitingToBeGatheredWhenTheConnectionClosesAreReportedUnsentInOrder) {
    Stack& client = ConnectHere();
    int server = Accept();
    ASSERT_TRUE(client.transport->Start());
    client.transport->SetGatherWindow(1'000'000'000);
    HeldReactor held;

    const std::vector<std::string> texts = {"first", "second", "third", "fourth"};
    std::vector<StreamPtr> messages;
    for (const std::string& text : texts) {
        messages.push_back(MakeMessage(text));
        ASSERT_TRUE(client.transport->DataBack(messages.back(), true));
    }
    ASSERT_EQ(client.top->codes, std::vector<int>{StackElement::kWriteSucceeded}) << "the first went at once";
    int32_t bytes = 0;
    EXPECT_EQ(client.transport->GetWriteBacklog(bytes), 4) << "three waiting and the flush";
    EXPECT_EQ(bytes, 6 + 5 + 6);

    client.transport->Destroy(false);
    EXPECT_EQ(client.top->codes, (std::vector<int>{StackElement::kWriteSucceeded, StackElement::kWriteFailed,
                                                   StackElement::kWriteFailed, StackElement::kWriteFailed}));
    ASSERT_EQ(client.top->completed.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(client.top->completed[i] == messages[i]) << i;
    EXPECT_TRUE(log_.Contains("closed with 3 messages unsent"));
    EXPECT_EQ(client.transport->GetWriteBacklog(bytes), 1) << "the flush still to run";

    held.Release();
    WaitUntilIdle(*client.transport);
    EXPECT_EQ(client.top->codes.size(), 4u);
    const std::vector<uint8_t> wire = ReceiveExactly(server, 64);
    EXPECT_EQ(std::string(wire.begin(), wire.end()), "first");
    Collect(client);
    ::close(server);
}

// The transport bench's last wait: its thread sends, hears of every write, and then sleeps
// alertably until the transport has nothing in flight. A full gathering the sender wrote itself
// leaves only the reactor's flush counting; the reactor ends it while the sender sleeps, and the
// sender must hear of it as it hears of a completion, or it sleeps on with nothing left to wake it.
TEST_F(TCPSocketTest, ASenderSleepingUntilItsWritesDrainIsWokenWhenTheReactorEndsTheGathering) {
    Stack& client = ConnectHere();
    int server = Accept();
    ASSERT_TRUE(client.transport->Start());
    client.transport->SetGatherWindow(1'000'000'000);
    HeldReactor held;

    // The first goes at once; the next fill a gathering, which the last of them writes.
    const size_t messages = 1 + ProtocolImpl::kGatherLimit;
    for (size_t i = 0; i < messages; ++i)
        ASSERT_TRUE(client.transport->DataBack(MakeMessage("m"), true));
    ASSERT_EQ(client.top->codes, std::vector<int>(messages, StackElement::kWriteSucceeded));
    int32_t bytes = 0;
    ASSERT_EQ(client.transport->GetWriteBacklog(bytes), 1) << "only the reactor's flush";

    const std::shared_ptr<platform::ThreadTaskQueue> sleeper = platform::ThreadTaskQueue::CurrentShared();
    std::thread releaser([&] {
        SpinUntil([&] { return sleeper->IsSleeping(); }, "the sender to sleep");
        held.Release();
    });
    WatchedWait(
        "the sender to be woken once its writes drained", [] { return platform::SleepEx(-1, true); },
        [&] { sleeper->Queue([] {}); });
    releaser.join();
    EXPECT_EQ(client.transport->GetWriteBacklog(bytes), 0);
    EXPECT_EQ(ReceiveExactly(server, messages).size(), messages);
    Collect(client);
    ::close(server);
}

// Small socket buffers and a peer that reads only later: a gathered write stops part-way
// through a message, and the rest goes on as ordinary writes. Every tenth message is too large
// to wait and leaves with what waits before it.
TEST_F(TCPSocketTest, GatheredMessagesTheSocketCannotTakeAtOnceGoOnWholeAndInOrder) {
    constexpr uint32_t kMessages = 80;
    constexpr size_t kSize = 4000;
    Stack& client = ConnectHere();
    int server = Accept();
    ShrinkBuffers(client, server, 16384);
    ASSERT_TRUE(client.transport->Start());
    client.transport->SetGatherWindow(1'000'000'000);

    std::string expected;
    for (uint32_t i = 0; i < kMessages; ++i) {
        const std::vector<uint8_t> bytes = Pattern(i % 10 == 9 ? 5 * kSize : kSize, i);
        const std::string text(bytes.begin(), bytes.end());
        expected += text;
        ASSERT_TRUE(client.transport->DataBack(MakeMessage(text), true));
    }
    std::vector<uint8_t> wire;
    std::thread reader([&] { wire = ReceiveExactly(server, expected.size()); });
    PumpUntil([&] { return client.top->codes.size() >= kMessages; });
    reader.join();
    EXPECT_TRUE(std::string(wire.begin(), wire.end()) == expected);
    EXPECT_EQ(client.top->codes, std::vector<int>(kMessages, StackElement::kWriteSucceeded));
    std::set<NetworkStream*> seen;
    for (const StreamPtr& message : client.top->completed)
        EXPECT_TRUE(seen.insert(message.Raw()).second);
    EXPECT_FALSE(log_.Contains("PARTIAL WRITE"));
    EXPECT_EQ(client.top->disconnects, 0);
    Collect(client);
    ::close(server);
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
