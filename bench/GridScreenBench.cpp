// A grid screen of 10,000 rows by ten columns, live, through the real program, next to a plain
// table view of the toolkit (bench/plain/PlainQtGrid.cpp) over a table model of the same cells,
// each a process of its own started in every iteration, one after the other (offscreen, the same
// environment). With TOVRIK_BENCH_BASELINE naming another build of the program (say main's), that
// build runs in the same iterations too, interleaved.
//
// The program opens the screen from the scripted test server, which steps the grid's cells with
// its update script at a steady pace on a thread of its own (--steps-per-second, "steps" command):
// each update changes 100 cells, walking the cells of the 40 rows in sight in row order. The plain
// program gets the same changes over a loopback TCP connection from this bench at the same pace.
//
// BM_GridScreen: per side, after 500 unmeasured updates at 1,000 a second,
//   <side>_MB                 resident memory with the screen open (VmRSS), after those updates
//   <side>_<rate>_cpu_us      whole-process CPU time per update, at 100 and 1,000 updates a second
//   <side>_<rate>_gui_cpu_us  the window thread's CPU time per update
//   <side>_<rate>_p50_us, _p99_us
//                             from the start of an update's send to the end of the first frame
//                             showing it (the toolkit's paint request done, as each process
//                             reports the moment on the monotonic clock)
//   <side>_pagedown_ms        from a click in the vertical scroll bar's trough below its thumb to the
//                             end of the frame showing the next page (median)
//   <side>_press_frames       frames painted per click on a grid cell of the screen, the active one
//                             and in front, with no update running (program and baseline only)
//   <side>_press_gui_cpu_us   the window thread's CPU time per such click (the scheduler's count),
//                             the test control's handling of the click command included
//   <side>_press_empty_frames, _press_empty_gui_cpu_us
//   <side>_press_chart_frames, _press_chart_gui_cpu_us
//                             the same for clicks on a second screen, a chart of 600 by 372 opened
//                             after the grid and active then: on the empty corner beside the chart,
//                             and on the chart's plot. In each press figure the status bar's
//                             refresh, once a second, counts for about 0.1 frame a click.
// <side> is program, plain, and baseline when one is named; figures are medians over the
// iterations. On a shared machine, pin the run (taskset) and read several iterations.
#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"
#include "ProcessFigures.h"

#include "controls/GridField.h"
#include "controls/GridFieldRegistration.h"
#include "fields/ChartField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "peers/FieldPeerRegistration.h"
#include "platform/gui/GuiApplication.h"
#include "support/FixtureScreens.h"
#include "common/BuildPaths.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <sstream>
#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

using namespace TheTovrik;
using namespace TheTovrik::e2e;
using namespace TheTovrik::bench;

constexpr int32_t kScreen = 46;
constexpr int32_t kGridField = TheTovrik::testing::FixtureScreens::kGridField;
constexpr int32_t kChartScreen = 49;
constexpr int32_t kChartField = TheTovrik::testing::FixtureScreens::kChartField;
constexpr int kRows = 10000;
constexpr int kCols = 10;
constexpr int kCellsPerUpdate = 100;
constexpr int kRowsInSight = 40;
constexpr double kDelta = 0.0625;
constexpr int kWarmUpdates = 500;
constexpr int kSeconds = 3;
constexpr int kPageDowns = 8;
// Where a click pages down: in the vertical scroll bar's trough, clear of the horizontal one.
constexpr int kTroughFromRight = 6;
constexpr int kTroughFromBottom = 40;
constexpr int kRates[] = {100, 1000};
constexpr int kPresses = 20;
// Where a click lands on a cell: below the column headings, inside the first column.
constexpr int kCellFromLeft = 40;
constexpr int kCellFromTop = 50;

