/*
 * Lays out chart axes and draws them on small canvases, then checks rectangles, pixels and tick
 * positions. A test sets the fields of AxisImp directly and then calls Layout, which places the
 * axis and returns the area left over, or Draw. Draw settles the range and sets the mapping behind
 * MapX and UnmapX, so positions are read after it. Many expected sizes are built from measured
 * line heights and label widths, which keeps them independent of the font in use.
 */
#include "ChartDrawSupport.h"
#include "chart/Axis.h"
#include "chart/AxisImp.h"
#include "chart/ChartData.h"
#include "chart/TickAxisImp.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using namespace ChartTest;

// Background that the axes do not draw with, so a pixel still holding it was left untouched.
constexpr COLORREF Paper = 0x808080;
const ChartRect kArea{0, 0, 400, 300};

// The position is written straight into its field, so the label alignment that belongs to it has
// to be set alongside.
Axis MakeAxis(int32_t position, const std::vector<double>& values) {
    Axis axis;
    axis.Imp().position = position;
    axis.Imp().labelAlignment = AxisImp::DefaultLabelAlignment(position);
    for (double v : values)
        axis.Imp().series.Elements().emplace_back(v);
    return axis;
}

TEST(ChartAxisDrawTest, AHorizontalAxisIsALineAndAHalfHigh) {
    Axis axis = MakeAxis(AxisImp::PositionBottom, {0, 95});
    AxisImp& a = axis.Imp();
    const int32_t h = a.textStyle.GetLineHeight();
    ASSERT_GT(h, 0);
    // One text line, a quarter line of gap and 4 pixels: a line height of 16 gives 16 + 4 + 4 =
    // 24. The name adds another quarter and line, making 44. The quarters are divided separately,
    // so their rounding must not be merged.
    EXPECT_EQ(a.GetHeight(), h + h / 4 + 4);
    a.showName = 1;
    EXPECT_EQ(a.GetHeight(), h + h / 4 + 4 + h / 4 + h);
    EXPECT_EQ(a.GetWidth(), 0);
}

TEST(ChartAxisDrawTest, AVerticalAxisIsAsWideAsItsWidestLabel) {
    Axis axis = MakeAxis(AxisImp::PositionLeft, {0, 95});
    AxisImp& a = axis.Imp();
    // The rectangle comes first because the axis length decides the step, and so which labels
    // there are to measure. A widest label of 40 then gives 40 + 10 + 6 = 56.
    a.rect = ChartRect{0, 0, 60, 300};
    const int32_t w = a.GetLabelSize(false).cx;
    ASSERT_GT(w, 0);
    EXPECT_EQ(a.GetWidth(), w + w / 4 + 6);
    EXPECT_EQ(a.GetHeight(), 0);
}

TEST(ChartAxisDrawTest, AnInvisibleAxisTakesNoRoomButIsStillPlaced) {
    Axis axis = MakeAxis(AxisImp::PositionBottom, {0, 95});
    axis.Imp().visible = 0;
    ChartRect remaining;
    // Default axes fill the places of the neighbours that this chart does not have.
    axis.Layout(kArea, remaining, Axis(), Axis(), Axis(), Axis());
    EXPECT_EQ(remaining, kArea);
    EXPECT_EQ(axis.GetRect().bottom, 300);
    EXPECT_EQ(axis.GetRect().top, 300 - axis.Imp().GetHeight());

    Canvas canvas(400, 300, Paper);
    axis.Draw(canvas.dc.get());
    // Every one of the 120000 pixels must still be background.
    EXPECT_EQ(canvas.Count(platform::RECT{0, 0, 400, 300}, Paper), 400 * 300);
}

TEST(ChartAxisDrawTest, FourAxesLeaveThePlotAreaBetweenThem) {
    Axis bottom = MakeAxis(AxisImp::PositionBottom, {0, 95});
    Axis left = MakeAxis(AxisImp::PositionLeft, {0, 950});
    Axis top = MakeAxis(AxisImp::PositionTop, {0, 95});
    Axis right = MakeAxis(AxisImp::PositionRight, {0, 9});
    // The left margin moves that axis from x = 0 to 3, and the bottom margin lifts the lower axis
    // edge from 300 to 298.
    left.Imp().margins = ChartPoint{3, 0};
    bottom.Imp().margins = ChartPoint{0, 2};
    // Sizes depend on the labels, which depend on the length, so a rectangle is needed before
    // measuring.
    for (Axis* axis : {&bottom, &left, &top, &right})
        axis->Imp().rect = ChartRect{0, 0, 400, 300};
    const int32_t leftWidth = left.Imp().GetWidth();
    const int32_t rightWidth = right.Imp().GetWidth();
    const int32_t topHeight = top.Imp().GetHeight();
    const int32_t bottomHeight = bottom.Imp().GetHeight();

    // Each Layout call returns its own leftover area; the plot is the overlap of all four, hence
    // the largest left and top and the smallest right and bottom.
    ChartRect plot = kArea;
    for (Axis* axis : {&left, &right, &top, &bottom}) {
        ChartRect remaining;
        axis->Layout(kArea, remaining, bottom, left, top, right);
        plot.left = std::max(plot.left, remaining.left);
        plot.top = std::max(plot.top, remaining.top);
        plot.right = std::min(plot.right, remaining.right);
        plot.bottom = std::min(plot.bottom, remaining.bottom);
    }
    // Neighbours shorten an axis by their size without their margin: the left axis ends at 300 -
    // bottomHeight although the bottom axis starts 2 pixels higher.
    EXPECT_EQ(left.GetRect(), (ChartRect{3, topHeight, 3 + leftWidth, 300 - bottomHeight}));
    EXPECT_EQ(right.GetRect(), (ChartRect{400 - rightWidth, topHeight, 400, 300 - bottomHeight}));
    EXPECT_EQ(top.GetRect().top, 0);
    EXPECT_EQ(top.GetRect().bottom, topHeight);
    EXPECT_EQ(top.GetRect().left, leftWidth);
    EXPECT_EQ(bottom.GetRect().bottom, 298);
    EXPECT_EQ(bottom.GetRect().top, 298 - bottomHeight);
    EXPECT_EQ(plot, (ChartRect{left.GetRect().right, top.GetRect().bottom, right.GetRect().left,
                               bottom.GetRect().top}));
}

