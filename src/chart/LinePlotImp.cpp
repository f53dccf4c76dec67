#include "chart/LinePlotImp.h"

#include "chart/ChartEditor.h"

namespace TheTovrik {
namespace {
constexpr int32_t kFillColor = 28;
constexpr int32_t kFillFlag = 29;
} // namespace

LinePlotImp::LinePlotImp(const ChartData& series, const Axis& axis, int32_t kind, int32_t fill)
    : SeriesPairPlotImp(series, axis), fillColorIndex(fill) {
    type = kind;
}

void LinePlotImp::Load(ChartEditor& editor, int32_t id) {
    if (!editor.IsType(id, type))
        return;
    PlotImp::Load(editor, id);
    editor.GetColorIndex(id, kFillColor, &fillColorIndex);
    int32_t flag;
    if (editor.GetInt(id, kFillFlag, &flag))
        fillFlag = flag != 0;
    LoadSeriesPair(editor, id);
    LoadAxes(editor, id);
}

void LinePlotImp::Save(ChartEditor& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, type);
    PlotImp::Save(editor, id);
    editor.SetSeriesReference(id, XSeriesProperty, xSeries);
    editor.SetInt(id, kFillColor, fillColorIndex);
    editor.SetInt(id, kFillFlag, fillFlag);
    editor.SetSeriesReference(id, YSeriesProperty, ySeries);
    SaveAxes(editor, id);
}

} // namespace TheTovrik
