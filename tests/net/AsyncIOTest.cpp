/*
 * Exercises blocking and asynchronous transfers over a real loopback connection, with a fake
 * transport where a short write has to be forced. Most tests build an unstarted TCPSocket as the
 * owner, put an AsyncIO on the same handle and act as the peer through pair_.server. Calls that
 * have to wait run on a second thread while the test thread sends bytes, signals an event or
 * advances clock_. The last test starts a whole stack instead and collects the read's completion
 * by pumping.
 */
#include "net/AsyncIO.h"

#include "net/TCPSocket.h"
#include "platform/Overlapped.h"
#include "platform/Sockets.h"

#include "../platform/LoopbackPair.h"
#include "../util/ClockDriver.h"
#include "TransportTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace TheTovrik {
namespace {

using testing::FakeTransport;
using testing::LoopbackPair;
using testing::PumpUntil;
using testing::SendAll;

// The blocking write test expects this number in its log line, so the two have to change together.
constexpr int32_t kWriteTimeoutMs = 30000;

class AsyncIOTest : public testing::StackFixture {
protected:
    // Settles what a test left outstanding. A fake's operations are cancelled outright, while a
    // real transport is pumped so that its completions can run and bring both counts down to zero.
    void Drain(ProtocolImpl& transport) override {
        if (auto* fake = dynamic_cast<FakeTransport*>(&transport)) {
            fake->CancelAll();
            return;
        }
        int32_t bytes = 0;
        PumpUntil([&] { return transport.GetReadsInFlight() == 0 && transport.GetWriteBacklog(bytes) == 0; });
    }

    // A transport over the pair's client socket, not started: the owner of the AsyncIO under test.
    ProtocolImpl& Owner() {
        // The socket leaves pair_ here and the transport is built on it; the tests go on using
        // pair_.server as the far end.
        const int socket = pair_.ReleaseClient();
        return *Build([socket](std::unique_ptr<StackElement> top) {
                    return new TCPSocket(socket, std::move(top), nullptr, kWriteTimeoutMs);
                }).transport;
    }
    std::string Name() { return "127.0.0.1:" + std::to_string(pair_.port); }

    LoopbackPair pair_;
};

// Passes whether the bytes arrive before or after the read begins, since nothing orders the two
// threads. The length goes in as the buffer's 32 bytes and comes back as the 7 received.
TEST_F(AsyncIOTest, ABlockingReadWaitsForTheBytes) {
    ProtocolImpl& owner = Owner();
    AsyncIO io(owner.GetHandle(), &owner, nullptr, kWriteTimeoutMs, AsyncIO::kWaitForever);
    char buffer[32] = {};
    int32_t length = sizeof buffer;
    std::atomic<bool> result{false};
    std::thread reader([&] { result = io.ReadAsync(buffer, length, nullptr); });
    ASSERT_TRUE(SendAll(pair_.server, "arrived", 7));
    // The join also makes it valid to read length and buffer here, as neither is atomic.
    reader.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(length, 7);
    EXPECT_EQ(std::string(buffer, 7), "arrived");
}

TEST_F(AsyncIOTest, TheShutdownEventEndsABlockingRead) {
    ProtocolImpl& owner = Owner();
    // The main thread may set this before the reader has begun to wait, so the test depends on the
    // event staying signalled.
    KQManualEvent shutdown;
    AsyncIO io(owner.GetHandle(), &owner, shutdown.GetHandle(), kWriteTimeoutMs, AsyncIO::kWaitForever);
    char buffer[32];
    int32_t length = sizeof buffer;
    // Starts as true so that the false checked below can only have come from the call.
    std::atomic<bool> result{true};
    std::thread reader([&] { result = io.ReadAsync(buffer, length, nullptr); });
    shutdown.Set();
    reader.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(io.GetLastErrorCode(), static_cast<uint32_t>(platform::kIoPending));
    EXPECT_TRUE(
        log_.Contains("NET :  Blocking Read on " + Name() +
                      " FAILED: SHUTDOWN EVENT SIGNALLED LastErr=" + std::to_string(platform::kIoPending)));

    // The read was withdrawn: the next bytes are still there for the next reader.
    ASSERT_TRUE(SendAll(pair_.server, "kept", 4));
    char peek[4];
    // Waits until all four bytes are queued but leaves them in the socket. The read below can then
    // return the whole word at once, and a withdrawn read that still took bytes would leave too
    // few here.
    ASSERT_EQ(::recv(owner.GetHandle(), peek, 4, MSG_PEEK | MSG_WAITALL), 4);
    // A new event is needed because the first one has been signalled and would end this read as
    // well.
    KQManualEvent fresh;
    AsyncIO next(owner.GetHandle(), &owner, fresh.GetHandle(), kWriteTimeoutMs, AsyncIO::kWaitForever);
    length = sizeof buffer;
    EXPECT_TRUE(next.ReadAsync(buffer, length, nullptr));
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), "kept");
}

