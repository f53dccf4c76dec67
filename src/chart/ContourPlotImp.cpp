#include "chart/ContourPlotImp.h"

#include "chart/ChartColorTable.h"
#include "chart/ChartGdi.h"
#include "platform/gui/DC.h"

#include "chart/ChartElementStore.h"

namespace TheTovrik {
namespace {
constexpr int32_t kCells = 18;
}

ContourPlotImp::ContourPlotImp(const ChartData& series, const Axis& axis)
    : TwoAxisPlotImp(axis), cells(series), colorAxis(axis) {
    type = PlotType::Contour;
}

void ContourPlotImp::ReleaseChildren() {
    cells.Reset();
    xAxis.Reset();
    yAxis.Reset();
    colorAxis.Reset();
    PlotImp::ReleaseChildren();
}

void ContourPlotImp::Load(ChartElementStore& editor, int32_t id) {
    if (!editor.IsType(id, PlotType::Contour))
        return;
    PlotImp::Load(editor, id);
    LoadSeries(editor, id, kCells, cells);
    LoadAxes(editor, id);
}

void ContourPlotImp::Save(ChartElementStore& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, PlotType::Contour);
    PlotImp::Save(editor, id);
    editor.SetSeriesReference(id, kCells, cells);
    SaveAxes(editor, id);
}

// One cell per unit step of both axes, rows from the y minimum on placed without the flip, each
// cell in the colour its value maps to through the colour axis. The colour is the palette
// entry of that index, which is the colour-table entry of the same index.
void ContourPlotImp::DrawPlot(platform::DC& dc) {
    bool automatic = false;
    double xMinimum = 0.0;
    double xMaximum = 0.0;
    double yMinimum = 0.0;
    double yMaximum = 0.0;
    xAxis.GetRange(automatic, xMinimum, automatic, xMaximum, true);
    yAxis.GetRange(automatic, yMinimum, automatic, yMaximum, false);
    if (!(xMinimum < xMaximum))
        return;
    int32_t k = 0;
    for (double y = yMinimum; y < yMaximum; y += 1.0) {
        const int top = ChartGdi::Trunc(yAxis.MapY(y));
        const int bottom = ChartGdi::Trunc(yAxis.MapY(y + 1.0));
        for (double x = xMinimum; x < xMaximum; x += 1.0) {
            const platform::RECT cell{ChartGdi::Trunc(xAxis.MapX(x)), top,
                                      ChartGdi::Trunc(xAxis.MapX(x + 1.0)), bottom};
            const int index = ChartGdi::Trunc(colorAxis.MapX(ValueAt(cells, k))) & 0xFFFF;
            dc.SetBkColor(ChartColorTable::Current().GetColor(index));
            dc.ExtTextOut(cell.left, cell.top, platform::ETO_OPAQUE, &cell, "");
            ++k;
        }
    }
}

} // namespace TheTovrik
