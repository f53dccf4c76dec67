#include "chart/ContourPlotImp.h"

#include "chart/ChartEditor.h"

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

void ContourPlotImp::Load(ChartEditor& editor, int32_t id) {
    if (!editor.IsType(id, PlotType::Contour))
        return;
    PlotImp::Load(editor, id);
    LoadSeries(editor, id, kCells, cells);
    LoadAxes(editor, id);
}

void ContourPlotImp::Save(ChartEditor& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, PlotType::Contour);
    PlotImp::Save(editor, id);
    editor.SetSeriesReference(id, kCells, cells);
    SaveAxes(editor, id);
}

} // namespace TheTovrik
