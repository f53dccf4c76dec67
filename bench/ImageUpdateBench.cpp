// From an image update leaving the scripted server to the image view repainted with it, for a
// screen of 200 value fields, on the real path: the server writes the update to its loopback
// socket, the session's reader thread decodes it and posts it to the window thread, the image
// host hands it to the TovrikView, which applies it and is painted by the toolkit (offscreen).
// The window thread waits for work as the program's loop does (it never spins), so its CPU time
// is what the updates cost it.
//
// BM_FullUpdateToRepaint: one full update of all 200 fields (every value changed beforehand,
// outside the measured time), from the server's send call until the view's first paint showing
// that update; gui_cpu_us: the window thread's CPU time for it.
//
// BM_IncrementalUpdates1000PerSecond: a server thread sends incremental updates of one field each
// at 1,000 a second for three seconds while the window thread pumps as the program does. Each
// update's latency runs from its send call to the first paint of the view showing it (or a later
// update). A frame is dropped when an update is never painted on its own: the first paint after
// it already shows a later update, so whatever it changed reached the screen only merged into a
// later frame.
//
// BM_Live/<updates a second>/<fields changed per update>, beside BM_PlainQt with the same
// arguments, run one after the other: two seconds of incremental updates to the view, then the
// same updates to a plain widget written with the toolkit alone that draws the same 200 cells
// (title and value, the same font) and repaints only the cells that changed. p50_us, p99_us:
// update to the first paint showing it; gui_cpu_us_per_update: the window thread's CPU time per
// update; paints_per_s. p50_from_write_us: the median from the moment the server's own thread
// hands the update to its transport, without the server building it and passing it to that
// thread (the plain widget's updates are handed over by the send itself). The median splits in
// two where the window thread has applied the update: p50_to_applied_us, from the send call
// (the way to the window thread: the transport and the threads' wakes), and
// p50_applied_to_paint_us (the window thread's own work until the paint showing it ends).
// BM_PlainQtSocket, with the same arguments: the plain widget fed as a Qt program showing a
// server's data would be, over a loopback TCP connection read on its window thread while that
// thread waits in the toolkit's loop. BM_PlainQt's updates come through an in-process queue
// instead, with no transport at all; the two floors bracket what the transport costs.
//
// BM_LiveGrid/<updates a second>: the same figures for a screen of one grid of 1,000 rows, ten
// cells in sight changed per update; the grid draws in a window of its own, so each update runs
// to the start of the first paint showing it.
//
// The cases of the 200-field screen run warm: before the first, both sides take 1.5 s of live
// updates, unmeasured, so that no case carries what a process pays once for its first updates.
// One live run moves by up to 3x on a busy or virtual machine, either side alike; to compare the
// two, read the medians of --benchmark_repetitions=11 --benchmark_enable_random_interleaving=true,
// on two cores (taskset -c 0,1), the size the figures were taken at.
//
// applied_mean_us: the same, up to the update applied to the fields, before any paint; draw_*:
// the time the view's own drawing took, per update or per paint.
// The send call's own time (the server building and writing the message) is part of every figure
// but p50_from_write_us.
#include "session/HostedSession.h"

#include "controls/GridField.h"
#include "controls/GridFieldRegistration.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "net/MessageObject.h"
#include "net/MessageTypes.h"
#include "peers/FieldPeerRegistration.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/MessageBatch.h"
#include "platform/gui/PostedQueue.h"
#include "platform/gui/Window.h"
#include "session/CreateImageCommand.h"
#include "session/ImageHostViewServices.h"
#include "support/FixtureScreens.h"
#include "views/TovrikView.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace TheTovrik;
using namespace TheTovrik::testing;
using Clock = std::chrono::steady_clock;

// The image view, noting each paint and the update sequence it showed.
class TimedView final : public TovrikView {
public:
    struct Paint {
        int32_t sequence;
        Clock::time_point at;
    };

    void OnDraw(platform::DC& dc) override {
        const Clock::time_point start = Clock::now();
        TovrikView::OnDraw(dc);
        const Clock::time_point end = Clock::now();
        drawing += end - start;
        paints.push_back({GetUpdateSequence(), end});
    }
    void OnFullUpdate(ImageUpdateMessage* update) override {
        TovrikView::OnFullUpdate(update);
        applied.push_back({GetUpdateSequence(), Clock::now()});
    }
    void OnIncrementalUpdate(ImageUpdateMessage* update) override {
        TovrikView::OnIncrementalUpdate(update);
        applied.push_back({GetUpdateSequence(), Clock::now()});
    }

    std::vector<Paint> paints;
    // When each update had been applied, before any paint.
    std::vector<Paint> applied;
    // Time spent in the view's own drawing.
    Clock::duration drawing{};
};

// The scripted server serving the wide quote screen, a session logged on to it and one view
// showing an image of the screen in a frame: the setting of a test of the session, built once.
class ViewSession {
public:
    // The wide quote screen, or another screen of that id and title.
    explicit ViewSession(std::unique_ptr<FieldList> screen = FixtureScreens::BuildWideQuoteScreen(),
                         int32_t screenId = FixtureScreens::kWideQuoteScreen,
                         std::string title = "Wide Quotes")
        : screenId_(screenId), title_(std::move(title)) {
        server_.Screens().AddFile(
            FixtureScreens::SaveInterfaceFile(*screen, screenId_, FixtureScreens::kVersion));
        ok_ = server_.Start();
        folder_.WriteUser(QuietApplication() + LoopbackBank("Scripted", server_.GetPort()));
        session_ = std::make_unique<HostedSession>(cacheFolder_.Folder() + "/cache");
        window_.session = session_->host.CreateConnection(&route_, nullptr);
        FieldPeerRegistration::RegisterFieldListBuilder(session_->cache);
        ImageViewServices::Install(&services_);
        constexpr platform::RECT kArea{0, 0, 880, 840};
        ok_ = ok_ && frame_.Create(nullptr, kArea, "frame", true) &&
              view_->Create(&frame_, kArea, "view", true);
        frame_.SetActiveView(view_.get());
        ok_ = ok_ && Open();
    }
    ~ViewSession() {
        view_.reset();
        ImageViewServices::Install(nullptr);
        session_.reset();
        platform::ThreadTaskQueue::Current().RunPending();
        server_.Stop();
    }

