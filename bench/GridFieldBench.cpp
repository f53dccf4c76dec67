// Incremental server updates of a 200 x 20 grid field: cell records read by the grid's network
// peer, applied through the field's typed setters and repainted, next to the same cell texts put
// into the grid control directly and repainted. Items are cell updates.
#include "controls/GridField.h"
#include "controls/GridFieldRegistration.h"
#include "controls/GridKQCtrl.h"
#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"
#include "platform/gui/DC.h"
#include "fields/FieldType.h"
#include "peers/FieldIOPeerList.h"
#include "peers/NetworkIOPeerCreator.h"
#include "platform/gui/GridView.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/Window.h"
#include "util/BufferStream.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace TheTovrik;

// Times the same cell updates along two paths: as record streams loaded by the peers of a
// GridField, and as texts put straight into a KQGridCtrl. MakeFrames draws the updates from a
// fixed seed, so both benchmarks get identical ones, and MakeStreams turns them into bytes by
// making the changes on a field of its own and storing them through its peers. Streams, windows
// and first painting are finished before the timed loops, which apply one frame and then drain the
// message queue to repaint.
constexpr int kRows = 200;
constexpr int kCols = 20;
// 16 from the integer division plus one, so 17 updates in each frame.
constexpr int kUpdatesPerFrame = 1000 / 60 + 1;
// The loops go round these frames again and again: iteration 64, counting from 0, replays frame 0.
// That is 64 * 17 = 1,088 distinct updates.
constexpr int kFrames = 64;
constexpr int kGridId = 5;
constexpr int kWidth = 1200;
constexpr int kHeight = 800;

struct Update {
    int col;
    long row;
    std::string text;
};

std::vector<std::vector<Update>> MakeFrames() {
    std::mt19937 random(11);
    std::vector<std::vector<Update>> frames(kFrames);
    for (auto& frame : frames)
        for (int i = 0; i < kUpdatesPerFrame; ++i)
            frame.push_back({static_cast<int>(random() % kCols), static_cast<long>(random() % kRows),
                             std::to_string(100 + random() % 900) + "." + std::to_string(10 + random() % 90)});
    return frames;
}

// The image record streams a server writes for the frames, one per frame.
std::vector<std::vector<uint8_t>> MakeStreams(const std::vector<std::vector<Update>>& frames) {
    FieldList list(1);
    // Needs the grid type to be registered already, which is why the benchmark calls
    // RegisterGridField first.
    auto* grid = static_cast<GridField*>(BaseField::Create(FT_GRIDCONTROL, kGridId, &list));
    grid->SetNumberCols(kCols);
    grid->SetNumberRows(kRows);
    auto peers = NetworkIOPeerCreator().CreatePeerList(&list);
    // Sizing the grid is setup, so its change marks are cleared before the first frame is stored.
    grid->GetChangeFlags().Clear();
    grid->Grid().ClearEditedCells();
    std::vector<std::vector<uint8_t>> streams;
    for (const auto& frame : frames) {
        for (const Update& update : frame)
            grid->SetCellText(update.col, update.row, update.text);
        // A new stream for each frame, whose bytes are copied out below because the buffer goes
        // away with it.
        BufferStream out(0, true);
        peers->StoreAll(&out, nullptr);
        streams.emplace_back(out.GetBuffer(), out.GetBuffer() + out.GetSize());
    }
    return streams;
}

// The view the grid field's window is placed in.
class BenchView : public FieldListContainer {
public:
    // The window is borrowed, so it must outlive the view. It is the one real thing the view hands
    // out: the rest does nothing or returns an empty result.
    explicit BenchView(platform::Window* window) : window_(window) {}
    platform::Window* GetContainerWnd() override { return window_; }
    std::unique_ptr<platform::DC> CreateClientDC() override { return nullptr; }
    void ReleaseClientDC(std::unique_ptr<platform::DC>) override {}
    void InvalidateArea(const platform::RECT*) override {}
    void CaptureMouse() override {}
    bool HasMouseCapture() override { return false; }
    void ReleaseMouse() override {}
    platform::POINT GetScreenOrigin() override { return {}; }
    void OnFieldEvent(BaseField*) override {}

private:
    platform::Window* window_;
};

void BM_GridFieldIncrementalUpdates(benchmark::State& state) {
    RegisterGridField();
    const auto streams = MakeStreams(MakeFrames());
    // Window, view and list are declared in this order so that they are destroyed in reverse, each
    // before what it points to.
    platform::Window parent;
    parent.Create(nullptr, platform::RECT{0, 0, kWidth, kHeight}, "grid field bench");
    BenchView view(&parent);
    FieldList list(1);
    list.SetContainer(&view);
    auto* grid = static_cast<GridField*>(BaseField::Create(FT_GRIDCONTROL, kGridId, &list));
    grid->SetNumberCols(kCols);
    grid->SetNumberRows(kRows);
    grid->SetRect(0, 0, kWidth, kHeight);
    // The container and the rectangle are set before this call. On failure the benchmark is
    // reported as skipped with an error, since there would be nothing to repaint.
    if (!grid->CreateControl(false)) {
        state.SkipWithError("no grid window");
        return;
    }
    auto peers = NetworkIOPeerCreator().CreatePeerList(&list);
    // Handles what creating the window queued, so the first iteration does not pay for it.
    platform::GuiApplication::ProcessPendingMessages();
    size_t next = 0;
    for (auto _ : state) {
        const auto& bytes = streams[next++ % streams.size()];
        // Built anew each time, so reading starts at the first byte even when a stream is
        // replayed. The cast is there because the constructor takes a pointer to non-const bytes.
        BufferStream in(const_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), true, false);
        peers->LoadAll(&in, nullptr);
        platform::GuiApplication::ProcessPendingMessages();
    }
    state.SetItemsProcessed(state.iterations() * kUpdatesPerFrame);
}
BENCHMARK(BM_GridFieldIncrementalUpdates)->Unit(benchmark::kMicrosecond);

void BM_GridKitDirectUpdates(benchmark::State& state) {
    const auto frames = MakeFrames();
    platform::Window parent;
    parent.Create(nullptr, platform::RECT{0, 0, kWidth, kHeight}, "grid kit bench");
    KQGridCtrl grid;
    grid.CreateGridWindow(platform::RECT{0, 0, kWidth, kHeight}, &parent, kRows, kCols, kGridId);
    platform::GuiApplication::ProcessPendingMessages();
    size_t next = 0;
    for (auto _ : state) {
        // The same 17 updates as the stream with this index, but with no records to read and no
        // field in between, so the difference in time is the cost of those layers.
        for (const Update& update : frames[next++ % frames.size()])
            grid.SetCellTextAt(update.col, update.row, update.text.c_str());
        platform::GuiApplication::ProcessPendingMessages();
    }
    state.SetItemsProcessed(state.iterations() * kUpdatesPerFrame);
}
BENCHMARK(BM_GridKitDirectUpdates)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Comes before Initialise because Qt picks its platform when the application is created. A
    // value already in the environment wins.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::GuiApplication::Initialise(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
