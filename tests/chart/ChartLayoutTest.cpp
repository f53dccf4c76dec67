/*
 * Lays out and draws charts, titles, legends and backgrounds on a canvas, then checks rectangles
 * and counts pixels. Layout takes an area, stores the element's own rectangle and returns in
 * `remaining` what is left for the others; Draw then works from the stored rectangle, so Layout
 * has to come first. Expected sizes are built from measured line heights and text widths, so they
 * follow the font in use. Pixels that nothing touched keep the LayoutPaper colour.
 */
#include "ChartDrawSupport.h"
#include "chart/Axis.h"
#include "chart/AxisImp.h"
#include "chart/Background.h"
#include "chart/BackgroundImp.h"
#include "chart/ChartColorTable.h"
#include "chart/ChartImp.h"
#include "chart/Legend.h"
#include "chart/LegendImp.h"
#include "chart/LinePlotImp.h"
#include "chart/OffscreenDC.h"
#include "chart/Plot.h"
#include "chart/Title.h"
#include "chart/TitleImp.h"
#include "platform/gui/ColorManager.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using namespace ChartTest;

constexpr COLORREF LayoutPaper = 0x808080;

// Makes a line plot with a default series and axis, enough for a legend to list it.
// CreateDefaultPen comes last because the pen takes its colour from colorIndex; changing the index
// later needs another call.
Plot NamedPlot(const std::string& name, int32_t visible = 1, int32_t excluded = 0, int32_t colorIndex = 112) {
    auto* body = new LinePlotImp(ChartData(), Axis());
    Plot plot(body, ShareBody{});
    body->plotName = name;
    body->colorIndex = colorIndex;
    body->visible = visible;
    body->excluded = excluded;
    body->CreateDefaultPen();
    return plot;
}

TEST(ChartLayoutTest, AChartWithoutPlotsDrawsItsBackgroundOnly) {
    Chart chart;
    chart.SetRect(ChartRect{10, 10, 110, 90}, 1);
    Canvas canvas(120, 100, LayoutPaper);
    chart.Draw(canvas.dc.get());
    // Right and bottom edges are exclusive: 110 - 10 by 90 - 10 gives 100 * 80 pixels.
    EXPECT_EQ(canvas.Count(platform::RECT{10, 10, 110, 90}, GraphBlack), 100 * 80);
    EXPECT_EQ(canvas.At(5, 5), LayoutPaper);
    chart.Reset();
}

TEST(ChartLayoutTest, APlotWithoutAxesGetsTheAreaTitleAndLegendLeave) {
    StoredChart s(ChartRect{0, 0, 400, 300});
    PutInts(s.store, 0, {{21, 5}, {22, 7}, {8, 1003}});
    s.Plot(100, 1000, {});
    PutInts(s.store, 1003, {{0, 3}, {9, 0}});
    s.store.SetString(1003, 8000, "Title");
    Chart chart = s.Load();
    // Properties 21 and 22 act as margins on both sides: left 5, right 400 - 5 = 395, bottom 300 -
    // 7 = 293. The top is 7 plus the one line of the title.
    const int32_t h = chart.Imp().title.Imp().textStyle.GetLineHeight();
    const Plot plot = chart.Imp().plots.Items()[0];
    // The chart's own legend lists one plot without a name: it is as narrow as nothing.
    EXPECT_EQ(plot.Imp().rect, (ChartRect{5, 7 + h, 395, 293}));
    chart.Reset();
}

// The chart's right axis leaves room for half of the bottom axis' last label; with no bottom axis
// shown it takes its own width only.
TEST(ChartLayoutTest, TheRightAxisMakesRoomForTheShownBottomAxisLabel) {
    for (const int32_t bottomVisible : {1, 0}) {
        StoredChart s(ChartRect{0, 0, 300, 200});
        s.Series(10, {0, 1000});
        s.Plot(100, 1000, {{16, 10}, {17, 10}, {13, 1000}, {14, 1001}});
        s.Axis(1000, 1, 10, {{25, bottomVisible}});
        s.Axis(1001, 4, 10);
        Chart chart = s.Load();
        const Axis right = chart.GetRightAxis(true);
        ASSERT_TRUE(right.GetChart() == chart);
        const int32_t halfLabel = bottomVisible ? chart.GetBottomAxis(true).GetLabelSize(true).cx / 2 : 0;
        // Guards the width check below: if the label measured zero with the bottom axis shown,
        // both runs would expect the same width and prove nothing.
        EXPECT_EQ(halfLabel > 0, bottomVisible == 1);
        EXPECT_EQ(right.GetRect().Width(), right.Imp().GetWidth() + halfLabel) << bottomVisible;
        EXPECT_EQ(right.GetRect().right, 300);
        chart.Reset();
    }
}