// The screen file the server serves: one grid of 10,000 rows of ten numbers filling the view.
std::vector<uint8_t> GridScreenFile() {
    RegisterGridField();
    auto list = std::make_unique<FieldList>(kScreen);
    list->SetTitle("Big Grid");
    auto* grid = new GridField(kGridField, list.get(), FT_GRIDCONTROL);
    grid->SetRect(4, 4, 860, 820);
    grid->SetNumberCols(kCols);
    grid->SetNumberRows(kRows);
    grid->Grid().SetColumnHeadingHeight(20);
    for (int col = 0; col < kCols; ++col)
        grid->SetColDataType(col, GridField::kTypeDouble);
    for (long row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
            grid->SetCellDouble(col, row, 1.0 + static_cast<double>((row * kCols + col) % 997) * 0.125);
    return TheTovrik::testing::FixtureScreens::SaveInterfaceFile(*list, kScreen,
                                                                TheTovrik::testing::FixtureScreens::kVersion);
}

// The fixtures' chart screen at the size of a desk's chart, under its own number.
std::vector<uint8_t> ChartScreenFile() {
    std::unique_ptr<FieldList> list = TheTovrik::testing::FixtureScreens::BuildChartScreen();
    auto* chart = dynamic_cast<ChartField*>(list->FindField(kChartField));
    if (!chart)
        return {};
    chart->SetRect(4, 4, 600, 372);
    chart->SetChart(chart->GetChart());
    return TheTovrik::testing::FixtureScreens::SaveInterfaceFile(*list, kChartScreen,
                                                                TheTovrik::testing::FixtureScreens::kVersion);
}

// Frames and the window thread's CPU time per click, of clicks on one place; negative where not
// measured.
struct PressFigures {
    double frames = -1;
    double guiCpu = -1;
};

// What one live phase of one side measured.
struct Phase {
    double cpu = 0;
    double guiCpu = 0;
    double p50 = 0;
    double p99 = 0;
};

// One side's figures of one iteration.
struct Run {
    double megabytes = -1;
    std::map<int, Phase> phases;
    double pageDown = 0;
    // Per click on a cell of the active screen, on the empty corner of the chart screen, on its chart.
    PressFigures cell;
    PressFigures empty;
    PressFigures chart;
};

struct Frame {
    int32_t sequence;
    Clock::time_point end;
};

// Each update against the first frame ending after it with its sequence or a later one.
Phase Latencies(const std::vector<Clock::time_point>& sent, int32_t firstSequence, const std::vector<Frame>& frames) {
    std::vector<double> latencies;
    size_t next = 0;
    for (size_t k = 0; k < sent.size(); ++k) {
        const int32_t sequence = firstSequence + static_cast<int32_t>(k);
        while (next < frames.size() && (frames[next].sequence < sequence || frames[next].end < sent[k]))
            ++next;
        if (next == frames.size())
            break;
        latencies.push_back(Microseconds(frames[next].end - sent[k]));
    }
    Phase phase;
    phase.p50 = Percentile(latencies, 0.5);
    phase.p99 = Percentile(latencies, 0.99);
    return phase;
}

std::vector<Frame> ParseFrames(const std::vector<std::string>& lines, const char* prefix) {
    std::vector<Frame> frames;
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        std::istringstream in(line.substr(std::strlen(prefix)));
        int32_t sequence = 0;
        std::string at;
        if (in >> sequence >> at)
            if (const auto end = ReportedTime(at))
                frames.push_back({sequence, *end});
    }
    return frames;
}

// --- the program ---------------------------------------------------------------------------------

class ProgramSide {
public:
    explicit ProgramSide(const std::string& path) { run_.SetProgramPath(path); }

