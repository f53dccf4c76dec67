/*
 * Draws a price bar for each point: a vertical line from high to low, a close tick to the right
 * and an optional open tick to the left. Load and Save move the five series and the open tick flag
 * between the plot and the store, leaving the common settings to PlotImp and the axes to LoadAxes
 * and SaveAxes. DrawPlot then maps the series values to pixels through the two axes.
 */
#include "chart/BarPlotImp.h"

#include "chart/ChartGdi.h"
#include "platform/gui/DC.h"

#include "chart/ChartElementStore.h"

namespace TheTovrik {
namespace {
constexpr int32_t kOpenTick = 29;
constexpr int32_t kXSeries = 16;
constexpr int32_t kHighSeries = 17;
constexpr int32_t kLowSeries = 33;
constexpr int32_t kOpenSeries = 34;
constexpr int32_t kCloseSeries = 35;
} // namespace

// All five series start out as the one given; Load can then set each separately.
BarPlotImp::BarPlotImp(const ChartData& series, const Axis& axis)
    : TwoAxisPlotImp(axis), xSeries(series), highSeries(series), lowSeries(series), openSeries(series),
      closeSeries(series) {
    type = PlotType::Bar;
}

void BarPlotImp::ReleaseChildren() {
    xSeries.Reset();
    highSeries.Reset();
    lowSeries.Reset();
    openSeries.Reset();
    closeSeries.Reset();
    TwoAxisPlotImp::ReleaseChildren();
}

// Index 0 and anything outside 1 to 4 give the high series, so GetSeries(7) returns highSeries.
ChartData BarPlotImp::GetSeries(int32_t index) const {
    switch (index) {
    case 1:
        return lowSeries;
    case 2:
        return openSeries;
    case 3:
        return closeSeries;
    case 4:
        return xSeries;
    default:
        return highSeries;
    }
}

void BarPlotImp::Load(ChartElementStore& editor, int32_t id) {
    if (!editor.IsType(id, PlotType::Bar))
        return;
    PlotImp::Load(editor, id);
    int32_t flag;
    // The flag has no initial value, so it is used only when the read succeeds; otherwise openTick
    // keeps its setting.
    if (editor.GetInt(id, kOpenTick, &flag))
        openTick = flag != 0;
    LoadSeries(editor, id, kXSeries, xSeries);
    LoadSeries(editor, id, kHighSeries, highSeries);
    LoadSeries(editor, id, kLowSeries, lowSeries);
    LoadSeries(editor, id, kOpenSeries, openSeries);
    LoadSeries(editor, id, kCloseSeries, closeSeries);
    LoadAxes(editor, id);
}

void BarPlotImp::Save(ChartElementStore& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, PlotType::Bar);
    PlotImp::Save(editor, id);
    editor.SetInt(id, kOpenTick, openTick);
    editor.SetSeriesReference(id, kXSeries, xSeries);
    editor.SetSeriesReference(id, kHighSeries, highSeries);
    editor.SetSeriesReference(id, kLowSeries, lowSeries);
    editor.SetSeriesReference(id, kOpenSeries, openSeries);
    editor.SetSeriesReference(id, kCloseSeries, closeSeries);
    SaveAxes(editor, id);
}

void BarPlotImp::DrawPlot(platform::DC& dc) {
    dc.SelectPen(ChartGdi::MakePen(pen));
    const int w = ChartGdi::LogPenWidth(pen);
    // The high series sets the number of bars; the others are read at the same indices, whatever
    // their own length.
    const int32_t n = CountOf(highSeries);
    for (int32_t i = 0; i < n; ++i) {
        const int x = PixelX(xAxis, ValueAt(xSeries, i));
        const int high = PixelY(yAxis, ValueAt(highSeries, i));
        const int low = PixelY(yAxis, ValueAt(lowSeries, i));
        const int close = PixelY(yAxis, ValueAt(closeSeries, i));
        if (openTick) {
            const int open = PixelY(yAxis, ValueAt(openSeries, i));
            // The tick ends move with the pen width w. With x = 100 and w = 3, the open tick goes
            // from 95 to 102 and the close tick from 100 to 108.
            ChartGdi::Line(dc, pen, {x - 5, open}, {x + w - 1, open});
        }
        ChartGdi::Line(dc, pen, {x, close}, {x + w + 5, close});
        // Ending at low + 1 keeps the line one pixel long when high and low fall on the same
        // pixel.
        ChartGdi::Line(dc, pen, {x, high}, {x, low + 1});
    }
}

} // namespace TheTovrik