    bool Ok() const { return ok_; }
    ScriptedServer& Server() { return server_; }
    ServerConnection& Session() { return *window_.session; }
    // What the session posts goes there from now on; null: to the pumped queue of the tests. Once
    // this returns, nothing more reaches the target before.
    void RouteTo(SessionWindow* target) {
        std::lock_guard guard(route_.lock);
        route_.target = target;
    }
    TimedView& View() { return *view_; }
    const GuidString& Image() const { return guid_; }

    // Handles what the session posted and the toolkit's events (the paints they asked for), as
    // the program's loop does, until the predicate holds; waits for the session between; false
    // when nothing came for a minute.
    template <class Done> bool PumpUntil(Done done) {
        return window_.PumpUntil([&] {
            platform::GuiApplication::ProcessPendingMessages();
            return done();
        });
    }

    // Pumps until the view has painted the update of that sequence or a later one.
    bool PumpUntilPainted(int32_t sequence) {
        return PumpUntil([&] { return !view_->paints.empty() && view_->paints.back().sequence >= sequence; });
    }

private:
    bool Open() {
        if (!LogOnAsTrader(window_))
            return false;
        ImageHost& host = session_->host;
        const ImageParameters wide{screenId_, 0, FixtureScreens::kVersion, 0, title_, ""};
        if (!host.AddImageUI(view_.get()) || !host.OpenNewImage(view_.get(), wide))
            return false;
        if (!PumpUntil(
                [&] { return host.GetUsedImages().GetImageState(view_.get()) == UsedImages::kActive; }))
            return false;
        guid_ = view_->GetImageGuid();
        // The first full update ends the blank state the image opens in.
        const int32_t next = view_->GetUpdateSequence() + 1;
        return server_.SendFullUpdate(guid_) && PumpUntilPainted(next);
    }

    int32_t screenId_;
    std::string title_;
    platform::testing::SettingsTestFolder cacheFolder_;
    ServerBankTestFolder folder_;
    ScriptedServer server_{[] {
        ScriptedServerOptions options;
        options.fullUpdateAfterOpen = false;
        return options;
    }()};
    FakeSessionWindow window_;
    // The session's window: the pumped queue, or during a flood a window of the GUI layer.
    struct RoutedWindow final : SessionWindow {
        explicit RoutedWindow(FakeSessionWindow& queue) : queue(queue) {}
        bool PostReceived(std::unique_ptr<MessageObject>& message) override {
            std::lock_guard guard(lock);
            return target ? target->PostReceived(message) : queue.PostReceived(message);
        }
        bool PostNotice(SessionNote note) override {
            std::lock_guard guard(lock);
            return target ? target->PostNotice(std::move(note)) : queue.PostNotice(std::move(note));
        }
        intptr_t SendNotice(const SessionNote& note) override { return queue.SendNotice(note); }
        FakeSessionWindow& queue;
        std::mutex lock;
        SessionWindow* target = nullptr;
    } route_{window_};
    std::unique_ptr<HostedSession> session_;
    ImageHostViewServices services_;
    ViewFrame frame_;
    std::unique_ptr<TimedView> view_ = std::make_unique<TimedView>();
    GuidString guid_{0};
    bool ok_ = false;
};

ViewSession* theSession = nullptr;

double Microseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

// The calling thread's CPU time in microseconds.
double ThreadCpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// The value a field takes at a step: each step moves every field.
FieldValue StepValue(int field, int64_t step) {
    if (field % 2 == 0)
        return 100.0 + field * 0.25 + static_cast<double>(step % 1000) / 64;
    return static_cast<int32_t>(1000 * field + step % 1000);
}

// How often each field of the screen has been set, over every case of the run. A value that is
// already shown changes nothing and is never painted, so an update that repeated one (a field
// left at step k by the case before) would seem to take until the next paint.
std::vector<int64_t> fieldSteps(FixtureScreens::kWideFieldCount, 0);

// The field's next value, never the one it shows (the screen opens at step 0).
FieldValue NextValue(int field) {
    return StepValue(field, ++fieldSteps[static_cast<size_t>(field)]);
}

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void ReportPercentiles(benchmark::State& state, std::vector<double> latencies) {
    if (latencies.empty())
        return;
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double share) {
        return latencies[std::min(latencies.size() - 1, static_cast<size_t>(share * latencies.size()))];
    };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = latencies.back();
}