TEST(ChartLayoutTest, ASharedAxisIsDrawnThroughAnyVisiblePlot) {
    StoredChart s(ChartRect{0, 0, 300, 200});
    s.Series(10, {0, 10});
    // This plot is hidden while the next one shares its axes, so the ticks found after drawing
    // come from going through the second plot.
    s.Plot(100, 1000, {{16, 10}, {17, 10}, {13, 1000}, {14, 1001}, {25, 0}});
    s.Plot(101, 1000, {{16, 10}, {17, 10}, {13, 1000}, {14, 1001}});
    s.Axis(1000, 1, 10);
    s.Axis(1001, 2, 10);
    Chart chart = s.Load();
    Canvas canvas(300, 200, LayoutPaper);
    chart.Draw(canvas.dc.get());
    const Axis bottom = chart.GetBottomAxis(true);
    EXPECT_FALSE(bottom.GetHorizontalTicks().Items().empty());

    // With no visible plot no axis is drawn.
    chart.Imp().plots.Items()[1].Imp().visible = 0;
    // The first Draw left ticks in the list. Without clearing them, the check below could not tell
    // old ticks from newly made ones.
    bottom.GetHorizontalTicks().Items().clear();
    chart.Draw(canvas.dc.get());
    EXPECT_TRUE(bottom.GetHorizontalTicks().Items().empty());
    chart.Reset();
}

TEST(ChartLayoutTest, ABottomTitleTakesItsLineAndTheMargin) {
    Title title;
    TitleImp& t = title.Imp();
    t.text = "Bottom";
    t.position = TitleImp::PositionBottom;
    t.margins = ChartPoint{0, 4};
    const int32_t h = t.textStyle.GetLineHeight();
    ChartRect remaining;
    title.Layout(ChartRect{0, 0, 400, 300}, remaining);
    // The title takes the lowest h pixels and the margin of 4 lies above it. With h = 16 the title
    // starts at 284 and the remaining area ends at 280.
    EXPECT_EQ(t.rect, (ChartRect{0, 300 - h, 400, 300}));
    EXPECT_EQ(remaining, (ChartRect{0, 0, 400, 300 - h - 4}));

    // Not shown, or without text, it takes no room.
    t.text.clear();
    title.Layout(ChartRect{0, 0, 400, 300}, remaining);
    EXPECT_EQ(remaining, (ChartRect{0, 0, 400, 300}));
    // The title's rectangle still covers the bottom h pixels, so a filled background paints 400 *
    // h pixels there although Layout reserved no room.
    t.background.Imp().style = BackgroundImp::StyleFilled;
    Canvas canvas(400, 300, LayoutPaper);
    title.Draw(canvas.dc.get());
    EXPECT_EQ(canvas.Count(platform::RECT{0, 300 - h, 400, 300}, GraphBlack), 400 * h);
}

TEST(ChartLayoutTest, ARightLegendIsSizedForItsListedPlots) {
    RCArray<Plot> plots;
    plots.Items() = {NamedPlot("Alpha"), NamedPlot("Beta", 1, 0, 113), NamedPlot("Gamma", 1, 1, 114)};
    Legend legend(plots, 1);
    LegendImp& l = legend.Imp();
    l.margins = ChartPoint{6, 0};
    const int32_t h = l.textStyle.GetLineHeight();
    const int32_t titleHeight = l.title.GetExtent().cy;
    // Gamma is excluded and gets no line, yet its name still counts towards the width. The 24
    // pixels come on top of the text and leave room for the sample line.
    const int32_t widest = l.textStyle.GetTextExtent("Gamma").cx + 24;
    ChartRect remaining;
    legend.Layout(ChartRect{0, 0, 400, 300}, remaining);
    EXPECT_EQ(l.vertical, 1);
    // Alpha and Beta count for one line each, under the legend's own title.
    EXPECT_EQ(l.frameRect.Height(), 2 * h + titleHeight);
    EXPECT_EQ(l.frameRect.right, 400);
    EXPECT_EQ(l.frameRect.left, 400 - widest);
    // The horizontal margin of 6 is taken from the remaining area, not from the frame, which stays
    // flush with the right edge.
    EXPECT_EQ(remaining, (ChartRect{0, 0, 400 - widest - 6, 300}));

    Canvas canvas(400, 300, LayoutPaper);
    legend.Draw(canvas.dc.get());
    // Two sample lines, in the pens of the listed plots.
    const platform::RECT samples{l.itemsRect.left, l.itemsRect.top, l.itemsRect.left + 22,
                                 l.itemsRect.bottom};
    EXPECT_GT(canvas.Count(samples, plots.Items()[0].GetPen().color), 10);
    EXPECT_GT(canvas.Count(samples, plots.Items()[1].GetPen().color), 10);
    EXPECT_EQ(canvas.Count(samples, plots.Items()[2].GetPen().color), 0);
    plots.Reset();
}

