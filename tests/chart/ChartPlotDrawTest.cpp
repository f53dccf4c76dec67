/*
 * Draws plots straight onto a small grey canvas, without a chart around them, and compares single
 * pixels or counts of pixels with the expected colours. PlotBench supplies two axes with a fixed
 * mapping, and its Make builds a plot body, gives it the axes and series and creates its pen. The
 * tests then adjust the body, draw it, and turn values into pixels with X and Y to know where to
 * look. CursorBench does the same for a data cursor, which also needs axis ticks and a list of
 * plots. One test asks for value texts instead of drawing.
 */
#include "ChartDrawSupport.h"
#include "chart/Axis.h"
#include "chart/AxisImp.h"
#include "chart/BackgroundImp.h"
#include "chart/BarPlotImp.h"
#include "chart/BuySellPlotImp.h"
#include "chart/ChartGdi.h"
#include "chart/CirclePlotImp.h"
#include "chart/ColumnPlotImp.h"
#include "chart/ContourPlotImp.h"
#include "chart/DataCursorPlotImp.h"
#include "chart/LinePlotImp.h"
#include "chart/MAPlotImp.h"
#include "chart/Plot.h"
#include "chart/TextPlotImp.h"
#include "chart/TickPlotImp.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using namespace ChartTest;

// A grey that differs from the pens and fills tested here, so a pixel that still has it was not
// painted.
constexpr COLORREF PlotPaper = 0x808080;

ChartData PlotValues(const std::vector<double>& values) {
    ChartData series;
    for (double v : values)
        series.Elements().emplace_back(v);
    return series;
}

// Plots drawn without a chart: both axes map 0 to 10 onto the 200 pixels of the plot rectangle
// (the y axis as an axis drawing sets it: the minimum at the top, flipped by the plots).
struct PlotBench {
    Canvas canvas{200, 200, PlotPaper};
    Axis x;
    Axis y;

    // The mappings are set by hand because no axis is drawn here that would compute them.
    PlotBench() {
        x.Imp().position = AxisImp::PositionBottom;
        y.Imp().position = AxisImp::PositionLeft;
        x.Imp().horizontalMapping = AxisMapping{0, 10, 0, 200};
        y.Imp().verticalMapping = AxisMapping{0, 10, 0, 200};
    }
    // Ten units on 200 pixels make 20 pixels a unit, so X(0.5) is 10 and X(9) is 180. A test that
    // sets another mapping needs its own conversion.
    static int X(double v) { return static_cast<int>(v * 20); }
    // Larger values lie higher: Y(6) is row 80 and Y(2) is row 160. Y(0) is 200, one row below the
    // canvas, so it serves as an exclusive rectangle edge but not as a pixel to read.
    static int Y(double w) { return 200 - static_cast<int>(w * 20); }

    // Builds a plot of the given kind on the bench's axes. The axes are handed over here, so a
    // test sets them up before the call, while fields of the body can still be changed afterwards,
    // before Draw.
    template <class Kind> Plot Make(const std::vector<double>& xs, const std::vector<double>& ys) {
        auto* body = new Kind(ChartData(), Axis());
        Plot plot(body, ShareBody{});
        body->xAxis = x;
        body->yAxis = y;
        // Kinds without an xSeries member compile as well; for them both value lists are ignored.
        if constexpr (requires { body->xSeries; }) {
            body->xSeries = PlotValues(xs);
            body->ySeries = PlotValues(ys);
        }
        body->rect = ChartRect{0, 0, 200, 200};
        body->CreateDefaultPen();
        return plot;
    }
    void Draw(const Plot& plot) { plot.Draw(canvas.dc.get()); }
    COLORREF At(int px, int py) const { return canvas.At(px, py); }
};