void BM_FullUpdateToRepaint(benchmark::State& state) {
    ViewSession& session = *theSession;
    TimedView& view = session.View();
    ScriptedServer& server = session.Server();
    std::vector<double> latencies;
    // Up to the update applied to the fields, before the paint.
    double appliedTotal = 0;
    double drawTotal = 0;
    double cpuTotal = 0;
    for (auto _ : state) {
        for (int i = 0; i < FixtureScreens::kWideFieldCount; ++i)
            server.SetFieldValue(session.Image(), FixtureScreens::kWideFirstField + i, NextValue(i));
        const int32_t next = view.GetUpdateSequence() + 1;
        const double cpuStart = ThreadCpuMicroseconds();
        const Clock::time_point start = Clock::now();
        if (!server.SendFullUpdate(session.Image()) || !session.PumpUntilPainted(next)) {
            state.SkipWithError("the full update was not painted");
            return;
        }
        cpuTotal += ThreadCpuMicroseconds() - cpuStart;
        const Clock::duration taken = view.paints.back().at - start;
        state.SetIterationTime(std::chrono::duration<double>(taken).count());
        latencies.push_back(Microseconds(taken));
        appliedTotal += Microseconds(view.applied.back().at - start);
        drawTotal += Microseconds(view.drawing);
        view.drawing = {};
        view.paints.clear();
        view.applied.clear();
    }
    if (!latencies.empty()) {
        state.counters["applied_mean_us"] = appliedTotal / static_cast<double>(latencies.size());
        state.counters["draw_mean_us"] = drawTotal / static_cast<double>(latencies.size());
        state.counters["gui_cpu_us"] = cpuTotal / static_cast<double>(latencies.size());
    }
    ReportPercentiles(state, std::move(latencies));
}
BENCHMARK(BM_FullUpdateToRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_IncrementalUpdates1000PerSecond(benchmark::State& state) {
    constexpr int kRate = 1000;
    constexpr int kSeconds = 3;
    constexpr int kUpdates = kRate * kSeconds;
    ViewSession& session = *theSession;
    TimedView& view = session.View();
    ScriptedServer& server = session.Server();
    for (auto _ : state) {
        view.paints.clear();
        view.applied.clear();
        view.drawing = {};
        const int32_t first = view.GetUpdateSequence() + 1;
        std::vector<Clock::time_point> sent(kUpdates);
        std::atomic<bool> sendFailed{false};
        const Clock::time_point start = Clock::now();
        std::thread sender([&] {
            for (int k = 0; k < kUpdates; ++k) {
                std::this_thread::sleep_until(start + std::chrono::microseconds(1'000'000 / kRate) * k);
                const int field = k % FixtureScreens::kWideFieldCount;
                server.SetFieldValue(session.Image(), FixtureScreens::kWideFirstField + field,
                                     NextValue(field));
                sent[k] = Clock::now();
                if (!server.SendIncrementalUpdate(session.Image()))
                    sendFailed = true;
            }
        });
        const bool painted = session.PumpUntilPainted(first + kUpdates - 1);
        sender.join();
        if (sendFailed || !painted) {
            state.SkipWithError("the updates were not all painted");
            return;
        }
        const Clock::duration elapsed = Clock::now() - start;

        // Each update against the first paint showing it or a later one.
        std::vector<double> latencies;
        latencies.reserve(kUpdates);
        int64_t dropped = 0;
        int64_t paintsWithNews = 0;
        int32_t lastShown = first - 1;
        for (const TimedView::Paint& paint : view.paints)
            if (paint.sequence > lastShown) {
                ++paintsWithNews;
                lastShown = paint.sequence;
            }
        size_t paint = 0;
        for (int k = 0; k < kUpdates; ++k) {
            const int32_t sequence = first + k;
            while (view.paints[paint].sequence < sequence)
                ++paint;
            latencies.push_back(Microseconds(view.paints[paint].at - sent[k]));
            if (view.paints[paint].sequence > sequence)
                ++dropped;
        }
        double total = 0;
        for (double latency : latencies)
            total += latency;
        double appliedTotal = 0;
        int appliedCount = 0;
        for (const TimedView::Paint& applied : view.applied)
            if (applied.sequence >= first && applied.sequence < first + kUpdates) {
                appliedTotal += Microseconds(applied.at - sent[applied.sequence - first]);
                ++appliedCount;
            }
        state.counters["updates"] = kUpdates;
        state.counters["paints"] = static_cast<double>(view.paints.size());
        state.counters["frames_shown"] = static_cast<double>(paintsWithNews);
        state.counters["dropped_frames"] = static_cast<double>(dropped);
        state.counters["dropped_pct"] = 100.0 * static_cast<double>(dropped) / kUpdates;
        state.counters["mean_us"] = total / kUpdates;
        state.counters["applied_mean_us"] = appliedTotal / std::max(1, appliedCount);
        state.counters["draw_per_paint_us"] =
            Microseconds(view.drawing) / static_cast<double>(std::max<size_t>(1, view.paints.size()));
        state.counters["elapsed_s"] = std::chrono::duration<double>(elapsed).count();
        ReportPercentiles(state, std::move(latencies));
        view.paints.clear();
        view.applied.clear();
    }
}
BENCHMARK(BM_IncrementalUpdates1000PerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int kLiveSeconds = 2;

// When each update of a run was sent and when it was first shown, and what the window thread
// spent: the figures of one live run.
struct LiveRun {
    std::vector<Clock::time_point> sent;
    // When each update left the server, handed to its transport, unless sending is that already
    // (the plain widget's queue).
    std::vector<Clock::time_point> written;
    bool sentIsWritten = false;
    // When the window thread had applied each update, where known for all.
    std::vector<Clock::time_point> applied;
    // The sequence (from 0) shown by each paint and when it ended.
    std::vector<std::pair<int, Clock::time_point>> paints;
    double cpuMicroseconds = 0;
    Clock::duration elapsed{};

    void Report(benchmark::State& state) const {
        const int updates = static_cast<int>(sent.size());
        // Without a moment of leaving for every update (an observer that missed some), the figure
        // from the write is left out rather than taken from the send.
        const bool leftKnown = sentIsWritten || written.size() == sent.size();
        const std::vector<Clock::time_point>& left = sentIsWritten ? sent : written;
        std::vector<double> latencies;
        std::vector<double> fromWrite;
        const bool appliedKnown = applied.size() == sent.size();
        std::vector<double> toApplied;
        std::vector<double> appliedToPaint;
        latencies.reserve(sent.size());
        fromWrite.reserve(sent.size());
        size_t paint = 0;
        int64_t dropped = 0;
        for (int k = 0; k < updates; ++k) {
            while (paint < paints.size() && paints[paint].first < k)
                ++paint;
            if (paint == paints.size())
                break;
            latencies.push_back(Microseconds(paints[paint].second - sent[k]));
            if (leftKnown)
                fromWrite.push_back(Microseconds(paints[paint].second - left[k]));
            if (appliedKnown) {
                toApplied.push_back(Microseconds(applied[k] - sent[k]));
                appliedToPaint.push_back(Microseconds(paints[paint].second - applied[k]));
            }
            if (paints[paint].first > k)
                ++dropped;
        }
        if (!fromWrite.empty())
            state.counters["p50_from_write_us"] = Median(std::move(fromWrite));
        if (!toApplied.empty()) {
            state.counters["p50_to_applied_us"] = Median(std::move(toApplied));
            state.counters["p50_applied_to_paint_us"] = Median(std::move(appliedToPaint));
        }
        const double seconds = std::chrono::duration<double>(elapsed).count();
        state.counters["updates"] = updates;
        state.counters["gui_cpu_us_per_update"] = cpuMicroseconds / std::max(1, updates);
        state.counters["paints_per_s"] = static_cast<double>(paints.size()) / std::max(1e-9, seconds);
        state.counters["dropped_pct"] = 100.0 * static_cast<double>(dropped) / std::max(1, updates);
        ReportPercentiles(state, std::move(latencies));
    }
};

// Sends `updates` at `rate` a second from a thread of its own, calling send(k) for each and
// noting when; the thread is joined by the destructor.
class Sender {
public:
    template <class Send> Sender(LiveRun& run, int rate, int updates, Send send) : run_(run) {
        run_.sent.resize(static_cast<size_t>(updates));
        const Clock::time_point start = Clock::now();
        thread_ = std::thread([this, rate, updates, send, start] {
            for (int k = 0; k < updates; ++k) {
                std::this_thread::sleep_until(start + std::chrono::microseconds(1'000'000 / rate) * k);
                run_.sent[static_cast<size_t>(k)] = Clock::now();
                if (!send(k))
                    failed = true;
            }
        });
    }
    ~Sender() { thread_.join(); }
    std::atomic<bool> failed{false};

private:
    LiveRun& run_;
    std::thread thread_;
};

// One run: `updates` updates sent at `rate` a second by `send` (which sets update k's values and
// sends it), pumped until the last is painted, with the GUI thread's CPU and the time measured
// around it and each paint noted with the update it showed. False when an update was refused
// (`refused` says so) or not painted.
template <class Send>
bool RunLive(ViewSession& session, int rate, int updates, LiveRun& run, bool& refused, Send send) {
    TimedView& view = session.View();
    view.paints.clear();
    view.applied.clear();
    const int32_t first = view.GetUpdateSequence() + 1;
    // Shared with the server's thread, which may still hold the observer after the run.
    struct Written {
        std::mutex lock;
        std::vector<Clock::time_point> at;
    };
    auto written = std::make_shared<Written>();
    written->at.reserve(static_cast<size_t>(updates));
    session.Server().SetWriteObserver([written](const MessageObject& message) {
        if (message.GetType() != MessageType::kImageUpdate)
            return;
        std::lock_guard guard(written->lock);
        written->at.push_back(Clock::now());
    });
    const double cpuStart = ThreadCpuMicroseconds();
    const Clock::time_point start = Clock::now();
    bool painted = false;
    {
        Sender sender(run, rate, updates, send);
        painted = session.PumpUntilPainted(first + updates - 1);
        refused = sender.failed;
    }
    run.cpuMicroseconds = ThreadCpuMicroseconds() - cpuStart;
    run.elapsed = Clock::now() - start;
    session.Server().SetWriteObserver(nullptr);
    {
        std::lock_guard guard(written->lock);
        run.written = written->at;
    }
    if (refused || !painted)
        return false;
    for (const TimedView::Paint& paint : view.paints)
        run.paints.emplace_back(paint.sequence - first, paint.at);
    for (const TimedView::Paint& update : view.applied) {
        if (update.sequence - first == static_cast<int>(run.applied.size()))
            run.applied.push_back(update.at);
    }
    view.paints.clear();
    view.applied.clear();
    return true;
}

// The field changed as the j-th of update k: fields far apart, as a screen's live cells are.
int LiveField(int k, int j) {
    return (k * 7 + j * 67) % FixtureScreens::kWideFieldCount;
}

// A live run of the view with `perUpdate` fields changed by each update; false when an update was
// refused (`refused` says so) or not painted.
bool RunLiveView(ViewSession& session, int rate, int updates, int perUpdate, bool& refused, LiveRun& run) {
    ScriptedServer& server = session.Server();
    return RunLive(session, rate, updates, run, refused, [&](int k) {
        for (int j = 0; j < perUpdate; ++j) {
            const int field = LiveField(k, j);
            server.SetFieldValue(session.Image(), FixtureScreens::kWideFirstField + field, NextValue(field));
        }
        return server.SendIncrementalUpdate(session.Image());
    });
}

void BM_Live(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const int perUpdate = static_cast<int>(state.range(1));
    for (auto _ : state) {
        LiveRun run;
        bool refused = false;
        if (!RunLiveView(*theSession, rate, rate * kLiveSeconds, perUpdate, refused, run)) {
            state.SkipWithError("the updates were not all painted");
            return;
        }
        run.Report(state);
    }
}

// The floor: the same 200 cells, drawn by a plain widget of the toolkit that keeps each cell's
// title and value as text and repaints only the cells that changed.
class PlainCells final : public QWidget {
public:
    static constexpr int kColumns = 4;

    PlainCells() {
        font_.setFamily("Liberation Sans");
        font_.setPixelSize(13);
        setFont(font_);
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(880, 840);
        for (int i = 0; i < FixtureScreens::kWideFieldCount; ++i)
            cells_.push_back({QString("Quote %1").arg(i), Format(i, 0)});
    }

    static QString Format(int field, int64_t step) {
        const FieldValue value = StepValue(field, step);
        if (const double* price = std::get_if<double>(&value))
            return QString::number(*price, 'f', 4);
        return QString::number(std::get<int32_t>(value));
    }
    static QRect CellRect(int i) {
        return QRect(10 + (i % kColumns) * 210, 10 + (i / kColumns) * 20, 200, 16);
    }
    void SetValue(int i, QString value) {
        cells_[static_cast<size_t>(i)].value = std::move(value);
        update(CellRect(i));
    }

    int shownSequence = -1;
    int appliedSequence = -1;
    std::vector<std::pair<int, Clock::time_point>> paints;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setFont(font_);
        const QRegion area = event->region();
        for (const QRect& part : area)
            painter.fillRect(part, QColor(192, 192, 192));
        for (int i = 0; i < static_cast<int>(cells_.size()); ++i) {
            const QRect cell = CellRect(i);
            if (!area.intersects(cell))
                continue;
            const QRect title(cell.left(), cell.top(), 80, cell.height());
            const QRect value(cell.left() + 80, cell.top(), cell.width() - 80, cell.height());
            painter.setPen(Qt::black);
            painter.drawText(title.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, cells_[i].title);
            painter.fillRect(value, Qt::white);
            painter.drawText(value.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, cells_[i].value);
        }
        shownSequence = appliedSequence;
        paints.emplace_back(shownSequence, Clock::now());
    }

private:
    struct Cell {
        QString title;
        QString value;
    };
    QFont font_;
    std::vector<Cell> cells_;
};

// The (field, step) pairs of a plain widget's update.
using PlainChanges = std::vector<std::pair<int32_t, int64_t>>;

// Update k's changes: the fields the view's update k changes, at step k.
PlainChanges LivePlainChanges(int k, int perUpdate) {
    PlainChanges changes;
    for (int j = 0; j < perUpdate; ++j)
        changes.emplace_back(LiveField(k, j), k);
    return changes;
}

// The window thread's part of a plain run: an update applied.
void ApplyPlain(PlainCells& cells, LiveRun& run, int32_t sequence, const PlainChanges& changes) {
    for (const auto& [field, step] : changes)
        cells.SetValue(field, PlainCells::Format(field, step));
    cells.appliedSequence = sequence;
    run.applied.push_back(Clock::now());
}

// The end of a plain run: its figures taken; false when it did not paint every update.
bool EndPlainRun(PlainCells& cells, LiveRun& run, int updates, double cpuStart, Clock::time_point start) {
    run.cpuMicroseconds = ThreadCpuMicroseconds() - cpuStart;
    run.elapsed = Clock::now() - start;
    run.paints = std::exchange(cells.paints, {});
    run.sentIsWritten = true;
    return cells.shownSequence == updates - 1;
}

// Updates handed from the sending thread to the window thread, as a message queue would.
class PlainFeed {
public:
    struct Update {
        int sequence;
        PlainChanges changes;
    };
    void Push(Update update) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(update));
        }
        changed_.notify_one();
    }
    // Waits (a second at most) for updates and takes them all.
    std::deque<Update> Take() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(1), [&] { return !queue_.empty(); });
        return std::exchange(queue_, {});
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Update> queue_;
};