TEST(ChartLayoutTest, ALegendExclusionOfTwoIsListedButNotCounted) {
    RCArray<Plot> plots;
    plots.Items() = {NamedPlot("Alpha"), NamedPlot("Beta", 1, 2)};
    // Both plots start with colour 112, so Beta needs another one for its sample to be told from
    // Alpha's.
    plots.Items()[1].Imp().colorIndex = 115;
    plots.Items()[1].Imp().CreateDefaultPen();
    Legend legend(plots, 0);
    LegendImp& l = legend.Imp();
    ChartRect remaining;
    legend.Layout(ChartRect{0, 0, 400, 300}, remaining);
    // Only Alpha counts here: one line plus the title.
    EXPECT_EQ(l.frameRect.Height(), l.textStyle.GetLineHeight() + l.title.GetExtent().cy);
    Canvas canvas(400, 300, LayoutPaper);
    legend.Draw(canvas.dc.get());
    // The searched area runs down to 300 instead of itemsRect.bottom, since the frame has no room
    // for the uncounted second line.
    const platform::RECT below{l.itemsRect.left, l.itemsRect.top, l.itemsRect.left + 22, 300};
    EXPECT_GT(canvas.Count(below, GraphBlue), 10);
    plots.Reset();
}

TEST(ChartLayoutTest, ARowLegendIsCentredOnItsRowEvenWhenWiderThanTheArea) {
    RCArray<Plot> plots;
    plots.Items() = {NamedPlot("One"), NamedPlot("Two"), NamedPlot("Six")};
    Legend legend(plots, 2);
    LegendImp& l = legend.Imp();
    const int32_t widest = l.textStyle.GetTextExtent("One").cx + 24;
    // Each item is as wide as the widest one, so three items need 3 * widest in an area of 2 *
    // widest. Centring then gives a negative offset: with widest = 60 the frame runs from 100 +
    // (120 - 180) / 2 = 70 to 250, past both ends of the area from 100 to 220.
    const int32_t areaWidth = 2 * widest;
    ChartRect remaining;
    legend.Layout(ChartRect{100, 0, 100 + areaWidth, 300}, remaining);
    EXPECT_EQ(l.vertical, 0);
    EXPECT_EQ(l.frameRect.Width(), 3 * widest);
    EXPECT_EQ(l.frameRect.left, 100 + (areaWidth - 3 * widest) / 2);
    EXPECT_LT(l.frameRect.left, 100);
    EXPECT_GT(l.frameRect.right, 100 + areaWidth);
    EXPECT_EQ(l.frameRect.bottom, 300);
    EXPECT_EQ(remaining.bottom, l.frameRect.top);
    plots.Reset();
}

TEST(ChartLayoutTest, AHiddenLegendTakesNoRoomAndDrawsNothing) {
    RCArray<Plot> plots;
    plots.Items() = {NamedPlot("Alpha")};
    Legend legend(plots, 1);
    // Hiding has to work in Layout as well as in Draw; otherwise an empty strip would stay
    // reserved beside the plots.
    legend.Imp().shown = 0;
    ChartRect remaining;
    legend.Layout(ChartRect{0, 0, 400, 300}, remaining);
    EXPECT_EQ(remaining, (ChartRect{0, 0, 400, 300}));
    Canvas canvas(400, 300, LayoutPaper);
    legend.Draw(canvas.dc.get());
    EXPECT_EQ(canvas.Count(platform::RECT{0, 0, 400, 300}, LayoutPaper), 400 * 300);
    plots.Reset();
}