TEST(ChartPlotDrawTest, ALineJoinsItsPointsWithThePen) {
    PlotBench bench;
    Plot plot = bench.Make<LinePlotImp>({1, 5, 9}, {2, 6, 2});
    bench.Draw(plot);
    const COLORREF pen = plot.GetPen().color;
    EXPECT_EQ(bench.At(PlotBench::X(1), PlotBench::Y(2)), pen);
    EXPECT_EQ(bench.At(PlotBench::X(5), PlotBench::Y(6)), pen);
    // The first segment rises from 2 at x 1 to 6 at x 5, so halfway, at x 3, it passes through 4.
    // This pixel shows that the points are joined and not just marked.
    EXPECT_EQ(bench.At(PlotBench::X(3), PlotBench::Y(4)), pen);
    // Not filled: below the line the paper shows.
    EXPECT_EQ(bench.At(PlotBench::X(5), PlotBench::Y(3)), PlotPaper);
}

TEST(ChartPlotDrawTest, AFilledLineFillsDownToTheZeroLine) {
    PlotBench bench;
    Plot plot = bench.Make<LinePlotImp>({1, 5, 9}, {2, 6, 2});
    auto& line = static_cast<LinePlotImp&>(plot.Imp());
    line.fillFlag = 1;
    line.fillColorIndex = 114;
    bench.Draw(plot);
    EXPECT_EQ(bench.At(PlotBench::X(5), PlotBench::Y(3)), GraphGreen);
    // At x 2 the line is at 3, so the value 1 lies between it and the zero line.
    EXPECT_EQ(bench.At(PlotBench::X(2), PlotBench::Y(1)), GraphGreen);
    EXPECT_EQ(bench.At(PlotBench::X(5), PlotBench::Y(7)), PlotPaper);
}

TEST(ChartPlotDrawTest, AFillChangesPolygonWhereTheLineCrossesZero) {
    PlotBench bench;
    // The second number is the span, not the maximum: -5 with a span of 10 ends at 5. Y does not
    // fit this range, hence the lambda below, which puts zero at row 100.
    bench.y.Imp().verticalMapping = AxisMapping{-5, 10, 0, 200};
    Plot plot = bench.Make<LinePlotImp>({1, 3, 5, 7}, {1, 2, -1, -2});
    auto& line = static_cast<LinePlotImp&>(plot.Imp());
    line.fillFlag = 1;
    line.fillColorIndex = 114;
    bench.Draw(plot);
    auto y = [](double w) { return 200 - static_cast<int>((w + 5) * 20); };
    // The first polygon closes on the zero line at the third point; the second starts there and
    // takes in the fourth point.
    EXPECT_EQ(bench.At(PlotBench::X(2), y(0.5)), GraphGreen);
    // From 2 at x 3 to -1 at x 5 the line loses 1.5 a unit, so at x 4.5 it is at -0.25. The value
    // -0.6 lies beyond the line and stays unfilled.
    EXPECT_EQ(bench.At(PlotBench::X(4.5), y(-0.6)), PlotPaper);
    // At x 6 the line is at -1.5. Below zero the fill hangs from the zero line down to the line,
    // so -0.3 is inside and -1.9 is outside.
    EXPECT_EQ(bench.At(PlotBench::X(6), y(-0.3)), GraphGreen);
    EXPECT_EQ(bench.At(PlotBench::X(6), y(-1.9)), PlotPaper);
}

TEST(ChartPlotDrawTest, AMovingAverageStartsAtTheEndOfItsFirstWindow) {
    PlotBench bench;
    Plot plot = bench.Make<MAPlotImp>({9, 9, 9, 9, 9}, {3, 6, 3, 6, 3});
    static_cast<MAPlotImp&>(plot.Imp()).window = 3;
    bench.Draw(plot);
    const COLORREF pen = plot.GetPen().color;
    // Averages 4, 5, 4 at the indexes 2, 3 and 4, whatever the x series holds.
    EXPECT_EQ(bench.At(PlotBench::X(2), PlotBench::Y(4)), pen);
    EXPECT_EQ(bench.At(PlotBench::X(3), PlotBench::Y(5)), pen);
    // The first full window ends at index 2, so nothing may be drawn left of it.
    EXPECT_EQ(bench.canvas.Count(platform::RECT{0, 0, PlotBench::X(2), 200}, pen), 0);
    // The x series holds 9 throughout; a plot that used it would leave its pen around pixel 180.
    EXPECT_EQ(bench.canvas.Count(platform::RECT{PlotBench::X(9) - 2, 0, 200, 200}, pen), 0);
}

