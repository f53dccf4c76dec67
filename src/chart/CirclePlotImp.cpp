/*
 * Outlines a circle around each point of a series pair, all with the same pixel radius, which Load
 * and Save keep with the plot.
 */
#include "chart/CirclePlotImp.h"

#include "chart/ChartGdi.h"
#include "platform/gui/DC.h"

#include <algorithm>

#include "chart/ChartElementStore.h"

namespace TheTovrik {
namespace {
constexpr int32_t kRadius = 29;
}

CirclePlotImp::CirclePlotImp(const ChartData& series, const Axis& axis) : SeriesPairPlotImp(series, axis) {
    type = PlotType::Circle;
    // The legend and the data cursor do not list a plot whose IsExcluded() is 1.
    excluded = 1;
}

void CirclePlotImp::Load(ChartElementStore& editor, int32_t id) {
    // An element of another type leaves the plot as it is.
    if (!editor.IsType(id, PlotType::Circle))
        return;
    PlotImp::Load(editor, id);
    editor.GetInt(id, kRadius, &radius);
    LoadSeriesPair(editor, id);
    LoadAxes(editor, id);
}

void CirclePlotImp::Save(ChartElementStore& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, PlotType::Circle);
    PlotImp::Save(editor, id);
    editor.SetSeriesReference(id, XSeriesProperty, xSeries);
    editor.SetInt(id, kRadius, radius);
    editor.SetSeriesReference(id, YSeriesProperty, ySeries);
    SaveAxes(editor, id);
}

void CirclePlotImp::DrawPlot(platform::DC& dc) {
    dc.SelectBrush(platform::Brush::Null());
    dc.SelectPen(ChartGdi::MakePen(pen));
    const int r = std::clamp(radius, -ChartGdi::CoordinateLimit, ChartGdi::CoordinateLimit);
    const int32_t n = CountOf(ySeries);
    for (int32_t i = 0; i < n; ++i) {
        const int x = PixelX(xAxis, ValueAt(xSeries, i));
        const int y = PixelY(yAxis, ValueAt(ySeries, i));
        // Left and right are swapped: radius 5 at (100, 50) gives the corners (105, 45) and (95,
        // 55), and -5 spans the same box.
        dc.Ellipse(platform::RECT{x + r, y - r, x - r, y + r});
    }
}

} // namespace TheTovrik