TEST_F(AsyncIOTest, ABlockingWriteThatDoesNotFinishInTimeFails) {
    ProtocolImpl& owner = Owner();
    AsyncIO io(owner.GetHandle(), &owner, nullptr, kWriteTimeoutMs, AsyncIO::kWaitForever);
    // More than the two socket buffers hold, and nobody reads.
    std::vector<uint8_t> bytes(32 << 20, 0x5A);
    int32_t length = static_cast<int32_t>(bytes.size());
    std::atomic<bool> finished{false};
    std::atomic<bool> result{true};
    // finished is stored after result, so once the test thread sees finished, result holds the
    // call's answer.
    std::thread writer([&] {
        result = io.WriteAsync(bytes.data(), length, nullptr);
        finished = true;
    });
    // The time-out is measured on clock_, so the 30 seconds pass by advancing it and not by real
    // waiting.
    EXPECT_TRUE(testing::AdvanceUntil(
        clock_, [&] { return finished.load(); }, 1000))
        << "the write's end";
    writer.join();
    EXPECT_FALSE(result);
    // A write that timed out leaves the requested length untouched, although part of the data may
    // have gone into the socket buffers.
    EXPECT_EQ(length, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(io.GetLastErrorCode(), AsyncIO::KQE_APP_IOTIMEOUT_REACHED);
    EXPECT_TRUE(log_.Contains("NET :  Blocking Write on " + Name() +
                              " FAILED: KQE_APP_IOTIMEOUT_REACHED timeout = 30000 LastErr=3825139715"));
}

TEST_F(AsyncIOTest, AGonePeerFailsQuietly) {
    ProtocolImpl& owner = Owner();
    // The peer resets the connection.
    linger abort{1, 0};
    ASSERT_EQ(::setsockopt(pair_.server, SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
    ::close(pair_.ReleaseServer());
    pollfd reset{owner.GetHandle(), POLLIN, 0};
    // Waits without limit until the reset has reached the client's socket. Without this the first
    // write could still be accepted and succeed.
    ASSERT_EQ(::poll(&reset, 1, -1), 1);

    AsyncIO io(owner.GetHandle(), &owner, nullptr, kWriteTimeoutMs, AsyncIO::kWaitForever);
    log_.Records();
    // Taken before both writes, so that any record either of them adds shows up as a difference in
    // size.
    const size_t before = log_.Records().size();
    int32_t length = 4;
    EXPECT_FALSE(io.WriteAsync("gone", length, nullptr));
    int32_t again = 4;
    // The same failure with an operation attached. The test keeps no pointer to the operation and
    // does not free it.
    EXPECT_FALSE(io.WriteAsync("gone", again, new ProtocolImpl::AsynchOp(&owner, AsynchOpBase::Write)));
    EXPECT_EQ(log_.Records().size(), before);
    EXPECT_EQ(io.GetLastErrorCode(), 0u);
}

TEST_F(AsyncIOTest, ACallBeforeTheHandleIsSetFails) {
    ProtocolImpl& owner = Owner();
    AsyncIO io(AsyncIO::kNoHandle, &owner, nullptr, kWriteTimeoutMs, AsyncIO::kWaitForever);
    EXPECT_FALSE(io.IsValid());
    // The log identifies the object by its address written in decimal.
    const std::string identity = std::to_string(reinterpret_cast<uintptr_t>(&io));
    char buffer[4];
    int32_t length = sizeof buffer;
    EXPECT_FALSE(io.ReadAsync(buffer, length, new ProtocolImpl::AsynchOp(&owner, AsynchOpBase::Read)));
    EXPECT_FALSE(io.WriteAsync(buffer, length, nullptr));
    EXPECT_TRUE(log_.Contains("ReadAsync Called on Invalid AsynchIO " + identity));
    EXPECT_TRUE(log_.Contains("WriteAsync Called on Invalid AsynchIO " + identity));
    // Validity follows the handle, so setting one later is enough to make the same object usable.
    io.SetHandle(owner.GetHandle());
    EXPECT_TRUE(io.IsValid());
}

TEST_F(AsyncIOTest, ABlockingWriteThatMovedFewerBytesFails) {
    auto& fake = static_cast<FakeTransport&>(*Build([](std::unique_ptr<StackElement> top) {
                                                  return new FakeTransport(std::move(top));
                                              }).transport);
    AsyncIO io(FakeTransport::kFakeHandle, &fake, nullptr, kWriteTimeoutMs, AsyncIO::kWaitForever);
    // Makes the blocking write report 4 bytes moved of the 10 requested, which has to count as a
    // failure and not as a shorter success.
    fake.blockingTransfer = 4;
    int32_t length = 10;
    EXPECT_FALSE(io.WriteAsync("0123456789", length, nullptr));
    EXPECT_TRUE(log_.Contains(
        "**********NET: WriteAsync Partial WRITE COMPLETED to Unknown REQ=10 XFER=4 Failing IO*******"));
    // With -1 the same ten-byte write goes through whole.
    fake.blockingTransfer = -1;
    EXPECT_TRUE(io.WriteAsync("0123456789", length, nullptr));
}

TEST_F(AsyncIOTest, AnAsynchronousReadDoneAtOnceStillCompletesInAnAlertableWait) {
    const int socket = pair_.ReleaseClient();
    Stack& stack = Build([socket](std::unique_ptr<StackElement> top) {
        return new TCPSocket(socket, std::move(top), nullptr, kWriteTimeoutMs);
    });
    ASSERT_TRUE(SendAll(pair_.server, "waiting", 7));
    char peek[7];
    // All seven bytes must be queued before Start, so that the first read finds its data waiting.
    ASSERT_EQ(::recv(socket, peek, 7, MSG_PEEK | MSG_WAITALL), 7);
    ASSERT_TRUE(stack.transport->Start());
    // Although the data was there, the read still counts as in flight and nothing has reached the
    // top. Delivery happens inside the pump below, not inside Start.
    EXPECT_EQ(stack.transport->GetReadsInFlight(), 1);
    EXPECT_TRUE(stack.top->received.empty());
    PumpUntil([&] { return !stack.top->received.empty(); });
    EXPECT_EQ(stack.top->received, "waiting");
}

} // namespace
} // namespace TheTovrik
