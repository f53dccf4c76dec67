/*
 * Draws one filled arrow for each value of the y series and converts the plot to and from its
 * stored element. Load turns away an element of another type, then reads the common plot
 * properties, the buy flag, the series pair and the axes; Save writes them back. The buy flag
 * decides both the colour and the direction of the arrows.
 */
#include "chart/BuySellPlotImp.h"

#include "chart/ChartColorTable.h"
#include "chart/ChartGdi.h"
#include "platform/gui/DC.h"

#include <array>

#include "chart/ChartElementStore.h"

namespace TheTovrik {
namespace {
constexpr int32_t kBuy = 29;
constexpr int32_t kBuyColor = 124;
constexpr int32_t kSellColor = 125;
} // namespace

BuySellPlotImp::BuySellPlotImp(const ChartData& series, const Axis& axis) : SeriesPairPlotImp(series, axis) {
    type = PlotType::BuySell;
    excluded = 1;
}

void BuySellPlotImp::Load(ChartElementStore& editor, int32_t id) {
    if (!editor.IsType(id, PlotType::BuySell))
        return;
    PlotImp::Load(editor, id);
    int32_t flag;
    // An element without the flag keeps the current value, which is a buy by default.
    if (editor.GetInt(id, kBuy, &flag))
        buy = flag != 0;
    LoadSeriesPair(editor, id);
    LoadAxes(editor, id);
}

void BuySellPlotImp::Save(ChartElementStore& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, PlotType::BuySell);
    PlotImp::Save(editor, id);
    editor.SetSeriesReference(id, XSeriesProperty, xSeries);
    editor.SetInt(id, kBuy, buy);
    editor.SetSeriesReference(id, YSeriesProperty, ySeries);
    SaveAxes(editor, id);
}

// An arrow with its tip on the point: pointing up below a buy, down above a sell, scaled by the
// width of the plot's pen.
void BuySellPlotImp::DrawPlot(platform::DC& dc) {
    static constexpr std::array<int, 8> dx{0, -3, -1, -1, 1, 1, 3, 1};
    static constexpr std::array<int, 8> dy{0, 6, 6, 13, 13, 6, 6, 1};
    const COLORREF color = ChartColorTable::Current().GetColor(buy ? kBuyColor : kSellColor);
    dc.SelectBrush(platform::Brush(color));
    // Outline and fill share one colour, so the plot's own pen gives only the scale of the marker.
    dc.SelectPen(platform::Pen(platform::PS_SOLID, 1, color));
    const int w = ChartGdi::LogPenWidth(pen);
    const int direction = buy ? 1 : -1;
    const int32_t n = CountOf(ySeries);
    std::array<platform::POINT, 8> marker;
    for (int32_t i = 0; i < n; ++i) {
        const int px = PixelX(xAxis, ValueAt(xSeries, i));
        const int tip = PixelY(yAxis, ValueAt(ySeries, i));
        // With w 2 and the point at pixel (100, 50), the second corner (-3, 6) lands on (94, 62)
        // for a buy and on (94, 38) for a sell.
        for (size_t j = 0; j < marker.size(); ++j)
            marker[j] = {px + dx[j] * w, tip + direction * dy[j] * w};
        dc.Polygon(marker);
    }
}

} // namespace TheTovrik
