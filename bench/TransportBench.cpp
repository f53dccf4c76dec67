// Messages written by one TCP transport and received by another over a loopback connection,
// every completion running on the benchmark thread as it would on a connection's queue thread.
// The second benchmark sets the send buffer to 0 bytes, to show what that does here.
#include "net/ModuleToken.h"
#include "net/StackCookies.h"
#include "net/StackElement.h"
#include "net/TCPSocket.h"
#include "platform/Reactor.h"
#include "platform/Sockets.h"
#include "platform/WaitableEvent.h"
#include "util/Logger.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <unistd.h>

namespace TheTovrik {
namespace {

// The top of each stack: counts what reaches it.
class CountingElement final : public StackElement {
public:
    CountingElement() : StackElement(std::make_unique<StackCookieJar>()) {}
    bool DataForward(std::unique_ptr<NetworkStream> stream, bool) override {
        received += stream->GetSize() - stream->Tell();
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
    }

    int64_t received = 0;
    int64_t completed = 0;
    int64_t failed = 0;
    int disconnects = 0;
};

// The transports' trace lines would be measured too.
class NoLog final : public LogSink {
public:
    bool IsCategoryEnabled(uint32_t) override { return false; }
    void Post(uint32_t, const char*, int, std::string) override {}
};

// Far beyond what a batch takes on a loaded machine: reaching it means a completion was lost.
constexpr int64_t kStallLimitMs = 60000;

// Runs the completions until done holds; false when it did not within the limit.
template <class Done> bool Pump(Done done) {
    const int64_t end = platform::Reactor::NowNs() + kStallLimitMs * 1'000'000;
    while (!done()) {
        const int64_t leftMs = (end - platform::Reactor::NowNs()) / 1'000'000;
        if (leftMs <= 0)
            return false;
        platform::SleepEx(leftMs, true);
    }
    return true;
}

struct Connection {
    explicit Connection(bool zeroSendBuffer) {
        int listener = platform::ListenTcp(htonl(INADDR_LOOPBACK), 0, 1);
        const std::string url = "TCP:127.0.0.1:" + std::to_string(platform::LocalPort(listener));
        auto top = std::make_unique<CountingElement>();
        sender = top.get();
        ModuleToken token(url.c_str());
        client = new TCPSocket(token, std::move(top), 30000);
        auto serverTop = std::make_unique<CountingElement>();
        receiver = serverTop.get();
        server = new TCPSocket(platform::AcceptConnection(listener), std::move(serverTop), nullptr, 30000);
        ::close(listener);
        if (zeroSendBuffer)
            platform::SetSendBufferSize(client->GetHandle(), 0);
        client->Start();
        server->Start();
    }
    // The transports go to the garbage collector, which the process does not wait for; false
    // when their I/O did not end.
    bool Close() {
        client->Destroy(false);
        server->Destroy(false);
        int32_t bytes = 0;
        return Pump([&] {
            return client->GetReadsInFlight() == 0 && server->GetReadsInFlight() == 0 &&
                   client->GetWriteBacklog(bytes) == 0;
        });
    }

    TCPSocket* client;
    TCPSocket* server;
    CountingElement* sender;
    CountingElement* receiver;
};

void RunTransfer(benchmark::State& state, bool zeroSendBuffer) {
    const auto size = static_cast<int32_t>(state.range(0));
    const int64_t batch = std::max<int64_t>(1, std::min<int64_t>(4000, (4 << 20) / size));
    static NoLog quiet;
    SetLogSink(&quiet);
    Connection connection(zeroSendBuffer);
    std::string bytes(static_cast<size_t>(size), 'm');
    StreamPtr message(new NetworkStream(bytes.data(), size, true, false));
    int64_t sent = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < batch; ++i)
            connection.client->DataBack(message, true);
        sent += batch;
        if (!Pump([&] {
                return connection.receiver->received == sent * size && connection.sender->completed == sent;
            })) {
            const std::string stalled = "a transfer stalled: " + std::to_string(connection.receiver->received) +
                                        " of " + std::to_string(sent * size) + " bytes received, " +
                                        std::to_string(connection.sender->completed) + " of " +
                                        std::to_string(sent) + " writes completed";
            state.SkipWithError(stalled.c_str());
            break;
        }
    }
    if (connection.sender->failed != 0 || connection.receiver->disconnects != 0)
        state.SkipWithError("the connection failed");
    if (!connection.Close())
        state.SkipWithError("the transports' I/O did not end after they were destroyed");
    state.SetItemsProcessed(sent);
    state.SetBytesProcessed(sent * size);
}

void BM_LoopbackTransfer(benchmark::State& state) {
    RunTransfer(state, false);
}

void BM_LoopbackTransferZeroSendBuffer(benchmark::State& state) {
    RunTransfer(state, true);
}

BENCHMARK(BM_LoopbackTransfer)->Arg(64)->Arg(1024)->Arg(16 << 10)->Arg(256 << 10)->UseRealTime();
BENCHMARK(BM_LoopbackTransferZeroSendBuffer)
    ->Arg(64)
    ->Arg(1024)
    ->Arg(16 << 10)
    ->Arg(256 << 10)
    ->UseRealTime();

} // namespace
} // namespace TheTovrik

BENCHMARK_MAIN();
