#include "chart/CirclePlotImp.h"

#include "chart/ChartEditor.h"

namespace TheTovrik {
namespace {
constexpr int32_t kRadius = 29;
}

CirclePlotImp::CirclePlotImp(const ChartData& series, const Axis& axis) : SeriesPairPlotImp(series, axis) {
    type = PlotType::Circle;
    excluded = 1;
}

void CirclePlotImp::Load(ChartEditor& editor, int32_t id) {
    if (!editor.IsType(id, PlotType::Circle))
        return;
    PlotImp::Load(editor, id);
    editor.GetInt(id, kRadius, &radius);
    LoadSeriesPair(editor, id);
    LoadAxes(editor, id);
}

void CirclePlotImp::Save(ChartEditor& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, PlotType::Circle);
    PlotImp::Save(editor, id);
    editor.SetSeriesReference(id, XSeriesProperty, xSeries);
    editor.SetInt(id, kRadius, radius);
    editor.SetSeriesReference(id, YSeriesProperty, ySeries);
    SaveAxes(editor, id);
}

} // namespace TheTovrik
