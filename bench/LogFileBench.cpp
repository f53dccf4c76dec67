// Log records per second through the process logger into a log file, against write(2) of the
// same lines as the floor, also on a disk whose every sync costs some milliseconds; the poster's
// own cost; and what a log call of a refused category costs, from one thread and from several.
#include "util/ErrorInfo.h"
#include "util/ErrorNotifier.h"
#include "util/LogFile.h"
#include "util/Logger.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// What each sync of the log costs on top of the disk's own, as on a busy disk.
std::atomic<int> syncCostMs{0};

} // namespace

// The program's syncs come here first: they take the cost set, then the system's own.
extern "C" int fdatasync(int fd) {
    if (const int cost = syncCostMs.load(); cost > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(cost));
    using Sync = int (*)(int);
    static const auto real = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fdatasync"));
    return real(fd);
}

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
    uint32_t expected = notifier.GetDeliveredCount();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            notifier.Report(LogId::MessagingTrace, "bench.cpp", i, kText);
        expected += kBatch;
        while (notifier.GetDeliveredCount() < expected)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    notifier.Shutdown(true, ErrorNotifier::kShutdownMs);
    ::unlink(path.c_str());
}
BENCHMARK(BM_NotifierToLogFile)->Arg(0)->Arg(1)->ArgNames({"sync"})->UseRealTime();

// The log file as the program has it (synced after what it writes) on a disk whose every sync
// costs the argument in milliseconds: the lines a second the logger writes when they come faster
// than it can, each batch timed until the logger has written all of it.
void BM_NotifierToSlowDisk(benchmark::State& state) {
    constexpr int kFlood = 1000;
    const std::string path = TempFolder() + "/slow.log";
    ::unlink(path.c_str());
    // Every line of this thread is as long as the sample: written once the file is that long.
    const off_t lineBytes = static_cast<off_t>(SampleLine().size());
    ErrorNotifier notifier(ErrorNotifier::Options{false, false});
    notifier.AddDestination(std::make_unique<LogFile>(path, false, 0, 0, 0, 0, false), true, true);
    syncCostMs.store(static_cast<int>(state.range(0)));
    off_t expected = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFlood; ++i)
            notifier.Report(LogId::MessagingTrace, "bench.cpp", i, kText);
        expected += kFlood * lineBytes;
        struct stat written {};
        while (::stat(path.c_str(), &written) != 0 || written.st_size < expected)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    syncCostMs.store(0);
    state.SetItemsProcessed(state.iterations() * kFlood);
    notifier.Shutdown(true, ErrorNotifier::kShutdownMs);
    ::unlink(path.c_str());
}
BENCHMARK(BM_NotifierToSlowDisk)->Arg(0)->Arg(1)->Arg(5)->ArgNames({"sync_ms"})->UseRealTime();

// A log call whose category the process logger refuses (a detailed trace while they are off), as
// most calls on the hot paths are: from one thread, and from several at once.
void BM_RefusedLogCall(benchmark::State& state) {
    // Backs the log calls for the whole run.
    static ErrorNotifier& facade = *new ErrorNotifier(ErrorNotifier::Options{false, true});
    (void)facade;
    for (auto _ : state)
        KQ_LOG(LogId::DetailedTrace, kText);
}
BENCHMARK(BM_RefusedLogCall)->Threads(1)->Threads(2)->Threads(6);

// What a caller pays per record: building and queueing it; delivery happens off the clock.
void BM_ReportCallerCost(benchmark::State& state) {
    const std::string path = TempFolder() + "/caller.log";
    ::unlink(path.c_str());
    ErrorNotifier notifier(ErrorNotifier::Options{false, false});
    notifier.AddDestination(std::make_unique<LogFile>(path, true, 0, 0, 0, 0, false), true, true);
    uint32_t expected = notifier.GetDeliveredCount();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            notifier.Report(LogId::MessagingTrace, "bench.cpp", i, kText);
        state.PauseTiming();
        expected += kBatch;
        while (notifier.GetDeliveredCount() < expected)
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