TEST(ChartPlotDrawTest, AVolumeFillsUnderItsPoints) {
    PlotBench bench;
    Plot plot = bench.Make<VolumePlotImp>({1, 5, 9}, {4, 8, 4});
    bench.Draw(plot);
    const COLORREF fill = GraphRed;
    // No fill colour is set in this test; the red is what the kind uses by itself.
    EXPECT_EQ(bench.At(PlotBench::X(5), 195), fill);
    EXPECT_EQ(bench.At(PlotBench::X(5), PlotBench::Y(7)), fill);
    EXPECT_EQ(bench.At(PlotBench::X(5), PlotBench::Y(9)), PlotPaper);
    EXPECT_EQ(bench.At(PlotBench::X(0.5), 195), PlotPaper);

    PlotBench single;
    // A single point spans no width, so there is no area to fill.
    single.Draw(single.Make<VolumePlotImp>({5}, {5}));
    EXPECT_EQ(single.canvas.Count(platform::RECT{0, 0, 200, 200}, fill), 0);
}

TEST(ChartPlotDrawTest, TheValueTextInterpolatesBetweenTheNeighbours) {
    PlotBench bench;
    bench.y.Imp().formatCode = 1002;
    Plot plot = bench.Make<LinePlotImp>({1, 5, 9}, {2, 6, 2});
    std::string text;
    // Format 0 falls back on the format of the y axis, here 1002 with two decimals. The next call
    // passes 1001 and gets one decimal, at x 3 halfway between 2 and 6.
    EXPECT_TRUE(plot.GetValueText(PlotBench::X(5), text, 0));
    EXPECT_EQ(text, "6.00");
    EXPECT_TRUE(plot.GetValueText(PlotBench::X(3), text, 1001));
    EXPECT_EQ(text, "4.0");
    // Nothing is extrapolated: left of the first point and right of the last one there is no text.
    EXPECT_FALSE(plot.GetValueText(PlotBench::X(0.5), text, 0));
    EXPECT_FALSE(plot.GetValueText(PlotBench::X(9.5), text, 0));
    // An empty series has no neighbours to interpolate between, and a moving average over a single
    // value has no text either.
    EXPECT_FALSE(bench.Make<LinePlotImp>({}, {}).GetValueText(10, text, 0));
    EXPECT_FALSE(bench.Make<MAPlotImp>({1}, {1}).GetValueText(PlotBench::X(1), text, 0));
}

