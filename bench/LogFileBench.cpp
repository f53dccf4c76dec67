// Log records per second through the process logger into a log file, against write(2) of the
// same lines as the floor, and the poster's own cost.
#include "util/ErrorInfo.h"
#include "util/ErrorNotifier.h"
#include "util/LogFile.h"
#include "util/Logger.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using TheTovrik::ErrorInfo;
using TheTovrik::ErrorNotifier;
using TheTovrik::LogFile;
namespace LogId = TheTovrik::LogId;

constexpr int kBatch = 10000;
constexpr char kText[] = "NET: BasicConnection::DataForward connection 17 received 1422 bytes";

std::string TempFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/tovrik-logbench-XXXXXX";
        return std::string(::mkdtemp(pattern));
    }();
    return folder;
}

// The same line as the log file writes, so the floor moves the same bytes.
std::string SampleLine() {
    ErrorInfo record(LogId::MessagingTrace, "bench.cpp", 1, kText);
    return record.timeText + " Thrd(" + std::to_string(record.threadId) + ")  " + record.text + "\r\n";
}

void BM_WriteFloor(benchmark::State& state) {
    const std::string path = TempFolder() + "/floor.log";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    const std::string line = SampleLine();
    const bool sync = state.range(0) != 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
            if (sync)
                ::fdatasync(fd);
        }
    }
    ::close(fd);
    ::unlink(path.c_str());
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_WriteFloor)->Arg(0)->Arg(1)->ArgNames({"sync"})->UseRealTime();

// Posted and delivered: each batch is timed until the logger has written all of it.
void BM_NotifierToLogFile(benchmark::State& state) {
    const std::string path = TempFolder() + "/notifier.log";
    ::unlink(path.c_str());
    const bool buffered = state.range(0) == 0;
    ErrorNotifier notifier(ErrorNotifier::Options{false, false});
    notifier.AddDestination(std::make_unique<LogFile>(path, buffered, 0, 0, 0, 0, false), true, true);
    uint32_t expected = notifier.GetProcessedCount();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            notifier.Report(LogId::MessagingTrace, "bench.cpp", i, kText);
        expected += kBatch;
        while (notifier.GetProcessedCount() < expected)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    notifier.Shutdown(true, ErrorNotifier::kShutdownMs);
    ::unlink(path.c_str());
}
BENCHMARK(BM_NotifierToLogFile)->Arg(0)->Arg(1)->ArgNames({"sync"})->UseRealTime();

// What a caller pays per record: building and queueing it; delivery happens off the clock.
void BM_ReportCallerCost(benchmark::State& state) {
    const std::string path = TempFolder() + "/caller.log";
    ::unlink(path.c_str());
    ErrorNotifier notifier(ErrorNotifier::Options{false, false});
    notifier.AddDestination(std::make_unique<LogFile>(path, true, 0, 0, 0, 0, false), true, true);
    uint32_t expected = notifier.GetProcessedCount();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            notifier.Report(LogId::MessagingTrace, "bench.cpp", i, kText);
        state.PauseTiming();
        expected += kBatch;
        while (notifier.GetProcessedCount() < expected)
            std::this_thread::yield();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    notifier.Shutdown(true, ErrorNotifier::kShutdownMs);
    ::unlink(path.c_str());
}
BENCHMARK(BM_ReportCallerCost);

} // namespace

BENCHMARK_MAIN();