TEST(ChartAxisDrawTest, AStoredPlacementIsKept) {
    Axis axis = MakeAxis(AxisImp::PositionBottom, {0, 95});
    // With automatic placement off, Layout leaves the rectangle alone and cuts the area at the
    // edge facing the plot: top 250 for the bottom axis, left 350 for the right one. The side gaps
    // of 10 pixels do not narrow it.
    axis.Imp().autoPlacement = 0;
    axis.Imp().rect = ChartRect{10, 250, 390, 280};
    ChartRect remaining;
    axis.Layout(kArea, remaining, Axis(), Axis(), Axis(), Axis());
    EXPECT_EQ(axis.GetRect(), (ChartRect{10, 250, 390, 280}));
    EXPECT_EQ(remaining, (ChartRect{0, 0, 400, 250}));

    Axis right = MakeAxis(AxisImp::PositionRight, {0, 95});
    right.Imp().autoPlacement = 0;
    right.Imp().rect = ChartRect{350, 0, 400, 300};
    right.Layout(kArea, remaining, Axis(), Axis(), Axis(), Axis());
    EXPECT_EQ(remaining, (ChartRect{0, 0, 350, 300}));
}

TEST(ChartAxisDrawTest, DrawingSetsTheMappingAndRecordsTheTicks) {
    Axis axis = MakeAxis(AxisImp::PositionBottom, {3, 97});
    AxisImp& a = axis.Imp();
    a.formatCode = 1000;
    a.stepSetting = 10; // a fixed step leaves the format as it is
    a.rect = ChartRect{20, 100, 20 + 500, 130};
    Canvas canvas(600, 200, Paper);
    axis.Draw(canvas.dc.get());

    double minimum = 0;
    double maximum = 0;
    bool automatic = false;
    // Both automatic flags go into one variable because this test does not use them.
    axis.GetRange(automatic, minimum, automatic, maximum, true);
    ASSERT_LT(minimum, maximum);
    EXPECT_DOUBLE_EQ(axis.MapX(minimum), 20);
    EXPECT_DOUBLE_EQ(axis.MapX(maximum), 520);
    // 270 is the middle of the 500 pixels from 20 to 520, so it must map back to the middle of the
    // range.
    EXPECT_DOUBLE_EQ(axis.UnmapX(270), (minimum + maximum) / 2);
    const std::vector<double>& ticks = axis.GetHorizontalTicks().Items();
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_EQ(ticks.front(), 20);
    EXPECT_EQ(ticks.back(), 520);
    // The line along the top of the rectangle and a 4-pixel tick at each label.
    EXPECT_EQ(canvas.At(300, 100), GraphWhite);
    for (double x : ticks) {
        const int px = static_cast<int>(x);
        // The tick at 520 stands on the right edge of the rectangle and is left out of the pixel
        // check.
        if (px < 520) {
            EXPECT_EQ(canvas.At(px, 103), GraphWhite) << px;
        }
    }
    // Rows from 104 down lie below the ticks, so white there comes from the label text.
    EXPECT_GT(canvas.Count(platform::RECT{0, 104, 600, 130}, GraphWhite), 20);
}

TEST(ChartAxisDrawTest, AVerticalAxisDrawsItsMinimumAtTheBottom) {
    Axis axis = MakeAxis(AxisImp::PositionLeft, {0, 100});
    AxisImp& a = axis.Imp();
    a.formatCode = 1000;
    a.stepSetting = 25;
    a.rect = ChartRect{0, 10, 60, 210};
    Canvas canvas(100, 220, Paper);
    axis.Draw(canvas.dc.get());
    const std::vector<double>& ticks = axis.GetVerticalTicks().Items();
    ASSERT_FALSE(ticks.empty());
    // Pixel rows grow downward, so the minimum sits at the rectangle's bottom, 210, and later
    // ticks have smaller y values.
    EXPECT_EQ(ticks.front(), 210);
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_LT(ticks[1], ticks[0]);
    const int y = static_cast<int>(ticks[1]);
    // The line runs along the right edge at x = 60; the ticks reach left from it to 55 and stop
    // before 54.
    EXPECT_EQ(canvas.At(60, 100), GraphWhite);
    EXPECT_EQ(canvas.At(55, y), GraphWhite);
    EXPECT_EQ(canvas.At(54, y), Paper);
}

