// Start-up and memory of the program next to a plain widget program of the toolkit
// (bench/plain/PlainQtScreen.cpp) showing the same 200 cells, run one after the other in each
// iteration, each as a process of its own (offscreen).
//
// BM_StartUpToFirstWindow: from starting the process to its first shown window: for the program,
// the first top-level window its test control line lists; for the plain program, its line saying
// its window's first paint is done. program_ms, plain_ms: medians.
//
// BM_MemoryWithOneLiveScreen: the program logged on to the scripted server, showing the quote
// screen live (its first full update in), beside the plain program with its window painted:
// resident memory (VmRSS) of each.
#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace TheTovrik::e2e;
using Clock = std::chrono::steady_clock;

constexpr auto kLimit = std::chrono::seconds(30);

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Resident memory of a process in kB; 0 when unknown.
double ResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6));
    return 0;
}

// Polls every millisecond until the condition holds; false at the limit.
template <class Done> bool Poll(Done done) {
    const Clock::time_point end = Clock::now() + kLimit;
    while (!done()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The plain program, started; how long until its window was painted, or a negative time.
double StartPlain(ChildProcess& plain, const std::string& output) {
    const Clock::time_point start = Clock::now();
    std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "LC_ALL=C.UTF-8"};
    if (!plain.Start({TOVRIK_PLAIN_SCREEN_PATH}, environment, output))
        return -1;
    if (!Poll([&] { return ReadFile(output).find("shown") != std::string::npos; }))
        return -1;
    return Milliseconds(Clock::now() - start);
}

void BM_StartUpToFirstWindow(benchmark::State& state) {
    std::vector<double> program;
    std::vector<double> plain;
    for (auto _ : state) {
        WorkstationRun run;
        const std::string control = run.Folder() + "/runtime/control";
        ChildProcess workstation;
        const Clock::time_point start = Clock::now();
        if (!workstation.Start({TOVRIK_WORKSTATION_PATH}, run.Environment(), run.Folder() + "/program.log")) {
            state.SkipWithError("the program did not start");
            return;
        }
        ControlLine line;
        const bool shown = Poll([&] {
            if (!line.Connect(control))
                return false;
            for (const std::string& window : line.Ask("windows"))
                if (!window.empty() && window != "OK")
                    return true;
            return false;
        });
        if (!shown) {
            state.SkipWithError("the program showed no window");
            return;
        }
        program.push_back(Milliseconds(Clock::now() - start));
        line.Close();
        workstation.Signal(SIGKILL);
        workstation.WaitForExit(kLimit);

        ChildProcess plainProcess;
        const double plainTime = StartPlain(plainProcess, run.Folder() + "/plain.log");
        if (plainTime < 0) {
            state.SkipWithError("the plain program showed no window");
            return;
        }
        plain.push_back(plainTime);
        plainProcess.Signal(SIGKILL);
        plainProcess.WaitForExit(kLimit);
    }
    state.counters["program_ms"] = Median(program);
    state.counters["plain_ms"] = Median(plain);
    state.counters["ratio"] = Median(program) / std::max(1e-9, Median(plain));
}
BENCHMARK(BM_StartUpToFirstWindow)->Iterations(7)->Unit(benchmark::kMillisecond);

void BM_MemoryWithOneLiveScreen(benchmark::State& state) {
    std::vector<double> program;
    std::vector<double> plain;
    for (auto _ : state) {
        WorkstationRun run;
        if (!run.StartServer({"--tick-ms", "3600000"}) || !run.StartProgram({"-openScreen", "42:1"})) {
            state.SkipWithError("the server or the program did not start");
            return;
        }
        LogOn(run);
        const bool live = WorkstationRun::WaitUntil([&] {
            for (const ShownView& view : run.Views())
                if (view.updates > 0)
                    return true;
            return false;
        });
        if (!live) {
            state.SkipWithError("the screen did not go live");
            return;
        }
        program.push_back(ResidentKilobytes(run.GetProgramPid()) / 1024);

        ChildProcess plainProcess;
        if (StartPlain(plainProcess, run.Folder() + "/plain.log") < 0) {
            state.SkipWithError("the plain program showed no window");
            return;
        }
        plain.push_back(ResidentKilobytes(plainProcess.GetPid()) / 1024);
        plainProcess.Signal(SIGKILL);
        plainProcess.WaitForExit(kLimit);
    }
    state.counters["program_MB"] = Median(program);
    state.counters["plain_MB"] = Median(plain);
    state.counters["ratio"] = Median(program) / std::max(1e-9, Median(plain));
}
BENCHMARK(BM_MemoryWithOneLiveScreen)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