TEST(ChartPlotDrawTest, ABarHasItsTicks) {
    PlotBench bench;
    // Built by hand, because a bar needs high, low, open and close series, which Make does not
    // fill.
    auto* body = new BarPlotImp(ChartData(), Axis());
    Plot plot(body, ShareBody{});
    body->xAxis = bench.x;
    body->yAxis = bench.y;
    body->xSeries = PlotValues({5});
    body->highSeries = PlotValues({8});
    body->lowSeries = PlotValues({2});
    body->openSeries = PlotValues({3});
    body->closeSeries = PlotValues({7});
    body->rect = ChartRect{0, 0, 200, 200};
    body->CreateDefaultPen();
    body->openTick = 1;
    bench.Draw(plot);
    const COLORREF pen = plot.GetPen().color;
    const int x = PlotBench::X(5);
    // The open tick reaches 5 pixels to the left at the open value 3, the close tick 5 pixels to
    // the right at the close value 7. The sixth pixel on either side must be paper.
    EXPECT_EQ(bench.At(x - 5, PlotBench::Y(3)), pen);
    EXPECT_EQ(bench.At(x - 1, PlotBench::Y(3)), pen);
    EXPECT_EQ(bench.At(x - 6, PlotBench::Y(3)), PlotPaper);
    EXPECT_EQ(bench.At(x + 5, PlotBench::Y(7)), pen);
    EXPECT_EQ(bench.At(x + 6, PlotBench::Y(7)), PlotPaper);
    EXPECT_EQ(bench.At(x, PlotBench::Y(8)), pen);
    EXPECT_EQ(bench.At(x, PlotBench::Y(2)), pen);
    // The stem runs from high to low with both end rows included: row 160 has the pen and row 161
    // does not.
    EXPECT_EQ(bench.At(x, PlotBench::Y(2) + 1), PlotPaper);

    // Without the open tick the open series is never read.
    body->openTick = 0;
    body->openSeries = PlotValues({});
    // A fresh canvas, since the first drawing left the open tick's pixels on the old one.
    PlotBench again;
    body->xAxis = again.x;
    body->yAxis = again.y;
    again.Draw(plot);
    EXPECT_EQ(again.At(x, PlotBench::Y(2)), pen);
    EXPECT_EQ(again.At(x - 3, PlotBench::Y(3)), PlotPaper);
}

TEST(ChartPlotDrawTest, ColumnsStandOnTheBottomAtTheirIndex) {
    PlotBench bench;
    auto* body = new ColumnPlotImp(ChartData(), Axis());
    Plot plot(body, ShareBody{});
    body->xAxis = bench.x;
    body->yAxis = bench.y;
    // The index gives the horizontal position: 5 stands at x 0, 0 at x 1 and 3 at x 2.
    body->values = PlotValues({5, 0, 3});
    body->rect = ChartRect{0, 0, 200, 200};
    bench.Draw(plot);
    // The column for 3 is 4 pixels wide, from 38 to 41, and 60 high, from row 140 to the bottom.
    // All 240 pixels must be filled, so a hole or a narrower column fails.
    EXPECT_EQ(
        bench.canvas.Count(platform::RECT{PlotBench::X(2) - 2, PlotBench::Y(3), PlotBench::X(2) + 2, 200},
                           GraphYellow),
        4 * (200 - PlotBench::Y(3)));
    EXPECT_EQ(bench.At(PlotBench::X(2) + 2, 150), PlotPaper);
    EXPECT_EQ(bench.At(PlotBench::X(2), PlotBench::Y(3) - 1), PlotPaper);
    // A value at the bottom edge fills nothing.
    EXPECT_EQ(
        bench.canvas.Count(platform::RECT{PlotBench::X(1) - 2, 0, PlotBench::X(1) + 2, 200}, GraphYellow), 0);
}

TEST(ChartPlotDrawTest, ContourCellsTakeTheColourOfTheirValue) {
    PlotBench bench;
    for (Axis* axis : {&bench.x, &bench.y}) {
        AxisImp& a = axis->Imp();
        a.fixedMinimum = 0;
        a.fixedMinimumSet = 1;
        a.fixedMaximumSet = 1;
        a.rect = ChartRect{}; // no length: the fixed range as it is
    }
    bench.x.Imp().fixedMaximum = 3;
    bench.y.Imp().fixedMaximum = 2;
    auto* body = new ContourPlotImp(ChartData(), Axis());
    Plot plot(body, ShareBody{});
    body->xAxis = bench.x;
    body->yAxis = bench.y;
    // The ranges 0 to 3 and 0 to 2 make three columns and two rows, and the cells run along a row
    // first. The fifth, 116, is in column 1 and row 1, and its middle is pixel (30, 30).
    body->cells = PlotValues({112, 113, 114, 115, 116, 117});
    body->rect = ChartRect{0, 0, 200, 200};
    bench.Draw(plot);
    const COLORREF expected[6] = {GraphRed, GraphYellow, GraphGreen, GraphBlue, 0xFFFF00, 0xFF00FF};
    for (int k = 0; k < 6; ++k) {
        const int column = k % 3;
        const int row = k / 3;
        // Rows from the minimum at the top, as the value axis maps them.
        EXPECT_EQ(bench.At(column * 20 + 10, row * 20 + 10), expected[k]) << k;
    }
    // The cells end at pixel 60 across and 40 down, so these two points lie just past the last
    // column and the last row.
    EXPECT_EQ(bench.At(70, 10), PlotPaper);
    EXPECT_EQ(bench.At(10, 50), PlotPaper);
}