    bool Start() {
        const std::string screens = run_.Folder() + "/screens";
        std::filesystem::create_directories(screens);
        const std::vector<uint8_t> file = GridScreenFile();
        std::ofstream(screens + "/Screen46.sif", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        const std::vector<uint8_t> chart = ChartScreenFile();
        std::ofstream(screens + "/Screen49.sif", std::ios::binary)
            .write(reinterpret_cast<const char*>(chart.data()), static_cast<std::streamsize>(chart.size()));
        std::ofstream(run_.Folder() + "/grid.updates")
            << kScreen << " " << kGridField << " " << kDelta << " " << kCellsPerUpdate << " " << kRowsInSight << "\n";
        if (!run_.StartServer({"--screens", screens, "--updates", run_.Folder() + "/grid.updates", "--tick-ms",
                               "3600000", "--steps-per-second", "1000", "--step-log", StepLog(), "--commands",
                               Commands()}) ||
            !run_.StartProgram({"-openScreen", std::to_string(kScreen) + ":1"}))
            return false;
        LogOn(run_);
        return WorkstationRun::WaitUntil([&] { return Sequence() > 0; }, std::chrono::minutes(2));
    }

    pid_t Pid() const { return run_.GetProgramPid(); }

    int32_t Sequence() {
        for (const ShownView& view : run_.Views())
            if (view.screenId == kScreen)
                return view.updates;
        return 0;
    }

    // Runs count updates at the rate and waits until the program applied them all; their send
    // moments, empty when they did not all arrive.
    std::vector<Clock::time_point> Steps(int count, int rate) {
        const int32_t last = Sequence() + count;
        std::ofstream(Commands(), std::ios::app) << "steps " << count << " " << rate << "\n";
        if (!WorkstationRun::WaitUntil([&] { return Sequence() >= last; }, std::chrono::minutes(1)))
            return {};
        std::vector<Clock::time_point> sent;
        // The step log is written after each run of steps; wait for all of it.
        Poll([&] { return ReadSteps().size() >= stepsRead_ + static_cast<size_t>(count); }, std::chrono::seconds(10));
        const std::vector<Clock::time_point> all = ReadSteps();
        for (size_t k = stepsRead_; k < all.size() && k < stepsRead_ + static_cast<size_t>(count); ++k)
            sent.push_back(all[k]);
        stepsRead_ += static_cast<size_t>(count);
        return sent;
    }

    std::vector<Frame> Frames() {
        const std::vector<std::string> lines = run_.Ask("frames");
        return ParseFrames(lines, "");
    }

    // A click in the vertical scroll bar's trough below its thumb, as the window system gives it.
    double PageDown() {
        const std::string view = View();
        const std::optional<ShownField> grid = run_.Field(view, kGridField);
        if (!grid)
            return -1;
        Frames();
        const Clock::time_point start = Clock::now();
        if (run_.Ask("click " + view + " " + std::to_string(grid->right - kTroughFromRight) + " " +
                     std::to_string(grid->bottom - kTroughFromBottom)) != std::vector<std::string>{"OK"})
            return -1;
        std::vector<Frame> frames;
        if (!Poll([&] {
                for (const Frame& frame : Frames())
                    if (frame.end > start)
                        frames.push_back(frame);
                return !frames.empty();
            }, std::chrono::seconds(5)))
            return -1;
        // The frames the click brought settle before the next one.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return Milliseconds(frames.front().end - start);
    }

    // Clicks on a cell of the grid screen, the active one, then on the chart screen opened after
    // it; false when one failed.
    bool Presses(Run& run) {
        const std::string grid = View(kScreen);
        const std::optional<ShownField> cells = run_.Field(grid, kGridField);
        if (!cells)
            return false;
        run.cell = PressesAt(grid, cells->left + kCellFromLeft, cells->top + kCellFromTop);
        if (run.cell.frames < 0)
            return false;
        // The open is refused until the catalogue has the screen; the view has its fields once its
        // first update has come.
        const std::string open = "open " + std::to_string(kChartScreen) + " 1";
        std::string charted;
        std::optional<ShownField> chart;
        if (!WorkstationRun::WaitUntil([&] { return run_.Ask(open) == std::vector<std::string>{"OK"}; }) ||
            !WorkstationRun::WaitUntil([&] {
                charted = View(kChartScreen);
                return !charted.empty() && (chart = run_.Field(charted, kChartField)).has_value();
            }))
            return false;
        run.empty = PressesAt(charted, chart->right + 2, chart->bottom + 2);
        run.chart = PressesAt(charted, (chart->left + chart->right) / 2, (chart->top + chart->bottom) / 2);
        return run.empty.frames >= 0 && run.chart.frames >= 0;
    }

private:
    std::string View(int32_t screen = kScreen) {
        for (const ShownView& shown : run_.Views())
            if (shown.screenId == screen)
                return shown.hwnd;
        return {};
    }
    // Clicks on one place of a view, each left to settle; the first makes the screen the active
    // one, gives it the keyboard and makes what is clicked the current one, and is not counted.
    PressFigures PressesAt(const std::string& view, int x, int y) {
        const std::string click = "click " + view + " " + std::to_string(x) + " " + std::to_string(y);
        if (run_.Ask(click) != std::vector<std::string>{"OK"})
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Frames();
        size_t frames = 0;
        const double gui = ThreadRunMicroseconds(Pid(), Pid());
        for (int i = 0; i < kPresses; ++i) {
            if (run_.Ask(click) != std::vector<std::string>{"OK"})
                return {};
            // The click runs, and the frames it brings end, before the next one.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            frames += Frames().size();
        }
        PressFigures presses;
        presses.guiCpu = (ThreadRunMicroseconds(Pid(), Pid()) - gui) / kPresses;
        presses.frames = static_cast<double>(frames) / kPresses;
        return presses;
    }
    std::string StepLog() const { return run_.Folder() + "/steps.log"; }
    std::string Commands() const { return run_.Folder() + "/commands"; }
    std::vector<Clock::time_point> ReadSteps() const {
        std::vector<Clock::time_point> steps;
        for (const std::string& line : Lines(ReadWholeFile(StepLog()))) {
            const size_t space = line.find(' ');
            if (space != std::string::npos)
                if (const auto at = ReportedTime(line.substr(space + 1)))
                    steps.push_back(*at);
        }
        return steps;
    }

    WorkstationRun run_;
    size_t stepsRead_ = 0;
};

// --- the plain table view -------------------------------------------------------------------------

class PlainSide {
public:
    explicit PlainSide(const WorkstationRun& environment) : folder_(environment.Folder()) {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const bool listening = listener >= 0 &&
                               ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                               ::listen(listener, 1) == 0 &&
                               ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        if (listening && process_.Start({TOVRIK_PLAIN_GRID_PATH, std::to_string(ntohs(address.sin_port))},
                                        environment.Environment(), Output())) {
            timeval limit{30, 0};
            ::setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            feed_ = ::accept(listener, nullptr, nullptr);
        }
        if (listener >= 0)
            ::close(listener);
        const int on = 1;
        if (feed_ >= 0)
            ::setsockopt(feed_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~PlainSide() {
        if (feed_ >= 0)
            ::close(feed_);
        process_.Signal(SIGKILL);
        process_.WaitForExit(std::chrono::seconds(30));
    }

    bool Start() {
        return feed_ >= 0 && Poll([&] { return ReadWholeFile(Output()).find("shown ") != std::string::npos; });
    }
    pid_t Pid() const { return process_.GetPid(); }

    std::vector<Clock::time_point> Steps(int count, int rate) {
        std::vector<Clock::time_point> sent;
        const Clock::time_point start = Clock::now();
        const auto period = std::chrono::nanoseconds(1'000'000'000 / rate);
        for (int k = 0; k < count; ++k) {
            std::this_thread::sleep_until(start + period * k);
            sent.push_back(Clock::now());
            std::vector<char> record(8 + kCellsPerUpdate * 12);
            const int32_t sequence = ++sequence_;
            const int32_t cells = kCellsPerUpdate;
            std::memcpy(record.data(), &sequence, 4);
            std::memcpy(record.data() + 4, &cells, 4);
            for (int i = 0; i < kCellsPerUpdate; ++i) {
                const int32_t cell = static_cast<int32_t>(cursor_++ % (kRowsInSight * kCols));
                values_[cell] += kDelta;
                std::memcpy(record.data() + 8 + i * 12, &cell, 4);
                std::memcpy(record.data() + 12 + i * 12, &values_[cell], 8);
            }
            if (!Send(record))
                return {};
        }
        return sent;
    }
    int32_t Sequence() const { return sequence_; }

    std::vector<Frame> Frames() {
        const size_t before = ReadWholeFile(Output()).size();
        if (!Send(Record(sequence_, -2)))
            return {};
        std::string text;
        Poll([&] {
            text = ReadWholeFile(Output()).substr(before);
            return text.find("frames end\n") != std::string::npos;
        });
        return ParseFrames(Lines(text), "frame ");
    }

    double PageDown() {
        Frames();
        const Clock::time_point start = Clock::now();
        if (!Send(Record(sequence_, -1)))
            return -1;
        std::vector<Frame> frames;
        Poll([&] {
            for (const Frame& frame : Frames())
                if (frame.end > start)
                    frames.push_back(frame);
            return !frames.empty();
        }, std::chrono::seconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return frames.empty() ? -1 : Milliseconds(frames.front().end - start);
    }

private:
    std::string Output() const { return folder_ + "/plain.log"; }
    static std::vector<char> Record(int32_t sequence, int32_t count) {
        std::vector<char> record(8);
        std::memcpy(record.data(), &sequence, 4);
        std::memcpy(record.data() + 4, &count, 4);
        return record;
    }
    bool Send(const std::vector<char>& record) {
        return ::send(feed_, record.data(), record.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(record.size());
    }

    std::string folder_;
    ChildProcess process_;
    int feed_ = -1;
    int32_t sequence_ = 0;
    long cursor_ = 0;
    std::map<int32_t, double> values_;
};

// The live phases and the page-downs of one side, started; false when it failed.
template <class Side> bool Measure(Side& side, Run& run) {
    if (!side.Start())
        return false;
    side.Frames();
    if (side.Steps(kWarmUpdates, 1000).empty())
        return false;
    run.megabytes = ResidentKilobytes(side.Pid()) / 1024;
    for (const int rate : kRates) {
        side.Frames();
        const int32_t first = side.Sequence() + 1;
        const double cpu = CpuMicroseconds(side.Pid());
        const double gui = CpuMicroseconds(side.Pid(), side.Pid());
        const std::vector<Clock::time_point> sent = side.Steps(rate * kSeconds, rate);
        if (sent.empty())
            return false;
        // The last frames end soon after the last update arrived.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Phase phase = Latencies(sent, first, side.Frames());
        phase.cpu = (CpuMicroseconds(side.Pid()) - cpu) / static_cast<double>(sent.size());
        phase.guiCpu = (CpuMicroseconds(side.Pid(), side.Pid()) - gui) / static_cast<double>(sent.size());
        run.phases[rate] = phase;
    }
    std::vector<double> pageDowns;
    for (int i = 0; i < kPageDowns; ++i)
        if (const double taken = side.PageDown(); taken >= 0)
            pageDowns.push_back(taken);
    run.pageDown = Median(pageDowns);
    return true;
}

void Report(benchmark::State& state, const std::string& side, const std::vector<Run>& runs) {
    const auto median = [&](const std::function<double(const Run&)>& figure) {
        std::vector<double> values;
        for (const Run& run : runs)
            values.push_back(figure(run));
        return Median(values);
    };
    state.counters[side + "_MB"] = median([](const Run& r) { return r.megabytes; });
    state.counters[side + "_pagedown_ms"] = median([](const Run& r) { return r.pageDown; });
    const std::pair<const char*, PressFigures Run::*> presses[] = {
        {"_press", &Run::cell}, {"_press_empty", &Run::empty}, {"_press_chart", &Run::chart}};
    for (const auto& [name, place] : presses) {
        if (runs.empty() || (runs.front().*place).frames < 0)
            continue;
        state.counters[side + name + "_frames"] = median([place](const Run& r) { return (r.*place).frames; });
        state.counters[side + name + "_gui_cpu_us"] = median([place](const Run& r) { return (r.*place).guiCpu; });
    }
    for (const int rate : kRates) {
        const std::string name = side + "_" + std::to_string(rate);
        const auto phase = [rate](const Run& r) { return r.phases.at(rate); };
        state.counters[name + "_cpu_us"] = median([&](const Run& r) { return phase(r).cpu; });
        state.counters[name + "_gui_cpu_us"] = median([&](const Run& r) { return phase(r).guiCpu; });
        state.counters[name + "_p50_us"] = median([&](const Run& r) { return phase(r).p50; });
        state.counters[name + "_p99_us"] = median([&](const Run& r) { return phase(r).p99; });
    }
}

void BM_GridScreen(benchmark::State& state) {
    std::vector<std::pair<std::string, std::string>> programs{{"program", TOVRIK_WORKSTATION_PATH}};
    if (const char* baseline = std::getenv("TOVRIK_BENCH_BASELINE"); baseline && *baseline)
        programs.emplace_back("baseline", baseline);
    std::map<std::string, std::vector<Run>> runs;
    for (auto _ : state) {
        for (const auto& [name, path] : programs) {
            ProgramSide side(path);
            Run run;
            if (!Measure(side, run)) {
                state.SkipWithError(("the grid screen did not run live: " + path).c_str());
                return;
            }
            if (!side.Presses(run)) {
                state.SkipWithError(("the grid screen took no click: " + path).c_str());
                return;
            }
            runs[name].push_back(run);
        }
        WorkstationRun environment;
        PlainSide plain(environment);
        Run run;
        if (!Measure(plain, run)) {
            state.SkipWithError("the plain table view did not run live");
            return;
        }
        runs["plain"].push_back(run);
    }
    for (const auto& [name, sideRuns] : runs)
        Report(state, name, sideRuns);
}
BENCHMARK(BM_GridScreen)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The screen file's grid measures its text: the toolkit's application, shown nowhere.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::GuiApplication::Initialise(argc, argv);
    FieldPeerRegistration::RegisterPropertyPeers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
