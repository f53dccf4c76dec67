#include "chart/ColumnPlotImp.h"

#include "chart/ChartColorTable.h"
#include "chart/ChartEditor.h"

namespace TheTovrik {
namespace {
constexpr int32_t kValues = 17;
constexpr int32_t kColumnColor = 113;
constexpr int32_t kColumnPenWidth = 4;
} // namespace

ColumnPlotImp::ColumnPlotImp(const ChartData& series, const Axis& axis)
    : TwoAxisPlotImp(axis), values(series) {
    type = PlotType::Column;
    CreateDefaultPen();
}

void ColumnPlotImp::ReleaseChildren() {
    values.Reset();
    TwoAxisPlotImp::ReleaseChildren();
}

void ColumnPlotImp::CreateDefaultPen() {
    pen.created = true;
    pen.color = ChartColorTable::Current().GetColor(kColumnColor);
    pen.style = PenStyleSolid;
    pen.width = kColumnPenWidth;
}

void ColumnPlotImp::Load(ChartEditor& editor, int32_t id) {
    if (!editor.IsType(id, PlotType::Column))
        return;
    PlotImp::Load(editor, id);
    LoadSeries(editor, id, kValues, values);
    LoadAxes(editor, id);
}

void ColumnPlotImp::Save(ChartEditor& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, PlotType::Column);
    PlotImp::Save(editor, id);
    editor.SetSeriesReference(id, kValues, values);
    SaveAxes(editor, id);
}

} // namespace TheTovrik
