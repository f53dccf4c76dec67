// Start-up and memory of the program next to a plain widget program of the toolkit
// (bench/plain/PlainQtScreen.cpp) showing the same 200 cells, run one after the other in each
// iteration, each as a process of its own (offscreen, both in the same environment: the same
// platform plugin, fonts and font configuration). With TOVRIK_BENCH_BASELINE naming another build
// of the program (say main's), that build runs in the same iterations, interleaved, on a profile
// of its own.
//
// BM_StartUpToFirstWindow: from starting the process to the end of the first paint of its first
// window, as each process reports the moment on the monotonic clock: the program through its test
// control line ("painted"), the plain program on its output. Like a returning user's start, the
// program runs on a profile an untimed start has already set up. program_ms, plain_ms: medians;
// logon_ms: until the program lists its logon dialog, the first window that takes input (its
// control line answers only from the loop, which the logon dialog's is the first to run).
//
// BM_MemoryWithOneLiveScreen: the program logged on to the scripted server, showing the quote
// screen live (its first full update in), beside the plain program with its window painted:
// resident memory (VmRSS) of each. With TOVRIK_BENCH_SMAPS naming a folder, each measured
// process's /proc/<pid>/smaps is copied there at the moment of measuring (program-<i>-<n>.smaps,
// plain-<n>.smaps), to see where the memory goes.
#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"
#include "ProcessFigures.h"
#include "common/BuildPaths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace TheTovrik::e2e;
using namespace TheTovrik::bench;

constexpr auto kLimit = std::chrono::seconds(30);

// Keeps a copy of the process's memory map, when TOVRIK_BENCH_SMAPS names a folder for it.
void KeepMemoryMap(pid_t pid, const std::string& name) {
    const char* folder = std::getenv("TOVRIK_BENCH_SMAPS");
    if (!folder || !*folder)
        return;
    std::ofstream(std::string(folder) + "/" + name + ".smaps") << ReadWholeFile("/proc/" + std::to_string(pid) + "/smaps");
}

// The other build to compare with, empty when none is named.
std::string BaselinePath() {
    const char* path = std::getenv("TOVRIK_BENCH_BASELINE");
    return path ? path : "";
}

// The plain program, started; how long until its window was painted, or a negative time.
double StartPlain(ChildProcess& plain, const std::vector<std::string>& environment, const std::string& output) {
    // What an earlier start wrote there is not this one's.
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    const Clock::time_point start = Clock::now();
    if (!plain.Start({TOVRIK_PLAIN_SCREEN_PATH}, environment, output))
        return -1;
    std::optional<Clock::time_point> shown;
    if (!Poll([&] {
            const std::string text = ReadWholeFile(output);
            const size_t at = text.find("shown ");
            if (at != std::string::npos && text.find('\n', at) != std::string::npos)
                shown = ReportedTime(text.substr(at + 6));
            return shown.has_value();
        }))
        return -1;
    return Milliseconds(*shown - start);
}

struct StartUp {
    double painted = -1;
    double logon = -1;
};

// One start of a build of the program on the run's profile: until its first window was painted
// and until its logon dialog was listed. Negative times when it did not get there.
StartUp StartProgram(WorkstationRun& run, const std::string& program) {
    StartUp result;
    const std::string control = run.Folder() + "/runtime/control";
    std::error_code ignored;
    std::filesystem::remove(control, ignored);
    ChildProcess workstation;
    const Clock::time_point start = Clock::now();
    if (!workstation.Start({program}, run.Environment(), run.Folder() + "/program.log"))
        return result;
    ControlLine line;
    const bool logon = Poll([&] {
        if (!line.Connect(control))
            return false;
        for (const std::string& window : line.Ask("windows"))
            if (window.find(" Logon") != std::string::npos)
                return true;
        return false;
    });
    if (logon)
        result.logon = Milliseconds(Clock::now() - start);
    std::optional<Clock::time_point> painted;
    if (logon && Poll([&] {
            const std::vector<std::string> answer = line.Ask("painted");
            if (!answer.empty())
                painted = ReportedTime(answer.front());
            return painted.has_value();
        }))
        result.painted = Milliseconds(*painted - start);
    line.Close();
    workstation.Signal(SIGKILL);
    workstation.WaitForExit(kLimit);
    return result;
}

// A build of the program with the profile its starts share, and what they measured.
struct Contender {
    explicit Contender(std::string program) : path(std::move(program)) {}
    std::string path;
    std::unique_ptr<WorkstationRun> run = std::make_unique<WorkstationRun>();
    std::vector<double> painted;
    std::vector<double> logon;
};