PlainCells* thePlainCells = nullptr;

// Pumps until every window is exposed and has painted once: the first expose makes a window's
// backing store, a one-time cost of showing it that the first measured case would otherwise carry.
bool ShowAllWindows(ViewSession& session) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    const auto exposed = [] {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        return std::all_of(windows.begin(), windows.end(),
                           [](const QWindow* window) { return !window->isVisible() || window->isExposed(); });
    };
    while (!exposed()) {
        if (Clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    platform::GuiApplication::ProcessPendingMessages();
    return session.PumpUntil([] { return true; });
}

// A live run of the plain widget, as RunLiveView; false when it did not paint every update.
bool RunPlain(PlainCells& cells, int rate, int updates, int perUpdate, LiveRun& run) {
    PlainFeed feed;
    cells.paints.clear();
    cells.appliedSequence = cells.shownSequence = -1;
    const double cpuStart = ThreadCpuMicroseconds();
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::minutes(1);
    {
        Sender sender(run, rate, updates, [&](int k) {
            feed.Push({k, LivePlainChanges(k, perUpdate)});
            return true;
        });
        while (cells.shownSequence < updates - 1 && Clock::now() < deadline) {
            for (const PlainFeed::Update& update : feed.Take())
                ApplyPlain(cells, run, update.sequence, update.changes);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }
    return EndPlainRun(cells, run, updates, cpuStart, start);
}

// The plain widget's updates as a Qt program showing a server's data gets them: over a loopback
// TCP connection, read on the window thread when the toolkit's loop reports the socket readable.
// The sending thread writes each update as one record: sequence, count, then (field, step) pairs.
class PlainSocketFeed {
public:
    PlainSocketFeed() {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const bool listening = listener >= 0 &&
                               ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                               ::listen(listener, 1) == 0 &&
                               ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        writer_ = listening ? ::socket(AF_INET, SOCK_STREAM, 0) : -1;
        if (writer_ >= 0 && ::connect(writer_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            reader_ = ::accept(listener, nullptr, nullptr);
        if (listener >= 0)
            ::close(listener);
        const int on = 1;
        for (const int end : {writer_, reader_})
            if (end >= 0)
                ::setsockopt(end, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (reader_ >= 0)
            ::fcntl(reader_, F_SETFL, ::fcntl(reader_, F_GETFL) | O_NONBLOCK);
    }
    ~PlainSocketFeed() {
        for (const int end : {writer_, reader_})
            if (end >= 0)
                ::close(end);
    }
    PlainSocketFeed(const PlainSocketFeed&) = delete;
    PlainSocketFeed& operator=(const PlainSocketFeed&) = delete;

    bool Ok() const { return writer_ >= 0 && reader_ >= 0; }
    int ReadEnd() const { return reader_; }

    // The sending thread's: one record, one write.
    bool Write(int32_t sequence, const PlainChanges& changes) {
        std::vector<char> record(kHeader + changes.size() * kChange);
        const auto count = static_cast<int32_t>(changes.size());
        std::memcpy(record.data(), &sequence, 4);
        std::memcpy(record.data() + 4, &count, 4);
        for (size_t i = 0; i < changes.size(); ++i) {
            std::memcpy(record.data() + kHeader + i * kChange, &changes[i].first, 4);
            std::memcpy(record.data() + kHeader + i * kChange + 4, &changes[i].second, 8);
        }
        return ::send(writer_, record.data(), record.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(record.size());
    }

    // The window thread's: reads what arrived and hands each whole record to
    // apply(sequence, changes); false when the connection failed.
    template <class Apply> bool Read(Apply apply) {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::recv(reader_, chunk, sizeof chunk, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return false;
            if (n < 0)
                break;
            pending_.insert(pending_.end(), chunk, chunk + n);
        }
        size_t at = 0;
        PlainChanges changes;
        while (pending_.size() - at >= kHeader) {
            int32_t sequence = 0;
            int32_t count = 0;
            std::memcpy(&sequence, pending_.data() + at, 4);
            std::memcpy(&count, pending_.data() + at + 4, 4);
            const size_t size = kHeader + static_cast<size_t>(count) * kChange;
            if (pending_.size() - at < size)
                break;
            changes.resize(static_cast<size_t>(count));
            for (size_t i = 0; i < changes.size(); ++i) {
                std::memcpy(&changes[i].first, pending_.data() + at + kHeader + i * kChange, 4);
                std::memcpy(&changes[i].second, pending_.data() + at + kHeader + i * kChange + 4, 8);
            }
            apply(sequence, changes);
            at += size;
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
    }

private:
    static constexpr size_t kHeader = 8;
    static constexpr size_t kChange = 12;
    int writer_ = -1;
    int reader_ = -1;
    std::vector<char> pending_;
};

// A live run of the plain widget fed over the socket, its window thread waiting in the toolkit's
// own loop; false when it did not paint every update.
bool RunPlainSocket(PlainCells& cells, int rate, int updates, int perUpdate, LiveRun& run) {
    PlainSocketFeed feed;
    if (!feed.Ok())
        return false;
    cells.paints.clear();
    cells.appliedSequence = cells.shownSequence = -1;
    bool failed = false;
    QSocketNotifier readable(feed.ReadEnd(), QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, [&] {
        failed = !feed.Read([&](int32_t sequence, const PlainChanges& changes) {
            ApplyPlain(cells, run, sequence, changes);
        }) || failed;
    });
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] { timedOut = true; });
    deadline.start(std::chrono::minutes(1));
    const double cpuStart = ThreadCpuMicroseconds();
    const Clock::time_point start = Clock::now();
    {
        Sender sender(run, rate, updates,
                      [&](int k) { return feed.Write(k, LivePlainChanges(k, perUpdate)); });
        while (cells.shownSequence < updates - 1 && !timedOut && !failed)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return EndPlainRun(cells, run, updates, cpuStart, start);
}

// A case of the plain widget fed by `feed` (RunPlain or RunPlainSocket).
void MeasurePlain(benchmark::State& state, bool (*feed)(PlainCells&, int, int, int, LiveRun&),
                  const char* failure) {
    const int rate = static_cast<int>(state.range(0));
    const int perUpdate = static_cast<int>(state.range(1));
    for (auto _ : state) {
        LiveRun run;
        if (!feed(*thePlainCells, rate, rate * kLiveSeconds, perUpdate, run)) {
            state.SkipWithError(failure);
            return;
        }
        run.Report(state);
    }
}

void BM_PlainQt(benchmark::State& state) {
    MeasurePlain(state, RunPlain, "the plain widget did not paint every update");
}

void BM_PlainQtSocket(benchmark::State& state) {
    MeasurePlain(state, RunPlainSocket, "the socket-fed plain widget did not paint every update");
}

// Runs both sides live, unmeasured, for longer than a change stays flashed: the first live
// updates of a process pay once for what it had not run yet (its code and data paged in, the
// first flash's drawing surface, glyphs not drawn before), which the first measured case would
// otherwise carry. False when a side did not show its updates.
bool WarmUp(ViewSession& session, PlainCells& cells) {
    constexpr int kRate = 1000;
    constexpr int kUpdates = 1500;
    LiveRun view;
    LiveRun plain;
    bool refused = false;
    LiveRun plainSocket;
    return RunLiveView(session, kRate, kUpdates, 3, refused, view) &&
           RunPlain(cells, kRate, kUpdates, 3, plain) &&
           RunPlainSocket(cells, kRate, kUpdates, 3, plainSocket);
}

// The view, then the plain widget, for each case: the two sides interleaved in one run.
void LiveCases(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"per_s", "fields"});
}
BENCHMARK(BM_Live)->Apply(LiveCases)->Args({100, 1})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQt)->Apply(LiveCases)->Args({100, 1})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQtSocket)->Apply(LiveCases)->Args({100, 1})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Live)->Apply(LiveCases)->Args({100, 3})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQt)->Apply(LiveCases)->Args({100, 3})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQtSocket)->Apply(LiveCases)->Args({100, 3})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Live)->Apply(LiveCases)->Args({1000, 1})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQt)->Apply(LiveCases)->Args({1000, 1})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQtSocket)->Apply(LiveCases)->Args({1000, 1})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Live)->Apply(LiveCases)->Args({1000, 3})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQt)->Apply(LiveCases)->Args({1000, 3})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQtSocket)->Apply(LiveCases)->Args({1000, 3})->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int32_t kBigGridScreen = 45;
constexpr int kBigGridRows = 1000;
// Rows in sight in the view: the changed cells are among them, as a trader's are.
constexpr int kBigGridRowsShown = 30;
constexpr int kChangedCells = 10;

