#include "net/ModuleToken.h"
#include "net/StackCookies.h"
#include "net/StackElement.h"
#include "net/TCPSocket.h"
#include "platform/Sockets.h"
#include "platform/ThreadTaskQueue.h"
#include "platform/WaitableEvent.h"

#include "../platform/LoopbackPair.h"
#include "TransportTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TheTovrik {
namespace {

using testing::Loopback;

// The top of a stack that only counts, readable from the watchdog while its thread pumps.
class CountingElement final : public StackElement {
public:
    explicit CountingElement(std::atomic<int64_t>& progress)
        : StackElement(std::make_unique<StackCookieJar>()), progress_(progress) {}
    bool DataForward(std::unique_ptr<NetworkStream> stream, bool) override {
        received += stream->GetSize() - stream->Tell();
        ++progress_;
        return true;
    }
    bool OnConnect(ConnectionId) override { return true; }
    bool OnDisconnect() override {
        ++disconnects;
        return true;
    }
    void WriteCompleted(StreamPtr, int code) override {
        ++completed;
        failed += code != kWriteSucceeded ? 1 : 0;
        ++progress_;
    }

    std::atomic<int64_t> received{0};
    std::atomic<int64_t> completed{0};
    std::atomic<int64_t> failed{0};
    std::atomic<int> disconnects{0};

private:
    std::atomic<int64_t>& progress_;
};

// The transport bench's transfer, many times over on several threads at once, each thread sending
// batches of 1 KB messages over a loopback connection of its own and running every completion of
// both ends, as the bench does. A transfer that makes no progress for a long time has lost a
// readiness or a completion: the watchdog says where it stood and wakes the thread to end the test.
class TransportStressTest : public testing::StackFixture {
protected:
    static constexpr int kThreads = 4;
    static constexpr int kConnectionsPerThread = 4;
    static constexpr int kTransfersPerConnection = 400;
    static constexpr int32_t kMessageBytes = 1024;
    // Messages per transfer, in turn: one alone, a pair gathered by the reactor thread, batches
    // that fill a gathered write or spill past it, and more than the socket takes at once; each
    // connection starts with the bench's batch, which holds more writes in flight than may wait
    // to be gathered.
    static constexpr int kFirstBatch = 4000;
    static constexpr int kBatches[] = {1, 2, 63, 64, 65, 400};
    static constexpr auto kStallLimit = std::chrono::seconds(20);

    struct Lane {
        std::atomic<int64_t> progress{0};
        std::atomic<bool> waiting{false};
        std::atomic<bool> stalled{false};
        std::shared_ptr<platform::ThreadTaskQueue> queue;
        std::string failure;
        // Set by the lane while it waits, for the watchdog to describe.
        std::atomic<ProtocolImpl*> client{nullptr};
        std::atomic<CountingElement*> sender{nullptr};
        std::atomic<CountingElement*> receiver{nullptr};
        std::atomic<int64_t> expectedBytes{0};
        std::atomic<int64_t> expectedCompletions{0};
        std::atomic<int64_t> transfers{0};
    };

    void Drain(ProtocolImpl& transport) override {
        int32_t bytes = 0;
        while (transport.GetReadsInFlight() != 0 || transport.GetWriteBacklog(bytes) != 0)
            platform::SleepEx(1, true);
    }

    // Under the lock: the fixture's list of stacks is shared by the lanes.
    Stack& BuildLocked(const Maker& make) {
        std::lock_guard guard(buildLock_);
        return Build(make);
    }

    // Every other connection sends through a send buffer of the system's least size, as the
    // bench's second case does: most writes then wait in the reactor.
    void RunLane(Lane& lane) {
        lane.queue = platform::ThreadTaskQueue::CurrentShared();
        for (int c = 0; c < kConnectionsPerThread && !lane.stalled; ++c)
            RunConnection(lane, c % 2 == 1);
    }

