#include "chart/BuySellPlotImp.h"

#include "chart/ChartEditor.h"

namespace TheTovrik {
namespace {
constexpr int32_t kBuy = 29;
}

BuySellPlotImp::BuySellPlotImp(const ChartData& series, const Axis& axis) : SeriesPairPlotImp(series, axis) {
    type = PlotType::BuySell;
    excluded = 1;
}

void BuySellPlotImp::Load(ChartEditor& editor, int32_t id) {
    if (!editor.IsType(id, PlotType::BuySell))
        return;
    PlotImp::Load(editor, id);
    int32_t flag;
    if (editor.GetInt(id, kBuy, &flag))
        buy = flag != 0;
    LoadSeriesPair(editor, id);
    LoadAxes(editor, id);
}

void BuySellPlotImp::Save(ChartEditor& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, PlotType::BuySell);
    PlotImp::Save(editor, id);
    editor.SetSeriesReference(id, XSeriesProperty, xSeries);
    editor.SetInt(id, kBuy, buy);
    editor.SetSeriesReference(id, YSeriesProperty, ySeries);
    SaveAxes(editor, id);
}

} // namespace TheTovrik