// A grid of 1,000 rows of four columns filling the view.
std::unique_ptr<FieldList> BuildBigGridScreen() {
    return FixtureScreens::BuildPairGridScreen(kBigGridScreen, "Big Grid", 860, 820, kBigGridRows,
                                               [](int row) { return "Pair " + std::to_string(row); });
}

// Notes the start of every paint of a window of the process with the view's update sequence: the
// grid draws its cells in a window of its own, not in the view's drawing.
class PaintStarts final : public QObject {
public:
    explicit PaintStarts(TimedView& view) : view_(view) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintStarts() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            view_.paints.push_back({view_.GetUpdateSequence(), Clock::now()});
        return false;
    }

private:
    TimedView& view_;
};

// BM_LiveGrid/<updates a second>: as BM_Live, on a screen of one grid of 1,000 rows with 10
// cells (bid or ask of rows in sight) changed per update, to the start of the first paint showing
// each update. Its own session, made and ended here.
void BM_LiveGrid(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const int updates = rate * kLiveSeconds;
    ViewSession session(BuildBigGridScreen(), kBigGridScreen, "Big Grid");
    if (!session.Ok()) {
        state.SkipWithError("the grid screen did not open against the scripted server");
        return;
    }
    if (!ShowAllWindows(session)) {
        state.SkipWithError("the grid's windows were not shown within 10 s");
        return;
    }
    TimedView& view = session.View();
    ScriptedServer& server = session.Server();
    for (auto _ : state) {
        LiveRun run;
        bool refused = false;
        PaintStarts starts(view);
        const bool painted = RunLive(session, rate, updates, run, refused, [&](int k) {
            for (int j = 0; j < kChangedCells; ++j) {
                const int row = (k * 7 + j * 3) % kBigGridRowsShown;
                const int col = 1 + (k + j) % 2;
                // Every value differs from the one before: each update changes its cells.
                server.SetGridCell(session.Image(), FixtureScreens::kGridField, col, row,
                                   2.0 + row * 0.125 + static_cast<double>(k) / 1024);
            }
            return server.SendIncrementalUpdate(session.Image());
        });
        if (!painted) {
            state.SkipWithError(refused ? "the server refused a grid update"
                                        : "the grid updates were not all painted");
            return;
        }
        run.Report(state);
    }
}
// The main window's part in a flood: a window of the GUI layer that hands each received message
// to the session as the program's main frame does, and answers probes, which stand for the user's
// input: posted to the window's thread every few milliseconds, each is timed from its post to
// its handling.
class FloodWindow final : public platform::Window {
public:
    static constexpr platform::UINT kProbe = platform::WM_USER + 40;

