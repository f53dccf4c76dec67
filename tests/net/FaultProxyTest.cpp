#include "FaultProxy.h"

#include "../util/RecordingLogSink.h"
#include "net/BasicClient.h"
#include "net/BasicServer.h"
#include "net/MessageTypes.h"
#include "net/RegularDispatchEntry.h"
#include "platform/WaitableEvent.h"
#include "util/TimedWait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TheTovrik::testing {
namespace {

constexpr int32_t kDataType = 2000;
constexpr int32_t kDrainedType = 2999;
constexpr int32_t kBodySize = 65536;
// Far more than any step takes even on a loaded machine; a wait that reaches it fails.
constexpr int64_t kWaitLimitMs = 60000;

// State shared with the endpoint threads; the test waits alertably, so that the completions of
// the writes it issued run on it as they would on any sending thread.
class Recorder {
public:
    void Change(const std::function<void()>& change) {
        {
            std::lock_guard guard(lock_);
            change();
        }
        changed_.Set();
    }
    // False when the condition still does not hold at the limit.
    [[nodiscard]] bool WaitUntil(const std::function<bool()>& done) {
        platform::WaitableEvent* events[] = {&changed_};
        const int64_t end = GetTimeMs() + kWaitLimitMs;
        for (;;) {
            {
                std::lock_guard guard(lock_);
                if (done())
                    return true;
            }
            const int64_t left = end - GetTimeMs();
            if (left <= 0)
                return false;
            TimedWaitForMultipleObjects(events, left, true);
        }
    }
    template <class T> T Read(const std::function<T()>& read) {
        std::lock_guard guard(lock_);
        return read();
    }

private:
    std::mutex lock_;
    platform::WaitableEvent changed_{false, false};
};

uint32_t SequenceOf(MessageObject& message) {
    message.SeekToBody();
    return message.ReadU32();
}

class PathServer final : public BasicServer {
public:
    PathServer() : BasicServer(nullptr, false) {
        SetPlainMessageFallback(true);
        GetDispatcher().RegisterAnyCommand(
            kDataType, std::make_unique<RegularDispatchEntry<PathServer, MessageObject*>>(this, &PathServer::OnData));
    }
    ~PathServer() override { Shutdown(false); }

    bool HandleConnect(MessageObject* notice) override {
        BasicServer::HandleConnect(notice);
        recorder.Change([&] { ++connects; });
        return false;
    }
    bool HandleDisconnect(MessageObject* notice) override {
        BasicServer::HandleDisconnect(notice);
        recorder.Change([&] { ++disconnects; });
        return false;
    }

    Recorder recorder;
    std::vector<uint32_t> received; // under the recorder
    int connects = 0;
    int disconnects = 0;

private:
    bool OnData(MessageObject* message) {
        const uint32_t sequence = SequenceOf(*message);
        recorder.Change([&] { received.push_back(sequence); });
        return false;
    }
};

class PathClient final : public BasicClient {
public:
    explicit PathClient(uint16_t port) : BasicClient(nullptr, ("TCP:127.0.0.1:" + std::to_string(port)).c_str(), false) {
        // Reconnecting is the test's to do.
        SetReconnectDelay(0);
        SetPlainMessageFallback(true);
        GetDispatcher().RegisterHandler(
            kDrainedType, 0,
            std::make_unique<RegularDispatchEntry<PathClient, MessageObject*>>(this, &PathClient::OnDrained));
    }
    ~PathClient() override { StopAndShutdown(false); }

    bool Send(uint32_t sequence) {
        MessageObject message(kDataType, 0, 0, true);
        message.WriteU32(sequence);
        const std::vector<uint8_t> padding(kBodySize - 4, 0x5A);
        message.Write(padding.data(), static_cast<int32_t>(padding.size()));
        return SendMessage(&message, GetConnectionId(), 1);
    }
    bool HandleDisconnect(MessageObject* notice) override {
        BasicClient::HandleDisconnect(notice);
        recorder.Change([&] { ++disconnects; });
        return false;
    }
    bool OnSendFailed(MessageObject* notice) override {
        if (notice->GetFailedType() == kDataType) {
            const uint32_t sequence = SequenceOf(*notice);
            recorder.Change([&] { failed.push_back(sequence); });
        }
        return BasicClient::OnSendFailed(notice);
    }
    // Everything the dispatcher was given before this call has been dispatched when it returns.
    void Drain() {
        auto marker = std::make_unique<MessageObject>(kDrainedType, 0, 0, true);
        ASSERT_TRUE(PostToDispatcher(marker.get()));
        marker.release();
        ASSERT_TRUE(recorder.WaitUntil([&] { return drained > 0; })) << "the dispatcher never reached the marker";
        drained = 0;
    }

