/*
 * Draws a series pair as a line, with an optional fill towards zero, and works out the value at a
 * pixel column for the data cursor. DrawPlot collects the mapped points once, builds the fill
 * polygons along the way and draws the line last, so it lies on top. GetValueText searches the x
 * series from both ends and interpolates between the neighbours it finds, which needs x values in
 * rising order. VolumePlotImp replaces the drawing with one filled area.
 */
#include "chart/LinePlotImp.h"

#include "chart/AxisImp.h"
#include "chart/ChartColorTable.h"
#include "chart/ChartElementStore.h"
#include "chart/ChartGdi.h"
#include "platform/gui/DC.h"
#include "util/ValueFormat.h"

#include <vector>

namespace TheTovrik {
namespace {
constexpr int32_t kAreaFillColor = 28;
constexpr int32_t kAreaFillFlag = 29;
constexpr size_t kCursorValueTextLimit = 24;
} // namespace

LinePlotImp::LinePlotImp(const ChartData& series, const Axis& axis, int32_t kind, int32_t fill)
    : SeriesPairPlotImp(series, axis), fillColorIndex(fill) {
    // The caller chooses the type, so the class can serve several; Load accepts only elements of
    // the type set here.
    type = kind;
}

void LinePlotImp::Load(ChartElementStore& editor, int32_t id) {
    if (!editor.IsType(id, type))
        return;
    PlotImp::Load(editor, id);
    editor.GetColorIndex(id, kAreaFillColor, &fillColorIndex);
    int32_t flag;
    if (editor.GetInt(id, kAreaFillFlag, &flag))
        fillFlag = flag != 0;
    LoadSeriesPair(editor, id);
    LoadAxes(editor, id);
}

void LinePlotImp::Save(ChartElementStore& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, type);
    PlotImp::Save(editor, id);
    editor.SetSeriesReference(id, XSeriesProperty, xSeries);
    editor.SetInt(id, kAreaFillColor, fillColorIndex);
    editor.SetInt(id, kAreaFillFlag, fillFlag);
    editor.SetSeriesReference(id, YSeriesProperty, ySeries);
    SaveAxes(editor, id);
}

// The fill covers the area between the line and the zero line, one polygon for each run of
// points on one side of it: from the run's start on the zero line along its points and back to
// the zero line below the point that closed it.
void LinePlotImp::DrawPlot(platform::DC& dc) {
    dc.SelectBrush(platform::Brush(ChartColorTable::Current().GetColor(fillColorIndex)));
    const int32_t n = CountOf(ySeries);
    std::vector<platform::POINT> line;
    line.reserve(static_cast<size_t>(n));
    const int zeroY = PixelY(yAxis, 0.0);
    std::vector<platform::POINT> run;
    int runStartX = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double y = ValueAt(ySeries, i);
        line.push_back({PixelX(xAxis, ValueAt(xSeries, i)), PixelY(yAxis, y)});
        if (!fillFlag)
            continue;
        if (i == 0)
            runStartX = line[0].x;
        if (run.empty()) {
            // A run opens on the zero line, at the first point's x or where the previous run
            // closed, and goes on to the current point.
            run = {{runStartX, zeroY}, line.back()};
            continue;
        }
        // i is at least 1 here, because the first point finds run empty and opens it.
        const double previous = ValueAt(ySeries, i - 1);
        // Values 2, 3, -1, -2 at x = 10, 20, 30, 40 close the first polygon on the zero line at x
        // = 30. The next one starts there and goes on to the point at 40, so the point of -1
        // itself is in neither.
        if ((previous < 0 && y >= 0) || (previous > 0 && y <= 0)) {
            run.push_back({line.back().x, zeroY});
            dc.Polygon(run);
            run.clear();
            runStartX = line.back().x;
        } else {
            run.push_back(line.back());
        }
    }
    // Closes the run still open below the last point; if that point has just closed one, nothing
    // is left to fill.
    if (!run.empty()) {
        run.push_back({line.back().x, zeroY});
        dc.Polygon(run);
    }
    dc.SelectPen(ChartGdi::MakePen(pen));
    ChartGdi::Polyline(dc, pen, line);
}

bool LinePlotImp::GetValueText(int32_t x, std::string& text, int32_t code) {
    const int32_t count = CountOf(xSeries);
    if (count == 0)
        return false;
    const int32_t last = count - 1;
    int32_t j = 0;
    double px = xAxis.MapX(ValueAt(xSeries, 0));
    // Truncating lets the first point answer for its whole pixel column: mapped to 100.6 it is
    // found at x = 100, with low and high both 0.
    if (x < ChartGdi::Trunc(px))
        return false;
    while (px < x && j < last)
        px = xAxis.MapX(ValueAt(xSeries, ++j));
    // high is the first point at or right of x, and low below is the last one at or left of it.
    const int32_t high = j;
    j = last;
    px = xAxis.MapX(ValueAt(xSeries, last));
    if (px < x)
        return false;
    while (px > x && j > 0)
        px = xAxis.MapX(ValueAt(xSeries, --j));
    const int32_t low = j;
    double t = 0.0;
    if (low != high) {
        const double lowX = ChartGdi::Trunc(xAxis.MapX(ValueAt(xSeries, low)));
        const double highX = ChartGdi::Trunc(xAxis.MapX(ValueAt(xSeries, high)));
        // Neighbours on one pixel column: the lower one's value.
        if (highX != lowX)
            t = (x - lowX) / (highX - lowX);
    }
    const double lowValue = ValueAt(ySeries, low);
    const double value = lowValue + (ValueAt(ySeries, high) - lowValue) * t;
    if (code == 0)
        code = yAxis.Imp().formatCode;
    text = ValueFormat().FormatDateTime(value, code);
    if (text.size() > kCursorValueTextLimit)
        text.resize(kCursorValueTextLimit);
    return true;
}

// The area under the points down to the bottom of the plot, without an outline.
void VolumePlotImp::DrawPlot(platform::DC& dc) {
    const int32_t n = CountOf(ySeries);
    // The corners below are taken from the first and last point, which an empty series does not
    // have.
    if (n == 0)
        return;
    std::vector<platform::POINT> area;
    area.reserve(static_cast<size_t>(n) + 2);
    for (int32_t i = 0; i < n; ++i)
        area.push_back({PixelX(xAxis, ValueAt(xSeries, i)), PixelY(yAxis, ValueAt(ySeries, i))});
    // Below the last point first, then below the first one, so that the outline runs round without
    // crossing itself.
    area.push_back({area.back().x, rect.bottom});
    area.push_back({area.front().x, rect.bottom});
    dc.SelectPen(platform::Pen::Null());
    dc.SelectBrush(platform::Brush(ChartColorTable::Current().GetColor(fillColorIndex)));
    dc.Polygon(area);
}

} // namespace TheTovrik
