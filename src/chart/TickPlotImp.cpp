#include "chart/TickPlotImp.h"

#include "chart/ChartColorTable.h"
#include "chart/ChartEditor.h"

namespace TheTovrik {
namespace {
constexpr int32_t kPenStyleDot = 2;
constexpr int32_t kGridColor = 121;
} // namespace

void TickPlotImp::Load(ChartEditor& editor, int32_t id) {
    if (!editor.IsType(id, type))
        return;
    PlotImp::Load(editor, id);
    LoadSeriesPair(editor, id);
    LoadAxes(editor, id);
}

void TickPlotImp::Save(ChartEditor& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, type);
    PlotImp::Save(editor, id);
    SaveSeriesAndAxes(editor, id);
}

void GridPlotImp::CreateDefaultPen() {
    pen.created = true;
    pen.color = ChartColorTable::Current().GetColor(kGridColor);
    pen.style = kPenStyleDot;
    pen.width = 1;
}

} // namespace TheTovrik
