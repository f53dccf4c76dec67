/*
 * Loads a chart whose parts refer back to each other and checks that none of these references
 * keeps a body alive. Watched holds weak references to the parts, so a test can drop its handles
 * and then ask whether everything is gone. A ChartEditor keeps the parts it loaded, though not the
 * chart, until it is destroyed. Tests that want the chart's handle to be the last owner therefore
 * load through a temporary editor, which ends with the statement.
 */
#include "ChartTestSupport.h"
#include "chart/Axis.h"
#include "chart/AxisImp.h"
#include "chart/Chart.h"
#include "chart/ChartEditor.h"
#include "chart/ChartImp.h"
#include "chart/DataCursorPlotImp.h"
#include "chart/Legend.h"
#include "chart/Plot.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using namespace ChartTest;

// A line plot over a bottom and a right axis, a data cursor over the same axes, a legend: every
// back reference of the chart graph.
KQInterface CyclicChart() {
    KQInterface store(1, 0);
    PutInts(store, 0, {{6, 1002}});
    PutValues(store, 10, {1, 2, 3});
    PutValues(store, 11, {4, 5, 6});
    PutInts(store, 100, {{0, 1000}, {16, 10}, {17, 11}, {13, 1000}, {14, 1001}});
    // Properties 16 and 17 are the cursor's point (40, 50) here, while in the line plot above they
    // name the series 10 and 11. Axes 1000 and 1001 are shared by both plots.
    PutInts(store, 101, {{0, 1008}, {13, 1000}, {14, 1001}, {16, 40}, {17, 50}});
    PutInts(store, 1000, {{0, 1}, {9, 1}, {30, 10}});
    PutInts(store, 1001, {{0, 1}, {9, 4}, {30, 11}});
    PutInts(store, 1002, {{0, 4}, {9, 1}});
    return store;
}

// Expects a chart loaded from CyclicChart: the constructor reads plots 0 and 1 and series 1
// without checking the sizes. It has to be built before the chart is reset, since Reset empties
// these slots.
struct Watched {
    explicit Watched(const Chart& chart)
        : chart(chart), plots(chart.Imp().plots), legend(chart.Imp().legend),
          line(chart.Imp().plots.Items()[0]), cursor(chart.Imp().plots.Items()[1]),
          right(chart.GetRightAxis(false)), series(chart.Imp().series.Items()[1]) {}

    bool AllFreed() const {
        for (const ChartWeakRef* ref : {&chart, &plots, &legend, &line, &cursor, &right, &series}) {
            if (ref->Get())
                return false;
        }
        return true;
    }

    ChartWeakRef chart, plots, legend, line, cursor, right, series;
};

TEST(ChartLifetime, LoadedChartHasItsBackReferences) {
    KQInterface store = CyclicChart();
    Chart chart = ChartEditor().LoadChart(&store);
    EXPECT_TRUE(chart.GetRightAxis(false).GetChart() == chart);
    const auto& cursor = static_cast<const DataCursorPlotImp&>(chart.Imp().plots.Items()[1].Imp());
    EXPECT_TRUE(RCArray<Plot>::FromWeak(cursor.plots) == chart.Imp().plots);
    EXPECT_TRUE(chart.Imp().legend.GetPlots() == chart.Imp().plots);
    EXPECT_EQ(cursor.cursor, (ChartPoint{40, 50}));
}

TEST(ChartLifetime, ChartIsFreedWhenItsLastHandleGoes) {
    KQInterface store = CyclicChart();
    std::unique_ptr<Watched> watched;
    {
        Chart chart = ChartEditor().LoadChart(&store);
        watched = std::make_unique<Watched>(chart);
        EXPECT_FALSE(watched->AllFreed());
    }
    EXPECT_TRUE(watched->AllFreed());
}

TEST(ChartLifetime, ChartIsFreedAfterReset) {
    KQInterface store = CyclicChart();
    std::unique_ptr<Watched> watched;
    {
        Chart chart = ChartEditor().LoadChart(&store);
        watched = std::make_unique<Watched>(chart);
        chart.Reset();
        EXPECT_TRUE(chart.IsEmpty());
    }
    EXPECT_TRUE(watched->AllFreed());
}

TEST(ChartLifetime, ResetEmptiesASharedChartThatLivesOn) {
    KQInterface store = CyclicChart();
    Chart chart = ChartEditor().LoadChart(&store);
    Watched watched(chart);
    Chart other(chart);
    chart.Reset();
    ASSERT_FALSE(other.IsEmpty());
    EXPECT_EQ(other.GetRefCount(), 1);
    EXPECT_TRUE(other.Imp().legend.IsEmpty());
    // The array keeps its slot, but the handle in it is empty. This is why the line is freed while
    // `other` still holds the chart body.
    EXPECT_TRUE(other.Imp().plots.Items()[0].IsEmpty());
    EXPECT_EQ(watched.line.Get(), nullptr);
    other = Chart();
    EXPECT_TRUE(watched.AllFreed());
}

TEST(ChartLifetime, EditorKeepsWhatItLoadedUntilItGoes) {
    KQInterface store = CyclicChart();
    std::unique_ptr<Watched> watched;
    {
        ChartEditor editor;
        {
            Chart chart = editor.LoadChart(&store);
            watched = std::make_unique<Watched>(chart);
        }
        // The chart's only handle went with the inner block, while the editor still owns the plots
        // and axes.
        EXPECT_EQ(watched->chart.Get(), nullptr);
        EXPECT_NE(watched->line.Get(), nullptr);
        // The plot array died with its chart: the surviving data cursor holds no stale array.
        const auto* cursor = static_cast<DataCursorPlotImp*>(watched->cursor.Get());
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->plots.Get(), nullptr);
        // The axis outlives its chart too, and its back reference must then give an empty handle
        // instead of a dangling one. The handle made here lasts for this statement only.
        EXPECT_TRUE(Axis(static_cast<AxisImp*>(watched->right.Get()), ShareBody{}).GetChart().IsEmpty());
    }
    EXPECT_TRUE(watched->AllFreed());
}

TEST(ChartLifetime, CursorPointsGoToTheDataCursor) {
    KQInterface store = CyclicChart();
    Chart chart = ChartEditor().LoadChart(&store);
    EXPECT_TRUE(chart.SetCursorPoint({70, 80}));
    // The result tells whether the point changed: (70, 80) is already set, so it is false, and
    // (71, 80) makes it true.
    EXPECT_FALSE(chart.MoveCursorPoint(0, {70, 80}));
    EXPECT_TRUE(chart.MoveCursorPoint(0, {71, 80}));
    const auto& cursor = static_cast<const DataCursorPlotImp&>(chart.Imp().plots.Items()[1].Imp());
    EXPECT_EQ(cursor.cursor, (ChartPoint{71, 80}));
    Chart empty;
    // A chart without plots has no data cursor to take the point.
    EXPECT_FALSE(empty.SetCursorPoint({1, 1}));
}

TEST(ChartLifetime, SavedAndReloadedChartIsFreedToo) {
    KQInterface store = CyclicChart();
    std::unique_ptr<Watched> watched;
    {
        // The first chart and both editors end with this statement, so the bodies watched below
        // are those built from the saved store.
        auto saved = ChartEditor().SaveChart(ChartEditor().LoadChart(&store));
        Chart chart = ChartEditor().LoadChart(saved.get());
        watched = std::make_unique<Watched>(chart);
        EXPECT_TRUE(chart.GetRightAxis(false).GetChart() == chart);
    }
    EXPECT_TRUE(watched->AllFreed());
}

} // namespace
} // namespace TheTovrik
