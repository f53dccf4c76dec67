/*
 * Checks a chart field: which chart it holds and hears from, how the mouse moves the chart's data
 * cursor, and what gets painted. Chart is a handle to shared state, so a test keeps its own
 * handle, edits through it, and then reads the field's change flags and the container's records of
 * invalidated areas. A chart points back to its field as notifier, and that link has to follow
 * replacement, copying and deletion. Mouse positions come from a reader function that the fixture
 * installs and removes.
 */
#include "fields/ChartField.h"
#include "FieldTestSupport.h"
#include "chart/Chart.h"
#include "chart/ChartEditor.h"
#include "chart/ChartImp.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "interface/KQInterface.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/CursorPos.h"
#include "platform/gui/DC.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace TheTovrik {
namespace {

using platform::POINT;
using platform::RECT;

POINT cursor;

// The reader is a plain function, which cannot carry a fixture pointer, hence the file-level
// cursor. Its value outlives a test, so a test that presses the mouse sets it first.
POINT TestCursor() {
    return cursor;
}

// An empty list still creates the element, just without properties.
void PutInts(KQInterface& store, int32_t element, std::initializer_list<std::pair<int32_t, int32_t>> values) {
    store.AddField(element);
    for (const auto& [property, value] : values)
        store.SetInt(element, property, value);
}

void PutValues(KQInterface& store, int32_t element, const std::vector<double>& values) {
    store.AddField(element);
    store.SetBinary(element, 10000, values.data(), static_cast<int32_t>(values.size() * sizeof(double)));
}

// Two series, a line plot and a data cursor over a bottom and a right axis.
Chart CursorChart() {
    KQInterface store(1, 0);
    PutInts(store, 0, {});
    PutValues(store, 10, {1, 2, 3});
    PutValues(store, 11, {4, 5, 6});
    PutInts(store, 100, {{0, 1000}, {16, 10}, {17, 11}, {13, 1000}, {14, 1001}});
    PutInts(store, 101, {{0, 1008}, {13, 1000}, {14, 1001}, {16, 40}, {17, 50}});
    PutInts(store, 1000, {{0, 1}, {9, 1}, {30, 10}});
    PutInts(store, 1001, {{0, 1}, {9, 4}, {30, 11}});
    // The store is destroyed on return, so the chart has to hold its own data; the copy test later
    // still reads 6 from it.
    return ChartEditor().LoadChart(&store);
}

class ScrolledContainer : public testing::FakeContainer {
public:
    POINT GetDeviceScrollPosition() override { return scroll; }
    POINT scroll;
};

class ChartFieldTest : public ::testing::Test {
protected:
    ChartFieldTest() {
        list.SetContainer(&container);
        platform::SetCursorPosReader(&TestCursor);
        container.screenOrigin = POINT{100, 50};
    }
    ~ChartFieldTest() override {
        // Without this the reader would stay installed for tests that run later in the same
        // process.
        platform::SetCursorPosReader(nullptr);
        list.SetContainer(nullptr);
    }

    ChartField* Make() {
        auto* field = static_cast<ChartField*>(BaseField::Create(FT_CHART, 1, &list));
        field->SetRect(10, 10, 200, 100);
        field->GetChangeFlags().Clear();
        // Cleared last, so that creating and placing the field leaves no trace in what a test
        // counts.
        container.ClearRecords();
        return field;
    }