TEST(ChartPlotDrawTest, TickPointsFollowThePositionsInTheAxisSeries) {
    PlotBench bench;
    // The values 20, 40 and 60 are found here at the positions 1, 3 and 5. Those positions, not
    // the values, go through the mapping and give the pixels 20, 60 and 100.
    bench.x.Imp().series = PlotValues({10, 20, 30, 40, 50, 60, 70});
    Plot plot = bench.Make<TickPlotImp>({20, 40, 60}, {2, 2, 2});
    bench.Draw(plot);
    const COLORREF pen = plot.GetPen().color;
    // Every other value: two positions apart.
    EXPECT_EQ(bench.At(PlotBench::X(1), PlotBench::Y(2)), pen);
    // The pixel at X(5) itself is left unchecked, since a line drawn with the pen may leave out
    // its end point.
    EXPECT_EQ(bench.At(PlotBench::X(5) - 1, PlotBench::Y(2)), pen);
    EXPECT_EQ(bench.At(PlotBench::X(5) + 1, PlotBench::Y(2)), PlotPaper);
    EXPECT_EQ(bench.At(PlotBench::X(1) - 1, PlotBench::Y(2)), PlotPaper);
}

TEST(ChartPlotDrawTest, ALongTickLineIsOneContinuousLine) {
    PlotBench bench;
    std::vector<double> positions;
    std::vector<double> ys;
    for (int i = 0; i < 450; ++i) {
        positions.push_back(i);
        ys.push_back(5);
    }
    bench.x.Imp().series = PlotValues(positions);
    // 450 positions on 200 pixels put two or three points on each column. If the line is drawn in
    // pieces, a gap between two of them shows as paper in the loop below.
    bench.x.Imp().horizontalMapping = AxisMapping{0, 450, 0, 200};
    Plot plot = bench.Make<TickPlotImp>(positions, ys);
    bench.Draw(plot);
    const COLORREF pen = plot.GetPen().color;
    const int yRow = PlotBench::Y(5);
    for (int px = 0; px < 199; ++px)
        ASSERT_EQ(bench.At(px, yRow), pen) << px;
}