TEST(ChartLayoutTest, BackgroundsFillAndFrame) {
    Canvas canvas(100, 100, LayoutPaper);
    Background empty(123, BackgroundImp::StyleFilled | BackgroundImp::StyleFramed);
    // Left and right are both 20, so the rectangle has no width. Not even the frame is drawn.
    empty.Draw(canvas.dc.get(), ChartRect{20, 20, 20, 60});
    EXPECT_EQ(canvas.Count(platform::RECT{0, 0, 100, 100}, LayoutPaper), 100 * 100);

    Background framed(114, BackgroundImp::StyleFilled | BackgroundImp::StyleFramed);
    framed.Imp().frameWidth = 3;
    framed.Draw(canvas.dc.get(), ChartRect{20, 20, 80, 60});
    EXPECT_EQ(canvas.At(50, 40), GraphGreen);
    // The frame is centred on the edge. At width 3 the left edge at 20 covers 19 to 21 and the
    // bottom edge at 60 covers 59 to 61, so it reaches one pixel outside the rectangle.
    for (int x : {19, 20, 21})
        EXPECT_EQ(canvas.At(x, 40), GraphWhite) << x;
    EXPECT_EQ(canvas.At(18, 40), LayoutPaper);
    EXPECT_EQ(canvas.At(22, 40), GraphGreen);
    for (int y : {59, 60, 61})
        EXPECT_EQ(canvas.At(50, y), GraphWhite) << y;
    EXPECT_EQ(canvas.At(50, 62), LayoutPaper);
    // The outermost corner pixel, one past 80 and one past 60; a rounded corner could leave it
    // unpainted.
    EXPECT_EQ(canvas.At(81, 61), GraphWhite);
}

TEST(ChartLayoutTest, TheOffscreenBufferCopiesOnlyWhatWasDrawn) {
    Canvas target(200, 100, LayoutPaper);
    {
        // GetDC is not called on this buffer, so Flush has nothing to copy and must not put an
        // unpainted bitmap over the target.
        OffscreenDC unused(target.dc.get(), ChartRect{50, 20, 150, 80});
        unused.Flush();
    }
    EXPECT_EQ(target.Count(platform::RECT{0, 0, 200, 100}, LayoutPaper), 200 * 100);

    OffscreenDC buffer(target.dc.get(), ChartRect{50, 20, 150, 80});
    platform::DC* dc = buffer.GetDC();
    ASSERT_TRUE(dc);
    EXPECT_EQ(buffer.GetDC(), dc);
    // Drawing uses the target's coordinates although the buffer covers only part of it: a pixel at
    // (65, 35) lands at (65, 35) after Flush.
    dc->FillRect(platform::RECT{50, 20, 150, 80}, platform::Brush(GraphBlue));
    dc->FillRect(platform::RECT{60, 30, 70, 40}, platform::Brush(GraphRed));
    EXPECT_EQ(target.At(65, 35), LayoutPaper);
    buffer.Flush();
    EXPECT_EQ(target.At(65, 35), GraphRed);
    EXPECT_EQ(target.At(100, 50), GraphBlue);
    EXPECT_EQ(target.At(49, 50), LayoutPaper);
    EXPECT_EQ(target.At(150, 50), LayoutPaper);
    // Red covers 10 * 10 pixels and blue the other 5900, which together fill the 100 by 60 area
    // without a gap.
    EXPECT_EQ(target.Count(platform::RECT{50, 20, 150, 80}, GraphBlue) +
                  target.Count(platform::RECT{50, 20, 150, 80}, GraphRed),
              100 * 60);
}

TEST(ChartLayoutTest, ADrawnChartTakesTheColourManagersColours) {
    ColorManager& colors = ColorManager::Instance();
    // The colour manager is one instance for the whole process, so the entry is put back at the
    // end; later tests would otherwise draw with the changed colour.
    const COLORREF saved = colors.GetColorOrDefault(123);
    colors.SetColor(123, 0x204060);
    Chart chart;
    chart.SetRect(ChartRect{0, 0, 50, 50}, 1);
    Canvas canvas(50, 50, LayoutPaper);
    chart.Draw(canvas.dc.get());
    EXPECT_EQ(canvas.At(25, 25), 0x204060u);
    EXPECT_EQ(ChartColorTable::Current().GetColor(123), 0x204060u);
    colors.SetColor(123, saved);
    chart.Reset();
}

} // namespace
} // namespace TheTovrik
