/*
 * Loads charts from a property store, saves them into a new one and compares ids, property order
 * and bytes. Element 0 is the chart, series are saved from 10, plots from 100, and everything else
 * from 1000 in the order in which saving reaches it, so ids in the source and in the saved store
 * can differ. References between elements are such ids, and loading turns equal ids into one
 * shared body. The fixture installs a colour table without duplicates, which lets a saved colour
 * be traced to a single index.
 */
#include "../util/RecordingLogSink.h"
#include "ChartDrawSupport.h"
#include "ChartTestSupport.h"
#include "chart/Axis.h"
#include "chart/AxisImp.h"
#include "chart/Chart.h"
#include "chart/ChartColorTable.h"
#include "chart/ChartEditor.h"
#include "chart/ChartImp.h"
#include "chart/LinePlotImp.h"
#include "chart/Plot.h"
#include "chart/TextStyleImp.h"
#include "chart/TickAxisImp.h"

#include <gtest/gtest.h>

#include <memory>

namespace TheTovrik {
namespace {

using namespace ChartTest;
using Ids = std::vector<int32_t>;

// Every entry a colour of its own; the graph entries as the light scheme has them.
class DistinctColorTable : public ChartColorTable {
public:
    COLORREF GetColor(int32_t index) const override {
        static constexpr COLORREF graph[] = {0x0000FF, 0x00FFFF, 0x00FF00, 0xFF0000, 0xFFFF00,
                                             0xFF00FF, 0x8080FF, 0xFF8080, 0x80FF80, 0x505050,
                                             0xFFFFFF, 0x000000, 0xFF0001, 0x0000FE};
        // Index 115 gives graph[3], 0xFF0000, while index 40 gives 0x100028. No graph entry equals
        // one of the computed colours, so looking up a colour has one answer.
        if (index >= 112 && index <= 125)
            return graph[index - 112];
        return 0x100000 + static_cast<COLORREF>(index);
    }
    // Both ends of the range are included; -1 means that the colour is not in it.
    int32_t FindColor(COLORREF color, int32_t first, int32_t last) const override {
        for (int32_t i = first; i <= last; ++i) {
            if (GetColor(i) == color)
                return i;
        }
        return -1;
    }
};

class ChartPersistence : public ::testing::Test {
protected:
    // The installed table is a member of the fixture, so the destructor has to uninstall it; the
    // chart code would otherwise keep a pointer to a destroyed object.
    ChartPersistence() { ChartColorTable::Install(&table_); }
    ~ChartPersistence() override { ChartColorTable::Install(nullptr); }

    // Two series, one line plot over a bottom tick axis and a right axis with a fixed minimum, a
    // background and a legend.
    static std::unique_ptr<KQInterface> TwoSeriesOneLine() {
        auto store = std::make_unique<KQInterface>(1, 0);
        // The background is 1000 and the legend 1001 here, ahead of the axes. Saving reaches the
        // axes first, so these ids change on the first save.
        PutInts(*store, 0, {{26, 5}, {27, 6}, {23, 300}, {24, 200}, {21, 2}, {22, 3}, {5, 1000}, {6, 1001}});
        store->SetString(0, 8000, "Prices");
        PutValues(*store, 10, {45000.0, 45001.0});
        store->SetString(10, 8000, "Dates");
        PutValues(*store, 11, {1.5, 2.5});
        store->SetString(11, 8000, "Close");
        PutInts(*store, 100,
                {{0, 1000},
                 {16, 10},
                 {17, 11},
                 {13, 1002},
                 {14, 1003},
                 {28, 5},
                 {29, 7},
                 {10, 115},
                 {11, 0},
                 {12, 2}});
        store->SetString(100, 8000, "Close line");
        PutInts(*store, 1000, {{0, 2}, {28, 123}, {29, 1}, {10, 122}, {12, 1}});
        PutInts(*store, 1001, {{0, 4}, {9, 1}, {25, 1}, {32, 1}});
        PutInts(*store, 1002, {{0, 6}, {30, 10}, {9, 1}});
        store->SetString(1002, 8000, "Dates axis");
        PutInts(*store, 1003, {{0, 1}, {30, 11}, {9, 4}, {7, 1004}});
        store->SetDouble(1003, 2000, 1.0);
        PutInts(*store, 1004, {{0, 5}, {2, 14}, {3, 58}, {10, 122}});
        store->SetString(1004, 8001, "Arial");
        return store;
    }