TEST(ChartPlotDrawTest, AGridFollowsTheTicksInnerPositionsOnly) {
    PlotBench bench;
    // The first and last ticks lie on the plot's edges and get no line. That leaves 40, 80, 120
    // and 160 across, and 100 down.
    bench.x.Imp().horizontalTicks.Items() = {0, 40, 80, 120, 160, 199};
    bench.y.Imp().verticalTicks.Items() = {199, 100, 0};
    for (Axis* axis : {&bench.x, &bench.y}) {
        AxisImp& a = axis->Imp();
        a.fixedMinimum = 0;
        a.fixedMaximum = 10;
        a.fixedMinimumSet = a.fixedMaximumSet = 1;
        a.rect = ChartRect{};
    }
    Plot plot = bench.Make<GridPlotImp>({}, {});
    plot.Imp().background.Imp().fillColorIndex = 115;
    bench.Draw(plot);
    const COLORREF pen = plot.GetPen().color;
    // Dotted: three on, three off; the gaps take the background colour.
    EXPECT_EQ(bench.At(40, 1), pen);
    EXPECT_EQ(bench.At(40, 3), pen);
    EXPECT_EQ(bench.At(40, 4), GraphBlue);
    EXPECT_EQ(bench.At(40, 7), pen);
    // Row 1 lies in a dash of the vertical lines, so the pen pixels in that row count the lines.
    int lines = 0;
    for (int px = 0; px < 200; ++px)
        lines += bench.At(px, 1) == pen ? 1 : 0;
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(bench.At(1, 100), pen);
    EXPECT_EQ(bench.At(0, 40), PlotPaper);
    EXPECT_EQ(bench.At(199, 40), PlotPaper);

    // With its own series the grid draws at its values, and no horizontal line without y values.
    PlotBench own;
    // The ends are left out here too: of 1, 3, 5 and 7 just 3 and 5 get a line.
    Plot byValues = own.Make<GridPlotImp>({1, 3, 5, 7}, {});
    own.Draw(byValues);
    EXPECT_EQ(own.At(PlotBench::X(3), 1), pen);
    EXPECT_EQ(own.At(PlotBench::X(5), 1), pen);
    EXPECT_EQ(own.At(PlotBench::X(1), 1), PlotPaper);
    // The two vertical lines put at most two pen pixels in a row; a horizontal line would put far
    // more there.
    for (int row = 0; row < 200; ++row)
        ASSERT_LE(own.canvas.Count(platform::RECT{0, row, 200, row + 1}, pen), 2) << row;
}

TEST(ChartPlotDrawTest, BuyAndSellMarkersAreArrowsScaledByThePen) {
    PlotBench bench;
    Plot buy = bench.Make<BuySellPlotImp>({5}, {5});
    // The offsets below hold for this width. The tip is at row 100 and the arrow hangs below it;
    // 12 rows down it reaches 5 but not 7 pixels to the side, and it ends before row 127.
    buy.Imp().pen.width = 2;
    bench.Draw(buy);
    const int px = PlotBench::X(5);
    const int tip = PlotBench::Y(5);
    EXPECT_EQ(bench.At(px, tip + 1), 0xFF0000);
    EXPECT_EQ(bench.At(px - 5, tip + 12), 0xFF0000);
    EXPECT_EQ(bench.At(px - 7, tip + 12), PlotPaper);
    EXPECT_EQ(bench.At(px, tip + 25), 0xFF0000);
    EXPECT_EQ(bench.At(px, tip + 27), PlotPaper);
    EXPECT_EQ(bench.At(px, tip - 2), PlotPaper);

    PlotBench sell;
    Plot down = sell.Make<BuySellPlotImp>({5}, {5});
    // With buy at 0 the arrow is turned over: it stands above its point and has another colour.
    static_cast<BuySellPlotImp&>(down.Imp()).buy = 0;
    sell.Draw(down);
    EXPECT_EQ(sell.At(px, tip - 5), GraphRed);
    EXPECT_EQ(sell.At(px, tip + 3), PlotPaper);
}

TEST(ChartPlotDrawTest, CirclesSurroundTheirPoints) {
    PlotBench bench;
    Plot plot = bench.Make<CirclePlotImp>({5}, {5});
    bench.Draw(plot);
    const COLORREF pen = plot.GetPen().color;
    // The circle is an outline, so the point in its middle keeps the paper colour.
    EXPECT_EQ(bench.At(PlotBench::X(5), PlotBench::Y(5)), PlotPaper);
    EXPECT_GT(bench.canvas.Count(platform::RECT{95, 95, 106, 106}, pen), 10);
    EXPECT_EQ(bench.canvas.Count(platform::RECT{0, 0, 90, 200}, pen), 0);
}

