// The whole message path, BasicClient to BasicServer over loopback TCP, side by side with ZeroMQ
// in the same run: one-way messages (our stack against PUSH/PULL) at 64 B, 1 KB, 16 KB and 256 KB,
// the same through our encryption against PUSH/PULL with CURVE, and a 100 B request/reply
// (against REQ/REP) with its median and 99th percentile, measured apart and interleaved: blocks of
// round trips taken in turn on both, so that the two tails see the same moods of the machine. The
// ratios are printed at the end.
// Without ZeroMQ (libzmq3-dev) only our figures are measured.
#include "net/BasicClient.h"
#include "net/BasicServer.h"
#include "net/RegularDispatchEntry.h"
#include "platform/WaitableEvent.h"
#include "util/Logger.h"
#include "util/TimedWait.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#ifdef TOVRIK_HAVE_ZMQ
#include <zmq.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace TheTovrik {
namespace {

constexpr int32_t kDataType = 2000;
constexpr int32_t kRequestType = 2001;
constexpr int32_t kReplyType = 2002;
constexpr size_t kBytesPerIteration = 4 << 20;
constexpr size_t kRequestSize = 100;
constexpr int kRoundTrips = 20000;

// Below the transport's writes in flight: the completions of a batch run only once the sender
// waits, so a larger batch would be closed as congested.
size_t MessagesPerIteration(size_t size) {
    return std::clamp<size_t>(kBytesPerIteration / size, 16, 4000);
}

// The stacks' trace lines would be measured too.
class NoLog final : public LogSink {
public:
    bool IsCategoryEnabled(uint32_t) override { return false; }
    void Post(uint32_t, const char*, int, std::string) override {}
};

// Waits alertably, so that the completions of the writes this thread issued run on it.
void WaitFor(platform::WaitableEvent& event) {
    platform::WaitableEvent* events[] = {&event};
    TimedWaitForMultipleObjects(events, platform::kInfinite, true);
}

// The filters both ends add to the transport: none, or the session handshake and encryption.
struct Filters {
    const char* suffix;
    bool session;
};
constexpr Filters kPlain{"", false};
constexpr Filters kEncrypted{"|S_SECURE_C", true};

class BenchServer final : public BasicServer {
public:
    explicit BenchServer(Filters filters = kPlain) : BasicServer(nullptr, filters.session) {
        using Entry = RegularDispatchEntry<BenchServer, MessageObject*>;
        GetDispatcher().RegisterAnyCommand(kDataType, std::make_unique<Entry>(this, &BenchServer::OnData));
        GetDispatcher().RegisterAnyCommand(kRequestType,
                                           std::make_unique<Entry>(this, &BenchServer::OnRequest));
        SetPlainMessageFallback(true);
        Listen((std::string("TCP:0:127.0.0.1") + filters.suffix).c_str());
    }
    ~BenchServer() override { Shutdown(false); }

    void Expect(size_t count) {
        received_ = 0;
        expected_ = count;
    }

    platform::WaitableEvent allReceived{false, false};

private:
    bool OnData(MessageObject*) {
        if (++received_ == expected_)
            allReceived.Set();
        return false;
    }
    bool OnRequest(MessageObject* request) {
        request->SetType(kReplyType);
        request->Pack();
        SendMessage(request, request->GetConnectionId(), 1);
        return false;
    }

    std::atomic<size_t> received_{0};
    std::atomic<size_t> expected_{0};
};

class BenchClient final : public BasicClient {
public:
    explicit BenchClient(uint16_t port, Filters filters = kPlain)
        : BasicClient(nullptr, ("TCP:127.0.0.1:" + std::to_string(port) + filters.suffix).c_str(),
                      filters.session) {
        GetDispatcher().RegisterAnyCommand(
            kReplyType,
            std::make_unique<RegularDispatchEntry<BenchClient, MessageObject*>>(this, &BenchClient::OnReply));
        SetPlainMessageFallback(true);
        ConnectBlocking(nullptr);
    }
    ~BenchClient() override { StopAndShutdown(false); }

    platform::WaitableEvent replied{false, false};

private:
    bool OnReply(MessageObject*) {
        replied.Set();
        return false;
    }
};

MessageObject MakeMessage(int32_t type, size_t size) {
    MessageObject message(type, 0, 0, true);
    const std::vector<uint8_t> body(size > 10 ? size - 10 : 0, 0x5A);
    message.Write(body.data(), static_cast<int32_t>(body.size()));
    return message;
}

void SetMessages(benchmark::State& state, size_t messages, size_t size) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * messages));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * messages * size));
}

