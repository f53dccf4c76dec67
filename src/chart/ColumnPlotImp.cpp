/*
 * Fills a column four pixels wide for each value of one series, with the index as x, in a fixed
 * entry of the colour table.
 */
#include "chart/ColumnPlotImp.h"

#include "chart/ChartGdi.h"
#include "platform/gui/DC.h"

#include "chart/ChartColorTable.h"
#include "chart/ChartElementStore.h"

namespace TheTovrik {
namespace {
constexpr int32_t kValues = 17;
constexpr int32_t kColumnColor = 113;
constexpr int32_t kColumnPenWidth = 4;
} // namespace

ColumnPlotImp::ColumnPlotImp(const ChartData& series, const Axis& axis)
    : TwoAxisPlotImp(axis), values(series) {
    type = PlotType::Column;
    // Sets the pen from the start; a virtual call in a constructor runs this class's version even
    // when a derived object is being built.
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

void ColumnPlotImp::Load(ChartElementStore& editor, int32_t id) {
    if (!editor.IsType(id, PlotType::Column))
        return;
    PlotImp::Load(editor, id);
    LoadSeries(editor, id, kValues, values);
    LoadAxes(editor, id);
}

void ColumnPlotImp::Save(ChartElementStore& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, PlotType::Column);
    PlotImp::Save(editor, id);
    editor.SetSeriesReference(id, kValues, values);
    SaveAxes(editor, id);
}

// Column i stands at the index i mapped through the x axis, down to the bottom of the plot.
void ColumnPlotImp::DrawPlot(platform::DC& dc) {
    dc.SelectPen(ChartGdi::MakePen(pen));
    // The fill takes its colour from the table and not from pen, so changing the pen leaves the
    // columns as they are.
    const platform::Brush brush(ChartColorTable::Current().GetColor(kColumnColor));
    const int32_t n = CountOf(values);
    for (int32_t i = 0; i < n; ++i) {
        const int x = PixelX(xAxis, i);
        const int y = PixelY(yAxis, ValueAt(values, i));
        // A value at or below the bottom edge gives no column. FillRect leaves out the right edge,
        // so x = 100 covers 98 to 101.
        if (y < rect.bottom)
            dc.FillRect(platform::RECT{x - 2, y, x + 2, rect.bottom}, brush);
    }
}

} // namespace TheTovrik
