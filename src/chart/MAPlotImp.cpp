#include "chart/MAPlotImp.h"

#include "chart/ChartEditor.h"

namespace TheTovrik {
namespace {
constexpr int32_t kWindow = 9;
}

MAPlotImp::MAPlotImp(const ChartData& series, const Axis& axis) : SeriesPairPlotImp(series, axis) {
    type = PlotType::MovingAverage;
}

void MAPlotImp::Load(ChartEditor& editor, int32_t id) {
    if (!editor.IsType(id, PlotType::MovingAverage))
        return;
    PlotImp::Load(editor, id);
    LoadSeriesPair(editor, id);
    LoadAxes(editor, id);
    window = 1;
    editor.GetInt(id, kWindow, &window);
}

void MAPlotImp::Save(ChartEditor& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, PlotType::MovingAverage);
    PlotImp::Save(editor, id);
    SaveSeriesAndAxes(editor, id);
    editor.SetInt(id, kWindow, window);
}

} // namespace TheTovrik
