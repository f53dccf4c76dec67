/*
 * Loads, stores and draws a moving average. Load and Save go through the common PlotImp part, then
 * the series pair and axes, then the window length. DrawPlot reads only the y series and takes the
 * index itself as the x value.
 */
#include "chart/MAPlotImp.h"

#include "chart/ChartGdi.h"
#include "platform/gui/DC.h"

#include <vector>

#include "chart/ChartElementStore.h"

namespace TheTovrik {
namespace {
constexpr int32_t kWindow = 9;
}

MAPlotImp::MAPlotImp(const ChartData& series, const Axis& axis) : SeriesPairPlotImp(series, axis) {
    type = PlotType::MovingAverage;
}

void MAPlotImp::Load(ChartElementStore& editor, int32_t id) {
    if (!editor.IsType(id, PlotType::MovingAverage))
        return;
    PlotImp::Load(editor, id);
    LoadSeriesPair(editor, id);
    LoadAxes(editor, id);
    // Reset first, so an element without a stored window gets 1, which draws the series itself.
    window = 1;
    editor.GetInt(id, kWindow, &window);
}

void MAPlotImp::Save(ChartElementStore& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, PlotType::MovingAverage);
    PlotImp::Save(editor, id);
    SaveSeriesAndAxes(editor, id);
    editor.SetInt(id, kWindow, window);
}

// The average of the window ending at each index, drawn at that index mapped through the x axis.
void MAPlotImp::DrawPlot(platform::DC& dc) {
    if (window < 1)
        return;
    dc.SelectPen(ChartGdi::MakePen(pen));
    const int32_t n = CountOf(ySeries);
    double sum = 0.0;
    // Primes the sum with window - 1 values, so each later step adds one value and drops the
    // oldest. With window 3 and values 1, 2, 3, 4 the sum starts at 3, becomes 6 (average 2),
    // drops to 5, then becomes 9 (average 3).
    for (int32_t i = 0; i < window - 1 && i < n; ++i)
        sum += ValueAt(ySeries, i);
    std::vector<platform::POINT> points;
    for (int32_t i = window - 1; i < n; ++i) {
        sum += ValueAt(ySeries, i);
        const double average = sum / window;
        sum -= ValueAt(ySeries, i - window + 1);
        points.push_back({PixelX(xAxis, i), PixelY(yAxis, average)});
    }
    ChartGdi::Polyline(dc, pen, points);
}

} // namespace TheTovrik
