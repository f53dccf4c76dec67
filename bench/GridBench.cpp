// Sorting 10,000 and 100,000 grid rows by a numeric key, and a 200 x 20 grid taking 1,000 cell
// updates a second: the time of one frame (1/60 s of updates, then the repaint of what changed,
// or of the whole window), next to a plain table view of the toolkit over a model of the same
// texts as the floor.
#include "controls/GridCell.h"
#include "controls/GridKQCtrl.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/GridView.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/Window.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTableView>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using TheTovrik::CUGCell;
using TheTovrik::KQGridCtrl;
using TheTovrik::SortInfo;
namespace platform = TheTovrik::platform;

// Times sorting by a numeric column, and one frame of cell updates with its repaint, on the grid
// control and on a QTableView over PlainModel. Both frame benchmarks fill their cells and drain
// the message queue first, so creating and first painting the window is not timed. Each iteration
// then writes 17 random cells and either lets the queue paint what changed (argument 0) or draws
// the whole window into a picture (argument 1).
constexpr int kRows = 200;
constexpr int kCols = 20;
// Integer division gives 16, plus one is 17: rounded up, so 60 frames carry 1,020 updates.
constexpr int kUpdatesPerFrame = 1000 / 60 + 1;
constexpr int kWidth = 1200;
constexpr int kHeight = 800;

// Column 1 gets random prices from 0.00 to 999.99 as numbers with their text, column 0 the row's
// original number. With 100,000 rows some prices are bound to repeat or nearly so.
void FillForSort(KQGridCtrl& grid, long rows) {
    std::mt19937 random(7);
    grid.SetNumberCols(2);
    grid.SetNumberRows(rows);
    for (long row = 0; row < rows; ++row) {
        CUGCell price;
        const double value = static_cast<double>(random() % 100000) / 100;
        price.SetDoubleValue(value, std::to_string(value));
        price.SetValueType(11);
        grid.SetCell(1, row, &price);
        grid.SetCellTextAt(0, row, std::to_string(row).c_str());
    }
}

void BM_GridSort(benchmark::State& state) {
    KQGridCtrl grid;
    FillForSort(grid, state.range(0));
    const int cols[] = {1};
    // Flipped after each sort, so no iteration asks for the order the one before it has just made.
    int direction = SortInfo::kAscending;
    for (auto _ : state) {
        grid.SortByColumns(cols, 1, &direction);
        direction = direction == SortInfo::kAscending ? SortInfo::kDescending : SortInfo::kAscending;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridSort)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Always six characters, as neither part can start with a zero: draws of 250 and 5 give "350.15".
std::string PriceText(std::mt19937& random) {
    return std::to_string(100 + random() % 900) + "." + std::to_string(10 + random() % 90);
}

void BM_GridFrame(benchmark::State& state) {
    platform::Window parent;
    parent.Create(nullptr, platform::RECT{0, 0, kWidth, kHeight}, "grid bench");
    // Declared after the parent window, so it is destroyed before it.
    KQGridCtrl grid;
    grid.CreateGridWindow(platform::RECT{0, 0, kWidth, kHeight}, &parent, kRows, kCols, 1);
    std::mt19937 random(11);
    for (long row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
            grid.SetCellTextAt(col, row, PriceText(random).c_str());
    platform::GuiApplication::ProcessPendingMessages();
    // Made once outside the loop, so its allocation is not part of a frame.
    const auto picture = platform::Bitmap::CreateCompatible(kWidth, kHeight);
    for (auto _ : state) {
        for (int i = 0; i < kUpdatesPerFrame; ++i)
            grid.SetCellTextAt(static_cast<int>(random() % kCols), static_cast<long>(random() % kRows),
                               PriceText(random).c_str());
        if (state.range(0))
            grid.GetGridWindow()->PrintWindow(*picture);
        else
            platform::GuiApplication::ProcessPendingMessages();
    }
    state.SetItemsProcessed(state.iterations() * kUpdatesPerFrame);
}
BENCHMARK(BM_GridFrame)->ArgName("whole")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same texts in a plain model.
class PlainModel final : public QAbstractTableModel {
public:
    // Cells lie row by row: row 3, column 5 is at 3 * 20 + 5 = 65, and the last cell, row 199,
    // column 19, at 3,999.
    PlainModel() : texts_(kRows * kCols) {}
    int rowCount(const QModelIndex&) const override { return kRows; }
    int columnCount(const QModelIndex&) const override { return kCols; }
    QVariant data(const QModelIndex& index, int role) const override {
        // Other roles, such as font, colour and alignment, get an empty value, which leaves the
        // view on its defaults.
        if (role != Qt::DisplayRole)
            return {};
        return texts_[static_cast<size_t>(index.row() * kCols + index.column())];
    }
    void Set(int row, int col, const std::string& text) {
        texts_[static_cast<size_t>(row * kCols + col)] = QString::fromStdString(text);
        // Without this signal the view would not know the cell changed and would not repaint it.
        emit dataChanged(index(row, col), index(row, col), {Qt::DisplayRole});
    }

private:
    std::vector<QString> texts_;
};

void BM_PlainTableFrame(benchmark::State& state) {
    PlainModel model;
    QTableView view;
    view.setModel(&model);
    view.resize(kWidth, kHeight);
    // At 20 pixels a row at most 40 of the 200 rows fit in the window, and at 75 a column at most
    // 16 of the 20 columns, so many updates fall on cells out of sight.
    view.verticalHeader()->setDefaultSectionSize(20);
    view.horizontalHeader()->setDefaultSectionSize(75);
    view.show();
    std::mt19937 random(11);
    // Same seed and same row by row order as in BM_GridFrame, so both views start from the same
    // texts.
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
            model.Set(row, col, PriceText(random));
    platform::GuiApplication::ProcessPendingMessages();
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        for (int i = 0; i < kUpdatesPerFrame; ++i)
            model.Set(static_cast<int>(random() % kRows), static_cast<int>(random() % kCols), PriceText(random));
        if (state.range(0)) {
            // Lives in this block so that painting on the picture ends before the next iteration
            // opens a new painter on it.
            QPainter painter(&picture);
            view.render(&painter);
        } else {
            platform::GuiApplication::ProcessPendingMessages();
        }
    }
    state.SetItemsProcessed(state.iterations() * kUpdatesPerFrame);
}
BENCHMARK(BM_PlainTableFrame)->ArgName("whole")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Has to be set before the application is created, which is when Qt reads it. The 0 keeps a
    // platform already named in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::GuiApplication::Initialise(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so anything left over stops the run with an
    // error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
