#include "chart/TickPlotImp.h"

#include "chart/ChartGdi.h"
#include "platform/gui/DC.h"

#include <algorithm>
#include <vector>

#include "chart/ChartColorTable.h"
#include "chart/ChartElementStore.h"

namespace TheTovrik {
namespace {
constexpr int32_t kGridColor = 121;
// Long lines go out in pieces the drawing layer takes in one call.
constexpr int32_t kPointsPerPolyline = 200;
} // namespace

void TickPlotImp::Load(ChartElementStore& editor, int32_t id) {
    if (!editor.IsType(id, type))
        return;
    PlotImp::Load(editor, id);
    LoadSeriesPair(editor, id);
    LoadAxes(editor, id);
}

void TickPlotImp::Save(ChartElementStore& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, type);
    PlotImp::Save(editor, id);
    SaveSeriesAndAxes(editor, id);
}

void GridPlotImp::CreateDefaultPen() {
    pen.created = true;
    pen.color = ChartColorTable::Current().GetColor(kGridColor);
    pen.style = ChartGdi::PenStyleDot;
    pen.width = 1;
}

// Points go to the positions of their x values in the x axis' own series, so that they fall on
// the ticks of a tick axis; every x value must follow the previous one in that series.
void TickPlotImp::DrawPlot(platform::DC& dc) {
    dc.SelectPen(ChartGdi::MakePen(pen));
    const ChartData positions = xAxis.GetSeries();
    const int32_t positionCount = CountOf(positions);
    int32_t m = 0;
    int32_t left = CountOf(ySeries);
    int32_t begin = 0;
    std::vector<platform::POINT> batch;
    while (left > 0) {
        const int32_t take = std::min(kPointsPerPolyline, left);
        batch.clear();
        for (int32_t i = begin; i < begin + take; ++i) {
            const double x = ValueAt(xSeries, i);
            do {
                if (ValueAt(positions, m) == x)
                    break;
                ++m;
            } while (m < positionCount);
            batch.push_back({PixelX(xAxis, m), PixelY(yAxis, ValueAt(ySeries, i))});
        }
        ChartGdi::Polyline(dc, pen, batch);
        left -= take;
        begin += take;
        // The next polyline starts at the last point of this one: the line stays continuous.
        if (left > 0) {
            ++left;
            --begin;
        }
    }
}

// Dotted lines at the axes' ticks, or at the values of the plot's own series when it has any;
// the first and the last position get no line, they lie on the plot's edges.
void GridPlotImp::DrawPlot(platform::DC& dc) {
    ChartPen linePen = pen;
    if (dc.IsPrinting()) {
        linePen = ChartPen{true, dc.GetTextColor(), ChartGdi::PenStyleDot, 0};
    } else {
        dc.SetBkColor(background.GetFillColor());
    }
    dc.SelectPen(ChartGdi::MakePen(linePen));
    const bool followTicks = CountOf(xSeries) == 0 && CountOf(ySeries) == 0;

    bool automatic = false;
    double minimum = 0.0;
    double maximum = 0.0;
    yAxis.GetRange(automatic, minimum, automatic, maximum, false);
    std::vector<int> positions;
    if (followTicks) {
        const RCArray<double> ticks = xAxis.GetHorizontalTicks();
        for (double tick : ticks.Items())
            positions.push_back(ChartGdi::Trunc(tick));
    } else {
        for (int32_t i = 0; i < CountOf(xSeries); ++i)
            positions.push_back(PixelX(xAxis, ValueAt(xSeries, i)));
    }
    const int top = ChartGdi::Trunc(yAxis.MapY(minimum)) + 1;
    const int bottom = ChartGdi::Trunc(yAxis.MapY(maximum));
    for (size_t i = 1; i + 1 < positions.size(); ++i)
        ChartGdi::Line(dc, linePen, {positions[i], top}, {positions[i], bottom});

    xAxis.GetRange(automatic, minimum, automatic, maximum, true);
    positions.clear();
    if (followTicks) {
        const RCArray<double> ticks = yAxis.GetVerticalTicks();
        for (double tick : ticks.Items())
            positions.push_back(ChartGdi::Trunc(tick));
    } else {
        for (int32_t i = 0; i < CountOf(ySeries); ++i)
            positions.push_back(PixelY(yAxis, ValueAt(ySeries, i)));
    }
    const int left = ChartGdi::Trunc(xAxis.MapX(minimum)) + 1;
    const int right = ChartGdi::Trunc(xAxis.MapX(maximum));
    for (size_t i = 1; i + 1 < positions.size(); ++i)
        ChartGdi::Line(dc, linePen, {left, positions[i]}, {right, positions[i]});
}

} // namespace TheTovrik