    Recorder recorder;
    std::vector<uint32_t> failed; // under the recorder
    int disconnects = 0;
    int drained = 0;

private:
    bool OnDrained(MessageObject*) {
        recorder.Change([&] { ++drained; });
        return false;
    }
};

// The most the kernel can hold of what the client wrote on a path where nobody reads: the
// client's send buffer at its largest and the proxy's receive buffer.
size_t KernelHoldsAtMost() {
    std::ifstream limits("/proc/sys/net/ipv4/tcp_wmem");
    size_t least = 0, normal = 0, largest = 0;
    limits >> least >> normal >> largest;
    return largest + 4 * FaultProxy::kClientReceiveBuffer;
}

// Every accepted message either reached the server, or is one the kernel had taken (at the
// end of what arrived, never more than the kernel holds: the transaction time-outs cover
// those), or was reported failed; the failed ones are all that followed.
// Failures are reported by whichever thread learns of them first, so in no particular order.
void ExpectEveryAcceptedMessageAccountedFor(const std::vector<uint32_t>& received,
                                            std::vector<uint32_t> failed, uint32_t sent, size_t kernelBytes) {
    for (uint32_t i = 0; i < received.size(); ++i)
        ASSERT_EQ(received[i], i) << "arrived out of order or twice";
    std::sort(failed.begin(), failed.end());
    const auto arrived = static_cast<uint32_t>(received.size());
    const uint32_t firstFailed = sent - static_cast<uint32_t>(failed.size());
    for (uint32_t i = 0; i < failed.size(); ++i)
        ASSERT_EQ(failed[i], firstFailed + i) << "failures are not the tail of what was sent, once each";
    ASSERT_LE(arrived, firstFailed) << "a message both arrived and failed";
    EXPECT_LE(static_cast<size_t>(firstFailed - arrived) * kBodySize, kernelBytes)
        << (firstFailed - arrived) << " messages vanished beyond what the kernel can hold";
}

class FaultProxyTest : public ::testing::Test {
protected:
    RecordingLogSink log_;
};

// A server, the proxy in front of it and a client connected through the proxy, relayed end to
// end: the client's connect completes in the proxy's listen backlog, before the proxy has accepted
// it and before the server has accepted the proxy's own connection, so a fault made before the
// server reports the connection would fall on no relayed path at all.
struct Path {
    Path() : proxy(Listening(server)), client(proxy.GetPort()) {
        EXPECT_TRUE(client.ConnectBlocking(nullptr));
        EXPECT_TRUE(server.recorder.WaitUntil([&] { return server.connects == 1; }))
            << "the server never saw the relayed connection; relayed " << proxy.GetRelayedCount();
    }
    static uint16_t Listening(PathServer& server) {
        EXPECT_TRUE(server.Listen("TCP:0:127.0.0.1"));
        return server.GetListenPort();
    }

