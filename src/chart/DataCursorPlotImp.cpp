#include "chart/DataCursorPlotImp.h"

#include "chart/ChartColorTable.h"
#include "chart/ChartEditor.h"
#include "chart/Plot.h"

namespace TheTovrik {

DataCursorPlotImp::DataCursorPlotImp(const ChartData& series, const Axis& axis)
    : SeriesPairPlotImp(series, axis) {
    type = PlotType::DataCursor;
    excluded = 1;
}

void DataCursorPlotImp::ReleaseChildren() {
    plots.Clear();
    SeriesPairPlotImp::ReleaseChildren();
}

void DataCursorPlotImp::Load(ChartEditor& editor, int32_t id) {
    if (!editor.IsType(id, PlotType::DataCursor))
        return;
    PlotImp::Load(editor, id);
    editor.GetInt(id, XSeriesProperty, &cursor.x);
    editor.GetInt(id, YSeriesProperty, &cursor.y);
    LoadAxes(editor, id);
}

void DataCursorPlotImp::Save(ChartEditor& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, PlotType::DataCursor);
    PlotImp::Save(editor, id);
    editor.SetInt(id, XSeriesProperty, cursor.x);
    editor.SetInt(id, YSeriesProperty, cursor.y);
    SaveAxes(editor, id);
}

bool DataCursorPlotImp::SetCursorPoint(const ChartPoint& point) {
    cursor = point;
    return true;
}

bool DataCursorPlotImp::MoveCursorPoint(int32_t, const ChartPoint& point) {
    if (point == cursor)
        return false;
    cursor = point;
    return true;
}

void DataCursorPlotImp::CreateDefaultPen() {
    pen.created = true;
    pen.color = ChartColorTable::Current().GetColor(ChartColorIndex::GraphWhite);
    pen.style = PenStyleSolid;
    pen.width = 1;
}

void DataCursorPlotImp::SetPlots(const RCArray<Plot>& array) {
    plots = ChartWeakRef(array);
}

// The array belongs to the chart, which releases its plots itself.
void DataCursorPlotImp::ReleasePlots() {
    plots.Clear();
}

} // namespace TheTovrik
