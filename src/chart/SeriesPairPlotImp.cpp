#include "chart/SeriesPairPlotImp.h"

#include "chart/ChartEditor.h"

namespace TheTovrik {
SeriesPairPlotImp::SeriesPairPlotImp(const ChartData& series, const Axis& axis)
    : xSeries(series), ySeries(series), xAxis(axis), yAxis(axis) {}

void SeriesPairPlotImp::ReleaseChildren() {
    xSeries.Reset();
    ySeries.Reset();
    xAxis.Reset();
    yAxis.Reset();
    PlotImp::ReleaseChildren();
}

Axis SeriesPairPlotImp::GetAxis(int32_t index) const {
    return index == 1 ? yAxis : xAxis;
}

int32_t SeriesPairPlotImp::GetSeriesCount() const {
    return (xSeries.GetSize() > 1 ? 1 : 0) + (ySeries.GetSize() > 1 ? 1 : 0);
}

ChartData SeriesPairPlotImp::GetSeries(int32_t index) const {
    if (index == 1 || xSeries.GetSize() == 1)
        return ySeries;
    return xSeries;
}

void SeriesPairPlotImp::LoadSeries(ChartEditor& editor, int32_t id) {
    int32_t ref;
    if (editor.GetInt(id, XSeriesProperty, &ref))
        xSeries = editor.LoadChartData(ref);
    if (editor.GetInt(id, YSeriesProperty, &ref))
        ySeries = editor.LoadChartData(ref);
}

// A reference to an element that is no axis leaves the placeholder axis: a plot always draws
// against real axes.
void SeriesPairPlotImp::LoadAxes(ChartEditor& editor, int32_t id) {
    int32_t ref;
    if (editor.GetInt(id, XAxisProperty, &ref)) {
        if (Axis loaded = editor.LoadAxis(ref); !loaded.IsEmpty())
            xAxis = loaded;
    }
    if (editor.GetInt(id, YAxisProperty, &ref)) {
        if (Axis loaded = editor.LoadAxis(ref); !loaded.IsEmpty())
            yAxis = loaded;
    }
}

void SeriesPairPlotImp::SaveAxes(ChartEditor& editor, int32_t id) const {
    editor.SetReference(id, XAxisProperty, editor.SaveAxis(xAxis));
    editor.SetReference(id, YAxisProperty, editor.SaveAxis(yAxis));
}

} // namespace TheTovrik