    ScrolledContainer container;
    FieldList list{1};
};

TEST_F(ChartFieldTest, ANewFieldHoldsAnEmptyChartThatReportsItsDataEdits) {
    ChartField* field = Make();
    EXPECT_EQ(field->GetType(), FT_CHART);
    EXPECT_EQ(field->GetValueType(), BaseField::kValueBinary);
    EXPECT_TRUE(field->IsEnabled());
    Chart chart = field->GetChart();
    ASSERT_FALSE(chart.IsEmpty());
    EXPECT_EQ(chart.GetSeriesCount(), 0);
    EXPECT_TRUE(chart.InsertValues(0, 0, 1.5, 2));
    // The exact mask shows that a data edit raises this one bit and not F_VALUE; no repaint is
    // requested either.
    EXPECT_EQ(field->GetChangeFlags().GetMask(), uint64_t{1} << ChartField::F_CHARTDATA);
    EXPECT_TRUE(container.invalidated.empty());
    EXPECT_EQ(container.invalidatedAll, 0);
    field->GetChangeFlags().Clear();
    EXPECT_TRUE(chart.SetValue(0, 1, 2.5));
    EXPECT_TRUE(field->GetChangeFlags().Test(ChartField::F_CHARTDATA));
    // This field bypasses Make, so its empty flags show that creating the initial chart raises
    // none.
    std::unique_ptr<BaseField> fresh(BaseField::Create(FT_CHART, 2, nullptr));
    EXPECT_TRUE(fresh->GetChangeFlags().IsEmpty());
}

TEST_F(ChartFieldTest, SettingTheSameChartKeepsItButStillFitsAndMarksIt) {
    ChartField* field = Make();
    field->SetTitle("Rates");
    Chart chart = field->GetChart();
    chart.InsertValues(0, 0, 1.0, 3);
    field->GetChangeFlags().Clear();
    container.ClearRecords();
    field->SetChart(chart);
    EXPECT_TRUE(field->GetChart() == chart);
    EXPECT_EQ(chart.GetValueCount(0), 3);
    // SetRect takes width and height while ChartRect holds edges: 10 + 200 = 210 and 10 + 100 =
    // 110.
    EXPECT_EQ(chart.Imp().rect, (ChartRect{10, 10, 210, 110}));
    EXPECT_EQ(chart.Imp().notifier, field);
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    EXPECT_TRUE(field->GetChangeFlags().Test(ChartField::F_CHARTDATA));
    EXPECT_EQ(container.invalidated.size(), 1u);
}

TEST_F(ChartFieldTest, AnotherChartReplacesTheOldOneWhichNoLongerReportsToTheField) {
    ChartField* field = Make();
    // This handle keeps the old chart alive after the field lets it go, so its notifier can still
    // be read.
    Chart old = field->GetChart();
    Chart chart = CursorChart();
    field->SetChart(chart);
    EXPECT_TRUE(field->GetChart() == chart);
    EXPECT_EQ(chart.Imp().notifier, field);
    EXPECT_EQ(old.Imp().notifier, nullptr);
    field->GetChangeFlags().Clear();
    old.InsertValues(0, 0, 1.0, 1);
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
    chart.SetValue(0, 0, 9.0);
    EXPECT_TRUE(field->GetChangeFlags().Test(ChartField::F_CHARTDATA));
    // An empty handle is no chart to show.
    field->SetChart(Chart::FromWeak(ChartWeakRef()));
    EXPECT_TRUE(field->GetChart() == chart);
}

TEST_F(ChartFieldTest, AChartThatOutlivesItsFieldCallsItNoMore) {
    ChartField* field = Make();
    Chart chart = CursorChart();
    field->SetChart(chart);
    // Taken out of the list before the delete, or the list would be left holding a dead pointer.
    ASSERT_TRUE(list.RemoveField(field));
    delete field;
    // The chart holds a bare pointer to the field, so the field must clear it on destruction; a
    // later edit would otherwise call a dead object.
    EXPECT_EQ(chart.Imp().notifier, nullptr);
}

TEST_F(ChartFieldTest, APressPlacesTheDataCursorAtTheMouse) {
    ChartField* field = Make();
    list.SetZoom(2.0);
    field->SetChart(CursorChart());
    field->GetChangeFlags().Clear();
    container.ClearRecords();
    // Taking the container's screen origin (100, 50) off leaves (140, 160), which at zoom 2 is
    // (70, 80) in unzoomed coordinates, inside the field. Without the zoom, 160 would lie below
    // the field's bottom edge at 110.
    cursor = POINT{100 + 140, 50 + 160};
    field->SetHighlighted(true, nullptr);
    EXPECT_TRUE(field->IsHighlighted());
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    EXPECT_FALSE(field->GetChangeFlags().Test(ChartField::F_CHARTDATA));
    EXPECT_EQ(container.invalidated.size(), 1u);
    // Dragging moves it; the same point again moves nothing.
    container.ClearRecords();
    auto dc = container.CreateClientDC();
    cursor = POINT{100 + 150, 50 + 160};
    // The point passed in stays (0, 0) while the cursor moves, so the position is taken from the
    // reader, not from this argument.
    field->OnMouseMove(*dc, POINT{0, 0});
    EXPECT_EQ(container.invalidated.size(), 1u);
    field->OnMouseMove(*dc, POINT{0, 0});
    EXPECT_EQ(container.invalidated.size(), 1u);
    field->SetHighlighted(false, dc.get());
    EXPECT_FALSE(field->IsHighlighted());
    // A new position would invalidate again if the field were still highlighted.
    cursor = POINT{100 + 170, 50 + 160};
    field->OnMouseMove(*dc, POINT{0, 0});
    EXPECT_EQ(container.invalidated.size(), 1u);
    container.ReleaseClientDC(std::move(dc));
}

TEST_F(ChartFieldTest, APressThatNoPlotTakesChangesNothing) {
    ChartField* field = Make();
    // This is (50, 50) in the container, inside the field, but the initial chart has no plot to
    // take the press.
    cursor = POINT{150, 100};
    field->SetHighlighted(true, nullptr);
    EXPECT_TRUE(field->IsHighlighted());
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
    EXPECT_TRUE(container.invalidated.empty());
    EXPECT_EQ(container.invalidatedAll, 0);
}

TEST_F(ChartFieldTest, TheOpaqueAreaLosesTheScrollAtItsRightAndBottom) {
    ChartField* field = Make();
    auto dc = container.CreateClientDC();
    RECT rect;
    ASSERT_TRUE(field->GetOpaqueRect(*dc, rect));
    EXPECT_EQ(rect, (RECT{10, 10, 210, 110}));
    container.scroll = POINT{5, 7};
    ASSERT_TRUE(field->GetOpaqueRect(*dc, rect));
    // Left and top stay; 210 - 5 = 205 and 110 - 7 = 103.
    EXPECT_EQ(rect, (RECT{10, 10, 205, 103}));
    container.ReleaseClientDC(std::move(dc));
}

TEST_F(ChartFieldTest, TheChartPaintsThroughABufferAndTheFrameFollowsTheStyle) {
    ChartField* field = Make();
    field->SetChart(CursorChart());
    // Each call starts from a fresh fill with a marker colour, so a pixel that differs was painted
    // by this call and nothing is left from the one before.
    auto paint = [&] {
        auto dc = container.CreateClientDC();
        dc->FillRect(RECT{0, 0, testing::FakeContainer::kWidth, testing::FakeContainer::kHeight},
                     platform::Brush(0x000001));
        field->Paint(*dc);
        container.ReleaseClientDC(std::move(dc));
    };
    paint();
    int painted = 0;
    for (int y = 10; y < 110; ++y)
        for (int x = 10; x < 210; ++x)
            painted += container.At(x, y) != 0x000001 ? 1 : 0;
    EXPECT_GT(painted, 0);
    EXPECT_EQ(container.At(5, 5), 0x000001u);
    EXPECT_EQ(container.At(215, 50), 0x000001u);
    const platform::COLORREF frame = ColorManager::Instance().GetColor(BaseField::kColorFrame);
    const platform::COLORREF edge = container.At(10, 50);
    field->SetPaintFrame(2);
    paint();
    EXPECT_EQ(container.At(10, 50), frame);
    // The right edge 210 is exclusive, so 209 is the last column.
    EXPECT_EQ(container.At(209, 50), frame);
    field->SetPaintFrame(0);
    paint();
    EXPECT_EQ(container.At(10, 50), edge);
}

TEST_F(ChartFieldTest, ACopyHasItsOwnChartWithTheSameData) {
    ChartField* field = Make();
    Chart chart = CursorChart();
    field->SetChart(chart);
    std::unique_ptr<BaseField> copy = field->Clone();
    auto& copied = static_cast<ChartField&>(*copy);
    Chart other = copied.GetChart();
    // Equality compares identity, not contents: both charts hold the same data here.
    EXPECT_FALSE(other == chart);
    EXPECT_EQ(other.GetSeriesCount(), 2);
    double value = 0;
    EXPECT_TRUE(other.GetValue(1, 2, &value));
    EXPECT_EQ(value, 6.0);
    copied.GetChangeFlags().Clear();
    field->GetChangeFlags().Clear();
    other.SetValue(1, 2, 7.0);
    EXPECT_TRUE(copied.GetChangeFlags().Test(ChartField::F_CHARTDATA));
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
    EXPECT_TRUE(chart.GetValue(1, 2, &value));
    EXPECT_EQ(value, 6.0);
}

TEST_F(ChartFieldTest, AChartFieldNeverBlinksOrOpensAnEditor) {
    ChartField* field = Make();
    field->SetBlinkInterval(1);
    // Switched off by hand; three ticks at interval 1 would give a blinking field the chance to
    // come back on.
    field->SetBlinkOn(false);
    testing::RunTicks(3);
    EXPECT_FALSE(field->IsBlinkOn());
    ASSERT_TRUE(list.ActivateField(field));
    EXPECT_EQ(list.GetActiveWidget(), nullptr);
    EXPECT_TRUE(container.events.empty());
}

} // namespace
} // namespace TheTovrik