// Context switches of every thread of the process (both ends run here), voluntary or not.
int64_t ContextSwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

double Percentile(const std::vector<double>& sorted, size_t percent) {
    return sorted[sorted.size() * percent / 100];
}

void SetLatencies(benchmark::State& state, std::vector<double>& microseconds, int64_t switches) {
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["p50_us"] = Percentile(microseconds, 50);
    state.counters["p99_us"] = Percentile(microseconds, 99);
    state.counters["switches"] = static_cast<double>(switches) / static_cast<double>(microseconds.size());
}

void RunStackOneWay(benchmark::State& state, Filters filters) {
    const auto size = static_cast<size_t>(state.range(0));
    const size_t count = MessagesPerIteration(size);
    BenchServer server(filters);
    BenchClient client(server.GetListenPort(), filters);
    MessageObject message = MakeMessage(kDataType, size);
    const ConnectionId id = client.GetConnectionId();
    for (auto _ : state) {
        server.Expect(count);
        for (size_t i = 0; i < count; ++i)
            client.SendMessage(&message, id, 1);
        WaitFor(server.allReceived);
    }
    SetMessages(state, count, size);
}

void BM_StackOneWay(benchmark::State& state) {
    RunStackOneWay(state, kPlain);
}

void BM_StackOneWayEncrypted(benchmark::State& state) {
    RunStackOneWay(state, kEncrypted);
}