    explicit FloodWindow(ServerConnection& session) : session_(session) {}
    ~FloodWindow() override { DestroyWindow(); }

    // What the session received, each announced by a kReceivedMessage.
    platform::PostedQueue<std::unique_ptr<MessageObject>> received;
    std::vector<Clock::time_point> probesSent = std::vector<Clock::time_point>(kMaxProbes);
    std::vector<double> probeLatencies;
    static constexpr int kMaxProbes = 100000;

protected:
    platform::LRESULT DefWindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override {
        if (message == MessageWindow::kReceivedMessage) {
            if (std::optional<std::unique_ptr<MessageObject>> taken = received.Take())
                session_.DispatchPosted(taken->get());
            return 0;
        }
        if (message == kProbe) {
            probeLatencies.push_back(Microseconds(Clock::now() - probesSent[static_cast<size_t>(lParam)]));
            return 0;
        }
        return platform::Window::DefWindowProc(message, wParam, lParam);
    }

private:
    ServerConnection& session_;
};

// The session's posts to the flood window: in batches, as the program has them, or one posted
// event each, as they went before.
class FloodPoster final : public SessionWindow {
public:
    FloodPoster(FloodWindow& window, bool batched)
        : received_(window.received), hwnd_(window.GetSafeHwnd()), batched_(batched), batch_(hwnd_) {}
    bool PostReceived(std::unique_ptr<MessageObject>& message) override {
        return received_.Post(message, [&] {
            const platform::UINT announce = MessageWindow::kReceivedMessage;
            return batched_ ? batch_.Post(announce, 0, 0) : platform::PostMessage(hwnd_, announce, 0, 0);
        });
    }
    // The flood's notices (status texts) are not what it measures.
    bool PostNotice(SessionNote) override { return true; }
    intptr_t SendNotice(const SessionNote&) override { return 0; }
    int64_t GetBatchCount() const { return batch_.GetBatchCount(); }

private:
    platform::PostedQueue<std::unique_ptr<MessageObject>>& received_;
    platform::HWND hwnd_;
    bool batched_;
    platform::MessageBatch batch_;
};