    void RunConnection(Lane& lane, bool leastSendBuffer) {
        int listener = platform::ListenTcp(Loopback(), 0, 1);
        const std::string url = "TCP:127.0.0.1:" + std::to_string(platform::LocalPort(listener));
        auto senderTop = std::make_unique<CountingElement>(lane.progress);
        auto receiverTop = std::make_unique<CountingElement>(lane.progress);
        CountingElement* sender = senderTop.get();
        CountingElement* receiver = receiverTop.get();
        Stack& client = BuildLocked([&](std::unique_ptr<StackElement>) {
            ModuleToken token(url.c_str());
            return new TCPSocket(token, std::move(senderTop), 30000);
        });
        const int accepted = platform::AcceptConnection(listener);
        ::close(listener);
        Stack& server = BuildLocked([&](std::unique_ptr<StackElement>) {
            return new TCPSocket(accepted, std::move(receiverTop), nullptr, 30000);
        });
        lane.client = client.transport;
        lane.sender = sender;
        lane.receiver = receiver;
        if (leastSendBuffer)
            platform::SetSendBufferSize(client.transport->GetHandle(), 0);
        if (!client.transport->Start() || !server.transport->Start()) {
            lane.failure = "a transport did not start";
            lane.stalled = true;
            return;
        }
        std::string bytes(kMessageBytes, 'm');
        StreamPtr message(new NetworkStream(bytes.data(), kMessageBytes, true, false));
        int64_t sent = 0;
        for (int t = 0; t < kTransfersPerConnection && !lane.stalled; ++t) {
            const int batch = t == 0 ? kFirstBatch : kBatches[(t + lane.transfers) % std::size(kBatches)];
            for (int i = 0; i < batch; ++i)
                client.transport->DataBack(message, true);
            sent += batch;
            lane.expectedBytes = sent * kMessageBytes;
            lane.expectedCompletions = sent;
            Pump(lane,
                 [&] { return receiver->received == sent * kMessageBytes && sender->completed == sent; });
            ++lane.transfers;
        }
        if (sender->failed != 0 || sender->disconnects != 0 || receiver->disconnects != 0)
            lane.failure += "the connection failed; ";
        client.transport->Destroy(false);
        server.transport->Destroy(false);
        int32_t backlog = 0;
        Pump(lane, [&] {
            return client.transport->GetReadsInFlight() == 0 && server.transport->GetReadsInFlight() == 0 &&
                   client.transport->GetWriteBacklog(backlog) == 0;
        });
        lane.client = nullptr;
    }

    template <class Done> void Pump(Lane& lane, Done done) {
        lane.waiting = true;
        while (!done() && !lane.stalled)
            platform::SleepEx(-1, true);
        lane.waiting = false;
    }

    // What a lane that stopped was waiting for.
    static std::string Describe(Lane& lane) {
        std::string text = "after " + std::to_string(lane.transfers.load()) + " transfers";
        CountingElement* sender = lane.sender;
        CountingElement* receiver = lane.receiver;
        ProtocolImpl* client = lane.client;
        if (sender && receiver) {
            text += ": received " + std::to_string(receiver->received.load()) + " of " +
                    std::to_string(lane.expectedBytes.load()) + " bytes, " +
                    std::to_string(sender->completed.load()) + " of " +
                    std::to_string(lane.expectedCompletions.load()) + " writes completed";
        }
        if (client) {
            int32_t bytes = 0;
            const int writes = client->GetWriteBacklog(bytes);
            text += ", the sender's backlog " + std::to_string(writes) + " writes (" + std::to_string(bytes) +
                    " bytes)";
        }
        return text;
    }

    // Wakes a lane that made no progress for the limit; true when one was found.
    bool Watch(std::vector<std::unique_ptr<Lane>>& lanes, std::vector<int64_t>& seen,
               std::vector<std::chrono::steady_clock::time_point>& since) {
        const auto now = std::chrono::steady_clock::now();
        bool found = false;
        for (size_t i = 0; i < lanes.size(); ++i) {
            Lane& lane = *lanes[i];
            const int64_t progress = lane.progress;
            if (progress != seen[i] || !lane.waiting) {
                seen[i] = progress;
                since[i] = now;
                continue;
            }
            if (now - since[i] < kStallLimit || lane.stalled)
                continue;
            lane.failure = "stalled " + Describe(lane);
            const int64_t before = lane.progress;
            // A wake-up that brings progress shows the completion was queued and the thread not woken.
            lane.queue->Queue([] {});
            std::this_thread::sleep_for(std::chrono::seconds(1));
            lane.failure += lane.progress != before ? "; it went on once its thread was woken"
                                                    : "; waking its thread changed nothing";
            lane.stalled = true;
            lane.queue->Queue([] {});
            found = true;
        }
        return found;
    }

    std::mutex buildLock_;
};

TEST_F(TransportStressTest, EveryTransferCompletesOnEveryConnection) {
    std::vector<std::unique_ptr<Lane>> lanes;
    for (int i = 0; i < kThreads; ++i)
        lanes.push_back(std::make_unique<Lane>());
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([this, &lanes, &running, i] {
            RunLane(*lanes[static_cast<size_t>(i)]);
            --running;
        });
    }
    std::vector<int64_t> seen(kThreads, -1);
    std::vector<std::chrono::steady_clock::time_point> since(kThreads, std::chrono::steady_clock::now());
    while (running > 0) {
        Watch(lanes, seen, since);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (std::thread& thread : threads)
        thread.join();
    int64_t transfers = 0;
    for (auto& lane : lanes) {
        EXPECT_TRUE(lane->failure.empty()) << lane->failure;
        transfers += lane->transfers;
    }
    EXPECT_EQ(transfers, int64_t{kThreads} * kConnectionsPerThread * kTransfersPerConnection);
}

} // namespace
} // namespace TheTovrik