// One round trip timed, in microseconds.
template <typename RoundTrip> double TimeRoundTrip(RoundTrip& pair) {
    const auto start = std::chrono::steady_clock::now();
    pair.RoundTrip();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// A client asking a server for a reply to each request.
class StackRequestReply {
public:
    void RoundTrip() {
        client_.SendMessage(&request_, id_, 1);
        WaitFor(client_.replied);
    }

private:
    BenchServer server_;
    BenchClient client_{server_.GetListenPort()};
    MessageObject request_ = MakeMessage(kRequestType, kRequestSize);
    const ConnectionId id_ = client_.GetConnectionId();
};

void BM_StackRequestReply(benchmark::State& state) {
    StackRequestReply pair;
    std::vector<double> latencies;
    const int64_t switches = ContextSwitches();
    for (auto _ : state)
        latencies.push_back(TimeRoundTrip(pair));
    SetMessages(state, 1, kRequestSize);
    SetLatencies(state, latencies, ContextSwitches() - switches);
}

#ifdef TOVRIK_HAVE_ZMQ
std::string BoundEndpoint(void* socket) {
    char endpoint[256];
    size_t size = sizeof endpoint;
    zmq_getsockopt(socket, ZMQ_LAST_ENDPOINT, endpoint, &size);
    return endpoint;
}

// Each end has a context, and so an I/O thread, of its own, as a client and a server in two
// processes have, and as our two ends have threads of their own: one shared context would let a
// single I/O thread serve both ends, which only a process talking to itself gets. Terminated after
// the sockets are closed.
struct ZmqEnds {
    void* client = zmq_ctx_new();
    void* server = zmq_ctx_new();
    ZmqEnds() = default;
    ZmqEnds(const ZmqEnds&) = delete;
    ZmqEnds& operator=(const ZmqEnds&) = delete;
    ~ZmqEnds() {
        zmq_ctx_term(client);
        zmq_ctx_term(server);
    }
};

void RunZmqPushPull(benchmark::State& state, bool curve) {
    const auto size = static_cast<size_t>(state.range(0));
    const size_t count = MessagesPerIteration(size);
    ZmqEnds ends;
    void* pull = zmq_socket(ends.server, ZMQ_PULL);
    void* push = zmq_socket(ends.client, ZMQ_PUSH);
    if (curve) {
        char serverPublic[41], serverSecret[41], clientPublic[41], clientSecret[41];
        zmq_curve_keypair(serverPublic, serverSecret);
        zmq_curve_keypair(clientPublic, clientSecret);
        const int on = 1;
        zmq_setsockopt(pull, ZMQ_CURVE_SERVER, &on, sizeof on);
        zmq_setsockopt(pull, ZMQ_CURVE_SECRETKEY, serverSecret, 40);
        zmq_setsockopt(push, ZMQ_CURVE_SERVERKEY, serverPublic, 40);
        zmq_setsockopt(push, ZMQ_CURVE_PUBLICKEY, clientPublic, 40);
        zmq_setsockopt(push, ZMQ_CURVE_SECRETKEY, clientSecret, 40);
    }
    zmq_bind(pull, "tcp://127.0.0.1:*");
    zmq_connect(push, BoundEndpoint(pull).c_str());
    platform::WaitableEvent allReceived{false, false};
    std::atomic<size_t> expected{0};
    std::atomic<bool> stop{false};
    std::thread receiver([&] {
        std::vector<char> buffer(size);
        size_t received = 0;
        while (zmq_recv(pull, buffer.data(), buffer.size(), 0) >= 0 && !stop) {
            if (++received == expected) {
                received = 0;
                allReceived.Set();
            }
        }
    });
    const std::vector<char> message(size, 0x5A);
    for (auto _ : state) {
        expected = count;
        for (size_t i = 0; i < count; ++i)
            zmq_send(push, message.data(), message.size(), 0);
        WaitFor(allReceived);
    }
    stop = true;
    zmq_send(push, message.data(), message.size(), 0);
    receiver.join();
    zmq_close(push);
    zmq_close(pull);
    SetMessages(state, count, size);
}

void BM_ZmqPushPull(benchmark::State& state) {
    RunZmqPushPull(state, false);
}

void BM_ZmqCurvePushPull(benchmark::State& state) {
    if (!zmq_has("curve")) {
        state.SkipWithError("this libzmq has no CURVE");
        return;
    }
    RunZmqPushPull(state, true);
}

// A REQ socket asking a REP socket, answered by a thread of its own.
class ZmqRequestReply {
public:
    ZmqRequestReply() {
        zmq_bind(rep_, "tcp://127.0.0.1:*");
        zmq_connect(req_, BoundEndpoint(rep_).c_str());
        replier_ = std::thread([this] {
            char buffer[kRequestSize];
            for (;;) {
                const int n = zmq_recv(rep_, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                zmq_send(rep_, buffer, static_cast<size_t>(n), 0);
            }
            zmq_send(rep_, "", 0, 0);
        });
    }
    ~ZmqRequestReply() {
        zmq_send(req_, "", 0, 0);
        zmq_recv(req_, reply_, sizeof reply_, 0);
        replier_.join();
        zmq_close(req_);
        zmq_close(rep_);
    }
    ZmqRequestReply(const ZmqRequestReply&) = delete;
    ZmqRequestReply& operator=(const ZmqRequestReply&) = delete;

    void RoundTrip() {
        zmq_send(req_, request_, sizeof request_, 0);
        zmq_recv(req_, reply_, sizeof reply_, 0);
    }

private:
    ZmqEnds ends_;
    void* rep_ = zmq_socket(ends_.server, ZMQ_REP);
    void* req_ = zmq_socket(ends_.client, ZMQ_REQ);
    std::thread replier_;
    char request_[kRequestSize] = {};
    char reply_[kRequestSize] = {};
};

void BM_ZmqRequestReply(benchmark::State& state) {
    ZmqRequestReply pair;
    std::vector<double> latencies;
    const int64_t switches = ContextSwitches();
    for (auto _ : state)
        latencies.push_back(TimeRoundTrip(pair));
    const int64_t used = ContextSwitches() - switches;
    SetMessages(state, 1, kRequestSize);
    SetLatencies(state, latencies, used);
}

// Both request/reply pairs set up once, then blocks of round trips taken in turn, the one that goes
// first changing every block: the machine's load and idle states drift over seconds, and measured
// one after the other the two tails would be taken under different conditions.
constexpr int kInterleavedBlocks = 40;
constexpr int kRoundTripsPerBlock = 500;

struct SideLatencies {
    std::vector<double> microseconds;
    int64_t switches = 0;
};

template <typename RoundTrip> void RunBlock(RoundTrip& pair, SideLatencies& side) {
    const int64_t switches = ContextSwitches();
    for (int i = 0; i < kRoundTripsPerBlock; ++i)
        side.microseconds.push_back(TimeRoundTrip(pair));
    side.switches += ContextSwitches() - switches;
}

void BM_InterleavedRequestReply(benchmark::State& state) {
    StackRequestReply ours;
    ZmqRequestReply theirs;
    SideLatencies oursMeasured, theirsMeasured;
    for (auto _ : state) {
        for (int block = 0; block < kInterleavedBlocks; ++block) {
            if (block % 2 == 0) {
                RunBlock(ours, oursMeasured);
                RunBlock(theirs, theirsMeasured);
            } else {
                RunBlock(theirs, theirsMeasured);
                RunBlock(ours, oursMeasured);
            }
        }
    }
    for (SideLatencies* side : {&oursMeasured, &theirsMeasured})
        std::sort(side->microseconds.begin(), side->microseconds.end());
    for (const auto& [prefix, side] :
         {std::pair{"ours_", &oursMeasured}, std::pair{"zmq_", &theirsMeasured}}) {
        state.counters[std::string(prefix) + "p50_us"] = Percentile(side->microseconds, 50);
        state.counters[std::string(prefix) + "p99_us"] = Percentile(side->microseconds, 99);
        state.counters[std::string(prefix) + "switches"] =
            static_cast<double>(side->switches) / static_cast<double>(side->microseconds.size());
    }
    state.counters["p50_ratio"] =
        Percentile(oursMeasured.microseconds, 50) / Percentile(theirsMeasured.microseconds, 50);
    state.counters["p99_ratio"] =
        Percentile(oursMeasured.microseconds, 99) / Percentile(theirsMeasured.microseconds, 99);
}
#endif

void OneWaySizes(benchmark::internal::Benchmark* bench) {
    for (int64_t size : {64, 1024, 16384, 262144})
        bench->Arg(size);
    bench->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_StackOneWay)->Apply(OneWaySizes);
BENCHMARK(BM_StackOneWayEncrypted)->Apply(OneWaySizes);
BENCHMARK(BM_StackRequestReply)->Iterations(kRoundTrips)->UseRealTime()->Unit(benchmark::kMicrosecond);
#ifdef TOVRIK_HAVE_ZMQ
BENCHMARK(BM_ZmqPushPull)->Apply(OneWaySizes);
BENCHMARK(BM_ZmqCurvePushPull)->Apply(OneWaySizes);
BENCHMARK(BM_ZmqRequestReply)->Iterations(kRoundTrips)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InterleavedRequestReply)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
#endif

// Keeps what each run measured, so that the ratios can be printed after the table.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            for (const auto& [name, counter] : run.counters)
                results_[run.benchmark_name()][name] = counter.value;
        }
    }

    void PrintRatios() const {
        std::printf("\nOur stack against ZeroMQ (messages per second: ours / theirs, higher is better;\n"
                    "latency: ours / theirs, lower is better)\n");
        for (const auto& [label, ourRun, theirRun] :
             {std::tuple{"one-way", "BM_StackOneWay/", "BM_ZmqPushPull/"},
              std::tuple{"encrypted vs CURVE", "BM_StackOneWayEncrypted/", "BM_ZmqCurvePushPull/"}}) {
            for (const char* size : {"64", "1024", "16384", "262144"}) {
                const double ours = Value(ourRun + std::string(size) + "/real_time", "items_per_second");
                const double theirs = Value(theirRun + std::string(size) + "/real_time", "items_per_second");
                if (ours > 0 && theirs > 0)
                    std::printf("  %s %7s B: %8.0f vs %8.0f msg/s  ratio %.2f\n", label, size, ours, theirs,
                                ours / theirs);
            }
        }
        for (const auto& [counter, unit] : {std::pair{"p50_us", "us"}, std::pair{"p99_us", "us"},
                                            std::pair{"switches", "context switches per round trip"}}) {
            const double ours = Value("BM_StackRequestReply/iterations:20000/real_time", counter);
            const double theirs = Value("BM_ZmqRequestReply/iterations:20000/real_time", counter);
            if (ours > 0 && theirs > 0)
                std::printf("  request/reply 100 B %s: %6.1f vs %6.1f %s  ratio %.2f\n", counter, ours,
                            theirs, unit, ours / theirs);
        }
        const std::string interleaved = "BM_InterleavedRequestReply/iterations:1/real_time";
        for (const auto& [counter, unit] : {std::pair{"p50_us", "us"}, std::pair{"p99_us", "us"},
                                            std::pair{"switches", "context switches per round trip"}}) {
            const double ours = Value(interleaved, std::string("ours_") + counter);
            const double theirs = Value(interleaved, std::string("zmq_") + counter);
            if (ours > 0 && theirs > 0)
                std::printf("  request/reply 100 B interleaved %s: %6.1f vs %6.1f %s  ratio %.2f\n", counter,
                            ours, theirs, unit, ours / theirs);
        }
    }

private:
    double Value(const std::string& run, const std::string& counter) const {
        auto r = results_.find(run);
        if (r == results_.end())
            return 0;
        auto c = r->second.find(counter);
        return c == r->second.end() ? 0 : c->second;
    }

    std::map<std::string, std::map<std::string, double>> results_;
};

} // namespace
} // namespace TheTovrik

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    static TheTovrik::NoLog quiet;
    TheTovrik::SetLogSink(&quiet);
    TheTovrik::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