TEST(ChartAxisDrawTest, ATickAxisLabelsEverySoManyElements) {
    Axis axis(new TickAxisImp, ShareBody{});
    AxisImp& a = axis.Imp();
    a.position = AxisImp::PositionBottom;
    for (int i = 0; i <= 100; ++i)
        a.series.Elements().emplace_back(i);
    a.fixedMinimum = 0;
    a.fixedMaximum = 100;
    a.fixedMinimumSet = a.fixedMaximumSet = 1;
    a.stepSetting = 1000;
    a.formatCode = 1000;
    const int32_t label = a.GetLabelExtent(1000).cx;
    ASSERT_GT(label, 0);
    // Room for eight and a half labels gives eight intervals, with the half as slack against
    // rounding. 100 / 8 = 12.5 elements per interval, cut to whole indexes, gives 0, 12, 25, 37
    // and so on.
    const int32_t width = 8 * label + label / 2;
    a.rect = ChartRect{10, 50, 10 + width, 80};
    Canvas canvas(width + 40, 100, Paper);
    axis.Draw(canvas.dc.get());
    std::vector<int> expected;
    for (int index : {0, 12, 25, 37, 50, 62, 75, 87, 100})
        expected.push_back(static_cast<int>(axis.MapX(index)));
    EXPECT_EQ(expected.front(), 10);
    EXPECT_EQ(expected.back(), 10 + width);
    std::vector<int> found;
    for (int px = 0; px < width + 40; ++px) {
        // Rows 52 and 53 lie below the axis line at 50 and cross the ticks, so a column white in
        // both is a tick.
        if (canvas.At(px, 52) == GraphWhite && canvas.At(px, 53) == GraphWhite)
            found.push_back(px);
    }
    // The last tick stands at the right end, one pixel past the axis line it ends.
    EXPECT_EQ(found, expected);
    // A tick axis records no tick positions.
    EXPECT_TRUE(axis.GetHorizontalTicks().Items().empty());
}

TEST(ChartAxisDrawTest, ATickAxisOfEqualValuesDrawsOnlyItsLineButMapsIndexes) {
    Axis axis(new TickAxisImp, ShareBody{});
    AxisImp& a = axis.Imp();
    a.position = AxisImp::PositionBottom;
    for (int i = 0; i <= 10; ++i)
        a.series.Elements().emplace_back(7);
    a.rect = ChartRect{0, 10, 200, 40};
    Canvas canvas(220, 50, Paper);
    axis.Draw(canvas.dc.get());
    // Positions come from the index, not the value: 5 of the indexes 0 to 10 is half of 200
    // pixels. Equal values leave no range to label, so nothing white appears below the line in row
    // 10.
    EXPECT_DOUBLE_EQ(axis.MapX(5), 100);
    EXPECT_EQ(canvas.At(100, 10), GraphWhite);
    EXPECT_EQ(canvas.Count(platform::RECT{0, 11, 220, 50}, GraphWhite), 0);
}

TEST(ChartAxisDrawTest, AnAxisNameIsDrawnAlongIt) {
    Axis bottom = MakeAxis(AxisImp::PositionBottom, {0, 100});
    bottom.Imp().showName = 1;
    bottom.Imp().SetName("Days");
    bottom.Imp().stepSetting = 50;
    bottom.Imp().formatCode = 1000;
    bottom.Imp().rect = ChartRect{0, 0, 300, bottom.Imp().GetHeight()};
    Canvas canvas(300, 100, Paper);
    bottom.Draw(canvas.dc.get());
    const int32_t h = bottom.Imp().textStyle.GetLineHeight();
    const int32_t nameTop = bottom.Imp().rect.bottom - h;
    // The name takes the last text line of the rectangle and is centred, so white is sought around
    // the middle, x = 150.
    EXPECT_GT(canvas.Count(platform::RECT{120, nameTop, 180, bottom.Imp().rect.bottom}, GraphWhite), 10);

    Axis left = MakeAxis(AxisImp::PositionLeft, {0, 100});
    left.Imp().showName = 1;
    left.Imp().SetName("Price");
    left.Imp().stepSetting = 50;
    left.Imp().formatCode = 1000;
    left.Imp().rect = ChartRect{0, 0, 60, 200};
    Canvas tall(60, 200, Paper);
    left.Draw(tall.dc.get());
    // Turned upward from the middle of the left edge.
    EXPECT_GT(tall.Count(platform::RECT{0, 40, h, 100}, GraphWhite), 10);
    EXPECT_EQ(tall.Count(platform::RECT{0, 110, h, 200}, GraphWhite), 0);
}

} // namespace
} // namespace TheTovrik