TEST(ChartPlotDrawTest, TextLabelsForTheRowsOfTheTable) {
    PlotBench bench;
    Plot plot = bench.Make<TextPlotImp>({1, 3, 5, 7, 9}, {5, 5, 5, 5, 5});
    // The bars separate three labels for five points, so the last two points get no text.
    static_cast<TextPlotImp&>(plot.Imp()).labelText = "A|B|C";
    bench.Draw(plot);
    const COLORREF ink = static_cast<TextPlotImp&>(plot.Imp()).textStyle.GetColor();
    // Pixels are counted, not compared one by one, because the shape of the letters depends on the
    // font.
    for (double x : {1.0, 3.0, 5.0})
        EXPECT_GT(bench.canvas.Count(
                      platform::RECT{PlotBench::X(x), 60, PlotBench::X(x) + 15, PlotBench::Y(5)}, ink),
                  5);
    EXPECT_EQ(bench.canvas.Count(platform::RECT{PlotBench::X(7), 60, 200, PlotBench::Y(5)}, ink), 0);
}

TEST(ChartPlotDrawTest, AShortSeriesEndsThePlotNotTheDrawing) {
    PlotBench bench;
    // The x series ends after one of three y values, so the data runs out at the second point.
    Plot plot = bench.Make<LinePlotImp>({1}, {2, 6, 2});
    EXPECT_NO_THROW(bench.Draw(plot));
    // The frame still restored the device context: the clip is gone again.
    bench.canvas.dc->FillRect(platform::RECT{0, 0, 200, 200}, platform::Brush(0x123456));
    EXPECT_EQ(bench.At(199, 199), 0x123456);
}

TEST(ChartPlotDrawTest, AnInvisiblePlotDrawsNothingNotEvenItsBackground) {
    PlotBench bench;
    Plot plot = bench.Make<LinePlotImp>({1, 5}, {2, 6});
    plot.Imp().background.Imp().style = BackgroundImp::StyleFilled;
    plot.Imp().visible = 0;
    bench.Draw(plot);
    EXPECT_EQ(bench.canvas.Count(platform::RECT{0, 0, 200, 200}, PlotPaper), 200 * 200);
    plot.Imp().visible = 1;
    bench.Draw(plot);
    // The line ends at x 5, so at x 7.5 the black can come only from the background, which the
    // visible plot now fills.
    EXPECT_EQ(bench.At(150, 20), GraphBlack);
}

// A data cursor over an x axis whose last drawing put ticks at 50 to 250.
struct CursorBench {
    Canvas canvas{300, 200, PlotPaper};
    Axis x;
    Axis y;
    RCArray<Plot> plots;
    Plot cursor;

    CursorBench() {
        x.Imp().position = AxisImp::PositionBottom;
        x.Imp().rect = ChartRect{0, 180, 300, 200};
        // Ten pixels a unit: the cursor at pixel 150 stands at the value 15.
        x.Imp().horizontalMapping = AxisMapping{0, 30, 0, 300};
        x.Imp().horizontalTicks.Items() = {50, 100, 150, 200, 250};
        x.Imp().formatCode = 1001;
        y.Imp().position = AxisImp::PositionLeft;
        y.Imp().series = PlotValues({0, 10});
        y.Imp().fixedMinimum = 0;
        y.Imp().fixedMaximum = 10;
        y.Imp().fixedMinimumSet = y.Imp().fixedMaximumSet = 1;
        y.Imp().verticalMapping = AxisMapping{0, 10, 0, 180};
        y.Imp().formatCode = 1002;
        auto* body = new DataCursorPlotImp(ChartData(), Axis());
        cursor = Plot(body, ShareBody{});
        body->xAxis = x;
        body->yAxis = y;
        body->rect = ChartRect{0, 0, 300, 180};
        body->CreateDefaultPen();
        plots.Items().push_back(cursor);
        // The list is shared with the cursor: plots pushed onto it later are listed too, and a
        // test below relies on that. The cursor is itself its first entry.
        cursor.SetPlots(plots);
    }
    DataCursorPlotImp& Imp() { return static_cast<DataCursorPlotImp&>(cursor.Imp()); }
    // Returns the rightmost white column in row 100, or -1 if there is none. The cursor's own text
    // is white too, so this is the line's column as long as no text reaches that row.
    int LineColumn() {
        int found = -1;
        for (int px = 0; px < 300; ++px) {
            if (canvas.At(px, 100) == GraphWhite)
                found = px;
        }
        return found;
    }
};