    static Chart Load(KQInterface& store) { return ChartEditor().LoadChart(&store); }
    static std::unique_ptr<KQInterface> Save(const Chart& chart) { return ChartEditor().SaveChart(chart); }

    DistinctColorTable table_;
};

TEST_F(ChartPersistence, SavesElementsPropertiesAndOrder) {
    auto source = TwoSeriesOneLine();
    Chart chart = Load(*source);
    auto saved = Save(chart);
    const KQInterface& s = *saved;

    EXPECT_EQ(ElementIds(s), (Ids{0, 10, 11, 100, 1000, 1001, 1002, 1003, 1004}));
    EXPECT_EQ(WrittenOrder(s, 0), (Ids{8000, 26, 27, 23, 24, 21, 22, 5, 6}));
    EXPECT_EQ(StringOf(s, 0, 8000), "Prices");
    EXPECT_EQ(IntOf(s, 0, 23), 300);
    EXPECT_EQ(IntOf(s, 0, 22), 3);
    // New ids follow the order of saving: the plot's axes get 1000 and 1001, the right axis' text
    // style 1002, then the background 1003 and the legend 1004.
    EXPECT_EQ(IntOf(s, 0, 5), 1003);
    EXPECT_EQ(IntOf(s, 0, 6), 1004);

    EXPECT_EQ(WrittenOrder(s, 10), (Ids{8000, 10000}));
    const void* data = nullptr;
    int32_t length = 0;
    ASSERT_TRUE(s.GetBinary(11, 10000, &data, &length));
    ASSERT_EQ(length, 16);
    // Two doubles of eight bytes, lowest byte first: the 1.5 and 2.5 of series 11.
    const uint8_t expected[16] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0x04, 0x40};
    EXPECT_EQ(0, std::memcmp(data, expected, 16));

    EXPECT_EQ(WrittenOrder(s, 100),
              (Ids{0, 8000, 4, 36, 10, 12, 11, 26, 27, 23, 24, 25, 16, 28, 29, 17, 13, 14}));
    EXPECT_EQ(IntOf(s, 100, 0), 1000);
    EXPECT_EQ(IntOf(s, 100, 16), 10);
    EXPECT_EQ(IntOf(s, 100, 17), 11);
    EXPECT_EQ(IntOf(s, 100, 13), 1000);
    EXPECT_EQ(IntOf(s, 100, 14), 1001);
    EXPECT_EQ(IntOf(s, 100, 10), 115);
    EXPECT_EQ(IntOf(s, 100, 12), 2);
    EXPECT_EQ(IntOf(s, 100, 28), 5);
    // The source holds 7 for this property; it comes back as 1.
    EXPECT_EQ(IntOf(s, 100, 29), 1);

    // The tick axis: its name written last, since an empty name was removed before.
    EXPECT_EQ(WrittenOrder(s, 1000), (Ids{0,  8000, 30, 32,   26,   27, 23, 24, 21, 22, 29,
                                          20, 19,   4,  2002, 2003, 9,  31, 25, 10, 12, 11}));
    EXPECT_EQ(IntOf(s, 1000, 0), 6);
    // The source calls this axis "Dates axis", but a tick axis does not keep its stored name.
    EXPECT_EQ(StringOf(s, 1000, 8000), "Tick Axis");
    EXPECT_EQ(IntOf(s, 1000, 30), 10);
    EXPECT_EQ(IntOf(s, 1000, 31), 0);
    EXPECT_EQ(IntOf(s, 1000, 10), 122);