// BM_Flood/<updates a second>/<batched>: one second of incremental updates of one field each,
// sent as fast as the rate asks (the server's own building and writing caps it), while a probe is
// posted to the window thread every 5 ms. probe_p50_us, probe_p99_us, probe_max_us: how long the
// window thread took to answer one; paints; drain_ms: from the last send until the view showed
// the last update; in_order: 1 when every update was applied, each once and in sequence, and no
// full update was asked for; batches: the wake-ups the window thread took (batched only).
void BM_Flood(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const bool batched = state.range(1) != 0;
    ViewSession& session = *theSession;
    TimedView& view = session.View();
    ScriptedServer& server = session.Server();
    for (auto _ : state) {
        FloodWindow window(session.Session());
        if (!window.CreateMessageOnly("flood")) {
            state.SkipWithError("the flood window was not made");
            return;
        }
        FloodPoster poster(window, batched);
        session.RouteTo(&poster);
        view.paints.clear();
        view.applied.clear();
        const int32_t first = view.GetUpdateSequence() + 1;
        const int updates = rate;
        std::atomic<bool> sending{true};
        std::atomic<int> probes{0};
        std::thread prober([&] {
            while (sending && probes < FloodWindow::kMaxProbes) {
                const int k = probes++;
                window.probesSent[static_cast<size_t>(k)] = Clock::now();
                platform::PostMessage(window.GetSafeHwnd(), FloodWindow::kProbe, 0, k);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        Clock::time_point lastSent{};
        bool failed = false;
        {
            LiveRun run;
            Sender sender(run, rate, updates, [&](int k) {
                const int field = k % FixtureScreens::kWideFieldCount;
                server.SetFieldValue(session.Image(), FixtureScreens::kWideFirstField + field, NextValue(field));
                const bool sent = server.SendIncrementalUpdate(session.Image());
                lastSent = Clock::now();
                return sent;
            });
            const Clock::time_point limit = Clock::now() + std::chrono::seconds(300);
            while ((view.paints.empty() || view.paints.back().sequence < first + updates - 1) && Clock::now() < limit)
                platform::GuiApplication::WaitAndProcessMessages(std::chrono::milliseconds(100));
            failed = sender.failed;
        }
        const Clock::time_point shown = view.paints.empty() ? Clock::now() : view.paints.back().at;
        sending = false;
        prober.join();
        // The probes still on their way.
        const Clock::time_point limit = Clock::now() + std::chrono::seconds(60);
        while (static_cast<int>(window.probeLatencies.size()) < probes && Clock::now() < limit)
            platform::GuiApplication::WaitAndProcessMessages(std::chrono::milliseconds(100));
        session.RouteTo(nullptr);
        bool inOrder = !view.IsFullUpdateRequested() && static_cast<int>(view.applied.size()) == updates;
        for (size_t k = 0; inOrder && k < view.applied.size(); ++k)
            inOrder = view.applied[k].sequence == first + static_cast<int32_t>(k);
        if (failed || view.paints.empty() || view.paints.back().sequence < first + updates - 1) {
            state.SkipWithError("the flood was not all shown");
            return;
        }
        std::vector<double> latencies = window.probeLatencies;
        std::sort(latencies.begin(), latencies.end());
        const auto at = [&](double share) {
            return latencies.empty() ? 0.0
                                     : latencies[std::min(latencies.size() - 1, static_cast<size_t>(share * latencies.size()))];
        };
        state.counters["probe_p50_us"] = at(0.5);
        state.counters["probe_p99_us"] = at(0.99);
        state.counters["probe_max_us"] = latencies.empty() ? 0.0 : latencies.back();
        state.counters["probes"] = static_cast<double>(latencies.size());
        state.counters["paints"] = static_cast<double>(view.paints.size());
        state.counters["drain_ms"] = std::chrono::duration<double, std::milli>(shown - lastSent).count();
        state.counters["in_order"] = inOrder ? 1 : 0;
        state.counters["batches"] = static_cast<double>(poster.GetBatchCount());
        view.paints.clear();
        view.applied.clear();
    }
}
BENCHMARK(BM_Flood)
    ->ArgNames({"per_s", "batched"})
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Args({60000, 1})
    ->Args({60000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Last: its session's end takes the image services down.
BENCHMARK(BM_LiveGrid)
    ->ArgNames({"per_s"})
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::GuiApplication::Initialise(argc, argv);
    FieldPeerRegistration::RegisterPropertyPeers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int result = 0;
    {
        ViewSession session;
        if (!session.Ok()) {
            std::fprintf(stderr, "the view did not open against the scripted server\n");
            result = 1;
        } else {
            // The same size as the view shows, so that the same cells are in sight.
            PlainCells cells;
            const platform::RECT client = session.View().GetClientRect();
            cells.resize(client.Width(), client.Height());
            cells.show();
            if (!ShowAllWindows(session)) {
                std::fprintf(stderr, "the windows were not shown within 10 s\n");
                result = 1;
            } else if (!WarmUp(session, cells)) {
                std::fprintf(stderr, "the warm-up's updates were not all shown\n");
                result = 1;
            } else {
                theSession = &session;
                thePlainCells = &cells;
                benchmark::RunSpecifiedBenchmarks();
                thePlainCells = nullptr;
                theSession = nullptr;
            }
        }
    }
    benchmark::Shutdown();
    return result;
}