TEST(ChartPlotDrawTest, ANewCursorMovesToTheMiddleTick) {
    CursorBench bench;
    bench.cursor.Draw(bench.canvas.dc.get());
    // Of the five ticks the third, 150, is the middle one. The move happens during Draw, which
    // also sets placed.
    EXPECT_EQ(bench.Imp().cursor.x, 150);
    EXPECT_EQ(bench.Imp().placed, 1);
    EXPECT_EQ(bench.LineColumn(), 150);

    // Placed once, it stays where it is moved, and draws nothing outside the axis.
    EXPECT_TRUE(bench.cursor.MoveCursorPoint(0, ChartPoint{320, 50}));
    EXPECT_FALSE(bench.cursor.MoveCursorPoint(0, ChartPoint{320, 50}));
    Canvas fresh(300, 200, PlotPaper);
    bench.cursor.Draw(fresh.dc.get());
    EXPECT_EQ(bench.Imp().cursor.x, 320);
    EXPECT_EQ(fresh.Count(platform::RECT{0, 0, 300, 180}, PlotPaper), 300 * 180);
}

TEST(ChartPlotDrawTest, TheCursorListsThePlotsOnItsAxis) {
    CursorBench bench;
    auto addLine = [&](const Axis& xAxis, int32_t colorIndex, int32_t excluded) {
        auto* body = new LinePlotImp(ChartData(), Axis());
        Plot line(body, ShareBody{});
        body->xAxis = xAxis;
        body->yAxis = bench.y;
        body->xSeries = PlotValues({0, 30});
        body->ySeries = PlotValues({0, 10});
        body->colorIndex = colorIndex;
        body->CreateDefaultPen();
        body->excluded = excluded;
        body->rect = ChartRect{0, 0, 300, 180};
        bench.plots.Items().push_back(line);
    };
    // One line for each case: listed, excluded by its flag, and on another x axis. Their colours
    // tell the texts apart.
    addLine(bench.x, 112, 0);
    addLine(bench.x, 114, 1);
    addLine(Axis(), 115, 0);
    bench.Imp().cursor = ChartPoint{150, 100};
    // Marks the cursor as placed, so that drawing keeps the point set here and does not look for
    // the middle tick.
    bench.Imp().placed = 1;
    // The lines themselves are not drawn, so red, green or blue pixels could come only from the
    // cursor's list.
    bench.cursor.Draw(bench.canvas.dc.get());
    const platform::RECT right{151, 0, 300, 180};
    EXPECT_GT(bench.canvas.Count(right, GraphWhite), 5);
    EXPECT_GT(bench.canvas.Count(right, GraphRed), 5);
    EXPECT_EQ(bench.canvas.Count(right, GraphGreen), 0);
    EXPECT_EQ(bench.canvas.Count(right, GraphBlue), 0);

    // Near the right end of the axis every text goes left of the line.
    CursorBench edge;
    // Five pixels before the end there is no room for a text on the right; columns 296 to 299 must
    // stay free of it.
    edge.Imp().cursor = ChartPoint{295, 100};
    edge.Imp().placed = 1;
    edge.cursor.Draw(edge.canvas.dc.get());
    EXPECT_EQ(edge.canvas.Count(platform::RECT{296, 0, 300, 180}, GraphWhite), 0);
    EXPECT_GT(edge.canvas.Count(platform::RECT{240, 0, 294, 180}, GraphWhite), 5);
    bench.plots.Reset();
    edge.plots.Reset();
}

} // namespace
} // namespace TheTovrik