    // Optional entries are written only where they apply: 2000 for the fixed minimum and 7 for the
    // text style, both absent from the tick axis above. Property 8000 is missing because this axis
    // has no name.
    EXPECT_EQ(WrittenOrder(s, 1001), (Ids{0, 30,   32,   26,   27, 23, 24, 21, 22, 29, 20, 19,
                                          4, 2002, 2003, 2000, 7,  9,  31, 25, 10, 12, 11}));
    EXPECT_EQ(IntOf(s, 1001, 30), 11);
    EXPECT_EQ(IntOf(s, 1001, 7), 1002);
    EXPECT_EQ(IntOf(s, 1001, 9), 4);
    EXPECT_EQ(IntOf(s, 1001, 31), -1);

    EXPECT_EQ(WrittenOrder(s, 1002), (Ids{0, 8001, 2, 3, 10}));
    EXPECT_EQ(IntOf(s, 1002, 3), 58);
    EXPECT_EQ(WrittenOrder(s, 1003), (Ids{0, 12, 10, 28, 29}));
    EXPECT_EQ(WrittenOrder(s, 1004), (Ids{0, 32, 26, 27, 23, 24, 21, 22, 9, 25}));
    EXPECT_EQ(IntOf(s, 1004, 9), 1);
}

TEST_F(ChartPersistence, RoundTripGivesTheSameChart) {
    auto source = TwoSeriesOneLine();
    auto first = Save(Load(*source));
    Chart reloaded = Load(*first);
    auto second = Save(reloaded);
    // The first save renumbers ids and renames the tick axis, so it cannot match the source. From
    // then on, loading and saving must change nothing.
    EXPECT_EQ(Bytes(*first), Bytes(*second));

    EXPECT_EQ(reloaded.GetSeriesCount(), 2);
    double value = 0;
    EXPECT_TRUE(reloaded.GetValue(1, 1, &value));
    EXPECT_EQ(value, 2.5);
    // Values that come from the store count as changed, just like values set later.
    EXPECT_TRUE(reloaded.IsValueChanged(1, 1));
}

TEST_F(ChartPersistence, FixedMinimumWithAutomaticMaximumReloadsSo) {
    auto source = TwoSeriesOneLine();
    Chart chart = Load(*Save(Load(*source)));
    const AxisImp& right = chart.GetRightAxis(false).Imp();
    EXPECT_EQ(right.fixedMinimumSet, 1);
    EXPECT_EQ(right.fixedMinimum, 1.0);
    EXPECT_EQ(right.fixedMaximumSet, 0);
    auto saved = Save(chart);
    // An automatic limit is stored by leaving its property out; on reload, the presence of 2000 is
    // what marks the minimum as fixed.
    EXPECT_TRUE(saved->HasProperty(1001, 2000));
    EXPECT_FALSE(saved->HasProperty(1001, 2001));
}

TEST_F(ChartPersistence, LoadedSeriesAreSharedWithPlotsAndAxes) {
    auto source = TwoSeriesOneLine();
    Chart chart = Load(*Save(Load(*source)));
    ASSERT_EQ(chart.Imp().plots.GetSize(), 1);
    const auto& line = static_cast<const LinePlotImp&>(chart.Imp().plots.Items()[0].Imp());
    EXPECT_TRUE(line.ySeries == chart.Imp().series.Items()[1]);
    EXPECT_TRUE(chart.GetRightAxis(false).GetSeries() == line.ySeries);
    // Written through the chart and read back through the plot: this works only while both handles
    // share one body.
    EXPECT_TRUE(chart.SetValue(1, 0, 9.0));
    EXPECT_EQ(line.ySeries.Elements()[0].value, 9.0);
}

TEST_F(ChartPersistence, RightAxisKnowsItsChart) {
    auto source = TwoSeriesOneLine();
    Chart chart = Load(*source);
    EXPECT_TRUE(chart.GetRightAxis(false).GetChart() == chart);
    // Of the two axes, only the right one refers back to its chart.
    EXPECT_TRUE(chart.GetBottomAxis(false).GetChart().IsEmpty());
}

// Saved as -1 they would reload as the default colour and save differently the next time.
TEST_F(ChartPersistence, ColoursOutsideTheGraphEntriesSaveAsTheirTableEntry) {
    auto source = TwoSeriesOneLine();
    source->SetInt(100, 10, 5);
    source->SetInt(1003, 10, 40);
    Chart chart = Load(*source);
    EXPECT_EQ(chart.Imp().plots.Items()[0].GetPen().color, table_.GetColor(5));
    auto saved = Save(chart);
    EXPECT_EQ(IntOf(*saved, 100, 10), 5);
    // Axis 1003 of the source is 1001 in the saved store.
    EXPECT_EQ(IntOf(*saved, 1001, 10), 40);

    Chart reloaded = Load(*saved);
    EXPECT_EQ(reloaded.Imp().plots.Items()[0].GetPen().color, table_.GetColor(5));
    EXPECT_EQ(reloaded.GetRightAxis(false).Imp().pen.color, table_.GetColor(40));
}

TEST_F(ChartPersistence, ColourIndexOutOfRangeKeepsTheDefault) {
    auto source = TwoSeriesOneLine();
    // 193 lies above the accepted range and the -1 below lies under it. Each falls back to its own
    // default: 112 for the pen of the first plot, 123 for the fill.
    source->SetInt(100, 10, 193);
    source->SetInt(100, 28, -1);
    Chart chart = Load(*source);
    EXPECT_EQ(chart.Imp().plots.Items()[0].GetPen().color, table_.GetColor(112));
    EXPECT_EQ(static_cast<const LinePlotImp&>(chart.Imp().plots.Items()[0].Imp()).fillColorIndex, 123);
}

TEST_F(ChartPersistence, NewChartTitleIsNotSavedEvenWithText) {
    Chart chart;
    chart.SetTitleText("Rates");
    auto saved = Save(chart);
    // Besides the chart, only the background, type 2, and the legend, type 4, are written. The
    // title leaves neither its element nor the reference 8 in the chart.
    EXPECT_EQ(ElementIds(*saved), (Ids{0, 1000, 1001}));
    EXPECT_FALSE(saved->HasProperty(0, 8));
    EXPECT_FALSE(saved->HasProperty(0, 8000));
    EXPECT_EQ(IntOf(*saved, 1000, 0), 2);
    EXPECT_EQ(IntOf(*saved, 1001, 0), 4);
}

TEST_F(ChartPersistence, LoadedTitleIsSaved) {
    auto source = TwoSeriesOneLine();
    PutInts(*source, 1005, {{0, 3}, {9, 1}, {25, 1}});
    source->SetString(1005, 8000, "Close prices");
    source->SetInt(0, 8, 1005);
    auto saved = Save(Load(*source));
    // The title's reference 8 comes between the background's 5 and the legend's 6, which also
    // fixes the order in which they get their ids.
    EXPECT_EQ(WrittenOrder(*saved, 0), (Ids{8000, 26, 27, 23, 24, 21, 22, 5, 8, 6}));
    const int32_t title = IntOf(*saved, 0, 8);
    EXPECT_EQ(IntOf(*saved, title, 0), 3);
    EXPECT_EQ(StringOf(*saved, title, 8000), "Close prices");
    EXPECT_EQ(WrittenOrder(*saved, title), (Ids{0, 32, 8000, 26, 27, 23, 24, 21, 22, 9, 25}));
}

TEST_F(ChartPersistence, SeriesValuesTakeWholeDoublesOnly) {
    KQInterface store(1, 0);
    store.AddField(0);
    store.AddField(10);
    const double values[3] = {1.0, 2.0, 3.0};
    // 20 bytes hold two whole doubles, and the last 4 bytes are dropped. The 7 bytes of series 12
    // hold none.
    store.SetBinary(10, 10000, values, 20);
    store.AddField(12);
    store.SetBinary(12, 10000, values, 7);
    Chart chart = Load(store);
    // Field 11 does not exist, but it keeps its place as an empty series so that 12 stays at index
    // 2.
    EXPECT_EQ(chart.GetSeriesCount(), 3);
    EXPECT_EQ(chart.GetValueCount(0), 2);
    EXPECT_EQ(chart.GetValueCount(1), 0);
    EXPECT_EQ(chart.GetValueCount(2), 0);
    EXPECT_TRUE(chart.IsValueChanged(0, 1));
}

TEST_F(ChartPersistence, TickAxisLoadsAsTickAxisAndIsRenamed) {
    auto source = TwoSeriesOneLine();
    ChartEditor editor;
    // LoadAxis takes only an id and reads from the store given to LoadChart, so this call has to
    // come first.
    editor.LoadChart(source.get());
    Axis axis = editor.LoadAxis(1002);
    EXPECT_NE(dynamic_cast<TickAxisImp*>(&axis.Imp()), nullptr);
    EXPECT_EQ(editor.LoadAxis(1003).Imp().labelAlignment, -1);
    // Element 1004 is a text style; an id of the wrong type gives an empty handle.
    EXPECT_TRUE(editor.LoadAxis(1004).IsEmpty());
}

TEST_F(ChartPersistence, TextStyleCodes) {
    ChartFont font;
    TextStyleImp::DecodeStyle(58, &font);
    EXPECT_EQ(font.weight, 700);
    EXPECT_FALSE(font.italic);
    EXPECT_TRUE(font.underline);
    EXPECT_FALSE(font.strikeOut);
    font = ChartFont{};
    font.weight = 450;
    // Weights are stored in coarse steps: 450 becomes 32, and 32 reads back as 400, so the exact
    // weight is lost.
    EXPECT_EQ(TextStyleImp::EncodeStyle(font), 32);
    TextStyleImp::DecodeStyle(32, &font);
    EXPECT_EQ(font.weight, 400);
}

TEST_F(ChartPersistence, PlotDefaultColoursCycleEveryTenPlots) {
    KQInterface store(1, 0);
    store.AddField(0);
    // The id minus 100 is the plot's index, so these three ids make 11 slots with gaps between
    // them. The colour is 112 plus the index modulo 10: 117 for index 5, and 112 again for index
    // 10.
    for (int32_t id : {100, 105, 110})
        PutInts(store, id, {{0, 1000}});
    Chart chart = Load(store);
    const auto& plots = chart.Imp().plots.Items();
    ASSERT_EQ(plots.size(), 11u);
    EXPECT_EQ(plots[0].GetPen().color, table_.GetColor(112));
    EXPECT_EQ(plots[5].GetPen().color, table_.GetColor(117));
    EXPECT_EQ(plots[10].GetPen().color, table_.GetColor(112));
    EXPECT_TRUE(plots[1].IsEmpty());
    // Empty slots keep their places on saving.
    auto saved = Save(chart);
    // Each plot's placeholder axis, then the background and the legend.
    EXPECT_EQ(ElementIds(*saved), (Ids{0, 100, 105, 110, 1000, 1001, 1002, 1003, 1004}));
}

TEST_F(ChartPersistence, UnknownPlotTypeGivesAnEmptyPlot) {
    KQInterface store(1, 0);
    store.AddField(0);
    // An unknown type empties only its own slot; the next plot keeps index 1 and is loaded as
    // usual.
    PutInts(store, 100, {{0, 4711}});
    PutInts(store, 101, {{0, 1000}});
    Chart chart = Load(store);
    ASSERT_EQ(chart.Imp().plots.GetSize(), 2);
    EXPECT_TRUE(chart.Imp().plots.Items()[0].IsEmpty());
    EXPECT_FALSE(chart.Imp().plots.Items()[1].IsEmpty());
}

TEST_F(ChartPersistence, PlaceholderSeriesSavesAsZero) {
    KQInterface store(1, 0);
    store.AddField(0);
    PutInts(store, 100, {{0, 1000}});
    auto saved = Save(Load(store));
    // 0 is the chart's own id and so cannot name a series, which makes it usable for "no series".
    EXPECT_EQ(IntOf(*saved, 100, 16), 0);
    EXPECT_EQ(IntOf(*saved, 100, 17), 0);
    // One placeholder axis serves as both axes.
    EXPECT_EQ(ElementIds(*saved), (Ids{0, 100, 1000, 1001, 1002}));
    EXPECT_EQ(IntOf(*saved, 100, 13), 1000);
    EXPECT_EQ(IntOf(*saved, 100, 14), 1000);
    auto again = Save(Load(*saved));
    EXPECT_EQ(Bytes(*saved), Bytes(*again));
}

TEST_F(ChartPersistence, SeriesOutsideTheChartIsSavedUnderANewId) {
    auto source = TwoSeriesOneLine();
    // Id 5000 lies outside the chart's own series, so only the plot refers to this data.
    PutValues(*source, 5000, {7.0, 8.0, 9.0});
    source->SetInt(100, 17, 5000);
    auto saved = Save(Load(*source));
    // The chart's series take 10 and 11, which leaves 12 for this one. After reloading it is
    // therefore the chart's third series, and the plot shares it.
    EXPECT_EQ(IntOf(*saved, 100, 17), 12);
    Chart reloaded = Load(*saved);
    EXPECT_EQ(reloaded.GetValueCount(2), 3);
    const auto& line = static_cast<const LinePlotImp&>(reloaded.Imp().plots.Items()[0].Imp());
    EXPECT_TRUE(line.ySeries == reloaded.Imp().series.Items()[2]);
}

TEST_F(ChartPersistence, SeriesPastTheStoredLimitAreNotSaved) {
    testing::RecordingLogSink log;
    Chart chart;
    EXPECT_TRUE(chart.InsertValues(95, 0, 1.0, 1));
    auto saved = Save(chart);
    EXPECT_TRUE(saved->HasField(99));
    EXPECT_FALSE(saved->HasField(100));
    // Ids 10 to 99 give room for 90 series, since 100 is already the first plot. The other three
    // elements are the chart, its background and its legend.
    EXPECT_EQ(ElementIds(*saved).size(), 90u + 3u);
    // The message comes once per save, not once for each series left out.
    EXPECT_EQ(log.Count("no element id left"), 1u);
    EXPECT_EQ(Load(*saved).GetSeriesCount(), 90);
}

TEST_F(ChartPersistence, EditorReturnsOneBodyPerId) {
    auto source = TwoSeriesOneLine();
    ChartEditor editor;
    Chart chart = editor.LoadChart(source.get());
    // Asking again for a loaded id returns the same body; the sharing between plots, axes and the
    // chart rests on this.
    EXPECT_TRUE(editor.LoadChartData(10) == chart.Imp().series.Items()[0]);
}

TEST_F(ChartPersistence, NullSourceGivesAnEmptyChart) {
    Chart chart = ChartEditor().LoadChart(nullptr);
    EXPECT_EQ(chart.GetSeriesCount(), 0);
}

// The colour manager's own table, whether or not some chart was drawn before.
TEST_F(ChartPersistence, SaveLoadSaveIsStableWhateverRanBefore) {
    // Takes out the fixture's table for this test; the fixture's destructor then installs nullptr
    // once more.
    ChartColorTable::Install(nullptr);
    auto source = TwoSeriesOneLine();
    source->SetInt(100, 10, 100);
    const auto before = ChartEditor().SaveChart(ChartEditor().LoadChart(source.get()));
    {
        // Drawing between two saves may bring the colour table up to date, and the index saved for
        // the same source must not depend on that.
        Chart drawn = ChartEditor().LoadChart(source.get());
        Canvas canvas(300, 200);
        drawn.SetRect(ChartRect{0, 0, 300, 200}, 1);
        drawn.Draw(canvas.dc.get());
        drawn.Reset();
    }
    const auto after = ChartEditor().SaveChart(ChartEditor().LoadChart(source.get()));
    const auto again = ChartEditor().SaveChart(ChartEditor().LoadChart(after.get()));
    EXPECT_EQ(IntOf(*before, 100, 10), IntOf(*after, 100, 10));
    EXPECT_EQ(IntOf(*after, 100, 10), IntOf(*again, 100, 10));
    // Three equal results could still all be -1, the answer for a colour that was not found, so
    // this is ruled out separately.
    EXPECT_NE(IntOf(*after, 100, 10), -1);
}

} // namespace
} // namespace TheTovrik
