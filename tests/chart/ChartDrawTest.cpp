/*
 * Draws whole charts built with StoredChart and checks them from three sides: the pixels against a
 * stored picture, the layout against a second layout, and extreme settings for exceptions.
 * Elements refer to one another by id, so the numbers passed to Series, Axis and Plot have to
 * agree within a test.
 */
#include "../common/ReferencePicture.h"
#include "ChartDrawSupport.h"
#include "chart/Axis.h"
#include "chart/AxisImp.h"
#include "chart/ChartImp.h"
#include "chart/OffscreenDC.h"
#include "chart/Plot.h"
#include "chart/PlotImp.h"

#include <gtest/gtest.h>

#include <limits>

namespace TheTovrik {
namespace {

using namespace ChartTest;

// A price chart: a filled line, bars with open ticks, a grid, a data cursor, title and legend.
Chart ReferenceChart() {
    StoredChart s(ChartRect{0, 0, 360, 240});
    s.Series(10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    s.Series(11, {3, 5, 4, -2, -4, 1, 6, 8, 7, 9, 6, 10});
    // Series 12 to 15 feed the bars of plot 102. At each point 12 is the highest and 13 lies three
    // below it, with 14 and 15 in between; the first bar spans 5 to 8 with 6 and 7 inside.
    s.Series(12, {8, 9, 7, 6, 9, 11, 12, 13, 12, 14, 15, 14});
    s.Series(13, {5, 6, 4, 3, 5, 8, 9, 10, 9, 11, 12, 11});
    s.Series(14, {6, 8, 6, 4, 7, 10, 10, 12, 10, 12, 13, 12});
    s.Series(15, {7, 7, 5, 5, 8, 9, 11, 11, 11, 13, 14, 13});
    // In the plots, 13 and 14 name the axes 1000 and 1001, which are written further down;
    // references are resolved at Load.
    s.Plot(100, 1006, {{13, 1000}, {14, 1001}});
    s.Plot(101, 1000, {{16, 10}, {17, 11}, {13, 1000}, {14, 1001}, {29, 1}, {28, 121}});
    s.store.SetString(101, 8000, "Spread");
    s.Plot(102, 1002, {{16, 10}, {17, 12}, {33, 13}, {34, 15}, {35, 14}, {13, 1000}, {14, 1001}, {29, 1}});
    s.store.SetString(102, 8000, "Price");
    s.Plot(103, 1008, {{13, 1000}, {14, 1001}, {16, 0}, {17, 60}});
    s.Axis(1000, 1, 10);
    s.Axis(1001, 2, 1002, {{32, 1}, {29, 1}});
    s.store.SetString(1001, 8000, "Level");
    // Without values this series gives the axis no range. The doubles -5 and 15 below enclose the
    // plotted values, which run from -4 to 15.
    s.Series(1002, {});
    s.store.SetDouble(1001, 2000, -5);
    s.store.SetDouble(1001, 2001, 15);
    // The chart element points to its title and legend by id, and the two elements follow.
    PutInts(s.store, 0, {{8, 1003}, {6, 1004}});
    PutInts(s.store, 1003, {{0, 3}});
    s.store.SetString(1003, 8000, "Reference chart");
    PutInts(s.store, 1004, {{0, 4}, {9, 2}, {25, 1}});
    return s.Load();
}

TEST(ChartDrawTest, TheReferenceChartMatchesItsPicture) {
    Chart chart = ReferenceChart();
    // The same size as the chart's rectangle, so the picture covers all of it.
    Canvas canvas(360, 240);
    chart.Draw(canvas.dc.get());
    EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(*canvas.bitmap, "chart/reference-chart.png"));
    chart.Reset();
}

// Several plots share the left axis; the first layout after the load once measured it from an
// empty rectangle and left the plot area a label's width right of it.
TEST(ChartDrawTest, TheFirstLayoutAfterALoadIsSettled) {
    Chart chart = ReferenceChart();
    const ChartRect first = chart.Imp().plots.Items()[0].Imp().rect;
    // The plot area has to begin exactly where the left axis ends.
    EXPECT_EQ(first.left, chart.GetAxis(AxisImp::PositionLeft, true).GetRect().right);
    // With nothing changed in between, another layout must give the same rectangle.
    chart.Layout();
    EXPECT_EQ(chart.Imp().plots.Items()[0].Imp().rect, first);
    chart.Reset();
}

TEST(ChartDrawTest, HostileSettingsDrawWithoutFault) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    StoredChart s(ChartRect{0, 0, 200, 150});
    PutInts(s.store, 0, {{23, kMax}, {24, kMax}, {21, kMin}, {5, 1005}, {6, 1006}});
    s.Series(10, {1, 2, 3});
    // Converting a double that int cannot hold, or a NaN, is undefined in C++, so values like
    // these must be bounded before they become pixel positions.
    s.Series(11, {1e300, -1e300, std::numeric_limits<double>::quiet_NaN()});
    s.Series(12, {5e8, 3});
    s.Plot(100, 1000, {{16, 10}, {17, 11}, {13, 1000}, {14, 1001}, {12, kMax}, {29, 1}});
    s.Plot(101, 1009, {{16, 10}, {17, 10}, {13, 1000}, {14, 1001}, {29, kMin}});
    // The distance from kMin to kMax is 4294967295, which does not fit in int32_t.
    s.Plot(102, 1008, {{13, 1000}, {14, 1001}, {16, kMin}, {17, kMax}, {36, 77}});
    s.Plot(103, 1007, {{16, 10}, {17, 10}, {13, 1000}, {14, 1002}, {12, kMax}});
    s.Plot(104, 1002, {{16, 10}, {17, 10}, {33, 10}, {35, 10}, {13, 1000}, {14, 1001}, {12, kMax}});
    s.Plot(105, 1004, {{18, 10}, {13, 1000}, {14, 1001}});
    s.Axis(1000, 1, 10, {{19, kMin}, {20, kMax}, {4, 987654}, {7, 1003}, {29, 1}});
    s.Axis(1001, 2, 11, {{19, kMax}, {20, kMax}, {32, 0}, {26, kMin}, {23, kMax}});
    s.Axis(1002, 4, 12, {{25, 1}});
    s.store.SetDouble(1002, 2002, -1);
    s.store.SetDouble(1001, 2000, -std::numeric_limits<double>::infinity());
    PutInts(s.store, 1003, {{0, 5}, {2, kMax}, {3, kMax}});
    PutInts(s.store, 1005, {{0, 2}, {29, 0x1001}, {12, kMax}});
    // 26 and 23 are the left edge and width in StoredChart; here their sum exceeds int32_t.
    PutInts(s.store, 1006, {{0, 4}, {9, 2}, {32, 0}, {26, kMax}, {23, kMax}, {21, kMin}});
    Chart chart = s.Load();
    Canvas canvas(200, 150);
    EXPECT_NO_THROW(chart.Draw(canvas.dc.get()));
    // The second pass starts from whatever state the first one left behind.
    EXPECT_NO_THROW(chart.Draw(canvas.dc.get()));
    chart.Reset();
}

} // namespace
} // namespace TheTovrik