void BM_StartUpToFirstWindow(benchmark::State& state) {
    std::vector<Contender> programs;
    programs.emplace_back(TOVRIK_WORKSTATION_PATH);
    if (!BaselinePath().empty())
        programs.emplace_back(BaselinePath());
    for (Contender& program : programs) {
        if (StartProgram(*program.run, program.path).painted < 0) {
            state.SkipWithError(("the program showed no window: " + program.path).c_str());
            return;
        }
    }
    std::vector<double> plain;
    for (auto _ : state) {
        for (Contender& program : programs) {
            const StartUp times = StartProgram(*program.run, program.path);
            if (times.painted < 0) {
                state.SkipWithError(("the program showed no window: " + program.path).c_str());
                return;
            }
            program.painted.push_back(times.painted);
            program.logon.push_back(times.logon);
        }
        ChildProcess plainProcess;
        const double plainTime =
            StartPlain(plainProcess, programs.front().run->Environment(), programs.front().run->Folder() + "/plain.log");
        if (plainTime < 0) {
            state.SkipWithError("the plain program showed no window");
            return;
        }
        plain.push_back(plainTime);
        plainProcess.Signal(SIGKILL);
        plainProcess.WaitForExit(kLimit);
    }
    state.counters["program_ms"] = Median(programs.front().painted);
    state.counters["logon_ms"] = Median(programs.front().logon);
    state.counters["plain_ms"] = Median(plain);
    state.counters["ratio"] = Median(programs.front().painted) / std::max(1e-9, Median(plain));
    if (programs.size() > 1) {
        state.counters["baseline_ms"] = Median(programs.back().painted);
        state.counters["baseline_logon_ms"] = Median(programs.back().logon);
    }
}
BENCHMARK(BM_StartUpToFirstWindow)->Iterations(7)->Unit(benchmark::kMillisecond);

// The program of the path logged on with the quote screen live; its resident memory in MB, or a
// negative figure when it did not get there.
double LiveScreenMegabytes(WorkstationRun& run, const std::string& program, const std::string& name) {
    run.SetProgramPath(program);
    if (!run.StartServer({"--tick-ms", "3600000"}) || !run.StartProgram({"-openScreen", "42:1"}))
        return -1;
    LogOn(run);
    const bool live = WorkstationRun::WaitUntil([&] {
        for (const ShownView& view : run.Views())
            if (view.updates > 0)
                return true;
        return false;
    });
    if (!live)
        return -1;
    const double megabytes = ResidentKilobytes(run.GetProgramPid()) / 1024;
    KeepMemoryMap(run.GetProgramPid(), name);
    return megabytes;
}

void BM_MemoryWithOneLiveScreen(benchmark::State& state) {
    std::vector<std::string> paths{TOVRIK_WORKSTATION_PATH};
    if (!BaselinePath().empty())
        paths.push_back(BaselinePath());
    std::vector<std::vector<double>> programs(paths.size());
    std::vector<double> plain;
    for (auto _ : state) {
        for (size_t i = 0; i < paths.size(); ++i) {
            WorkstationRun run;
            const double megabytes = LiveScreenMegabytes(
                run, paths[i], "program-" + std::to_string(i) + "-" + std::to_string(plain.size()));
            if (megabytes < 0) {
                state.SkipWithError(("the screen did not go live: " + paths[i]).c_str());
                return;
            }
            programs[i].push_back(megabytes);
        }
        WorkstationRun run;
        ChildProcess plainProcess;
        if (StartPlain(plainProcess, run.Environment(), run.Folder() + "/plain.log") < 0) {
            state.SkipWithError("the plain program showed no window");
            return;
        }
        plain.push_back(ResidentKilobytes(plainProcess.GetPid()) / 1024);
        KeepMemoryMap(plainProcess.GetPid(), "plain-" + std::to_string(plain.size() - 1));
        plainProcess.Signal(SIGKILL);
        plainProcess.WaitForExit(kLimit);
    }
    state.counters["program_MB"] = Median(programs.front());
    state.counters["plain_MB"] = Median(plain);
    state.counters["ratio"] = Median(programs.front()) / std::max(1e-9, Median(plain));
    if (programs.size() > 1)
        state.counters["baseline_MB"] = Median(programs.back());
}
BENCHMARK(BM_MemoryWithOneLiveScreen)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