    PathServer server;
    FaultProxy proxy;
    PathClient client;
};

TEST_F(FaultProxyTest, OnASilentPathWhatTheKernelDidNotTakeIsReportedFailed) {
    Path path;
    auto& [server, proxy, client] = path;
    const ConnectionId id = client.GetConnectionId();

    constexpr uint32_t kFirst = 5;
    for (uint32_t i = 0; i < kFirst; ++i)
        ASSERT_TRUE(client.Send(i));
    ASSERT_TRUE(server.recorder.WaitUntil([&] { return server.received.size() == kFirst; }))
        << "the first messages never reached the server";

    ASSERT_TRUE(proxy.GoSilent()) << "the proxy never went silent";
    const size_t kernel = KernelHoldsAtMost();
    const auto sent = static_cast<uint32_t>(kFirst + 2 * kernel / kBodySize + 8);
    for (uint32_t i = kFirst; i < sent; ++i)
        ASSERT_TRUE(client.Send(i)) << i;

    // What the heartbeat monitor does once the path has been silent too long.
    ASSERT_TRUE(client.QueueConnectionEvent(id));
    ASSERT_TRUE(client.recorder.WaitUntil([&] { return client.disconnects == 1; }))
        << "the client never reported the silent path's disconnect";
    client.Drain();

    const auto received = server.recorder.Read<std::vector<uint32_t>>([&] { return server.received; });
    const auto failed = client.recorder.Read<std::vector<uint32_t>>([&] { return client.failed; });
    EXPECT_EQ(received.size(), kFirst);
    EXPECT_FALSE(failed.empty());
    ExpectEveryAcceptedMessageAccountedFor(received, failed, sent, kernel);
}

TEST_F(FaultProxyTest, AResetPathLosesNothingUnreportedAndTheClientConnectsAgain) {
    Path path;
    auto& [server, proxy, client] = path;

    constexpr uint32_t kBurst = 64;
    for (uint32_t i = 0; i < kBurst; ++i)
        ASSERT_TRUE(client.Send(i));
    ASSERT_TRUE(proxy.Reset()) << "the proxy never reset the path";
    ASSERT_EQ(proxy.GetLastResetCount(), 1) << "the reset found no relayed connection to break";
    ASSERT_TRUE(client.recorder.WaitUntil([&] { return client.disconnects == 1; }))
        << "the client never reported the reset; connections reset " << proxy.GetLastResetCount() << ", relayed "
        << proxy.GetRelayedCount() << ", server connects "
        << server.recorder.Read<int>([&] { return server.connects; });
    ASSERT_TRUE(server.recorder.WaitUntil([&] { return server.disconnects == 1; }))
        << "the server never reported the reset; connections reset " << proxy.GetLastResetCount() << ", relayed "
        << proxy.GetRelayedCount() << ", server connects "
        << server.recorder.Read<int>([&] { return server.connects; });
    client.Drain();
    // Refused at once while there is no connection: the sender knows.
    EXPECT_FALSE(client.Send(kBurst));

    const auto received = server.recorder.Read<std::vector<uint32_t>>([&] { return server.received; });
    const auto failed = client.recorder.Read<std::vector<uint32_t>>([&] { return client.failed; });
    // On a reset path the server's own receive buffer is lost too: no bound on what the kernel
    // had taken, only the order.
    ExpectEveryAcceptedMessageAccountedFor(received, failed, kBurst, SIZE_MAX);

    ASSERT_TRUE(client.ConnectBlocking(nullptr));
    ASSERT_TRUE(client.Send(1000));
    ASSERT_TRUE(server.recorder.WaitUntil([&] { return !server.received.empty() && server.received.back() == 1000; }))
        << "the message sent after reconnecting never reached the server";
}

TEST_F(FaultProxyTest, AServerRestartedOnTheSamePortListensAtOnceAndTheClientComesBack) {
    auto server = std::make_unique<PathServer>();
    ASSERT_TRUE(server->Listen("TCP:0:127.0.0.1"));
    const uint16_t port = server->GetListenPort();
    FaultProxy proxy(port);
    PathClient client(proxy.GetPort());
    ASSERT_TRUE(client.ConnectBlocking(nullptr));
    ASSERT_TRUE(client.Send(0));
    ASSERT_TRUE(server->recorder.WaitUntil([&] { return server->received.size() == 1; }))
        << "the first message never reached the server";

    // The server ends first, so its side of the connection is left in TIME-WAIT on the port.
    server.reset();
    auto restarted = std::make_unique<PathServer>();
    ASSERT_TRUE(restarted->Listen(("TCP:" + std::to_string(port) + ":127.0.0.1").c_str()));
    EXPECT_EQ(restarted->GetListenPort(), port);

    ASSERT_TRUE(client.recorder.WaitUntil([&] { return client.disconnects == 1; }))
        << "the client never reported the server's end";
    ASSERT_TRUE(client.ConnectBlocking(nullptr));
    ASSERT_TRUE(client.Send(1));
    ASSERT_TRUE(restarted->recorder.WaitUntil([&] { return restarted->received == std::vector<uint32_t>{1}; }))
        << "the message sent after reconnecting never reached the restarted server";
}

} // namespace
} // namespace TheTovrik::testing
