/*
 * Manages the x and y series of a plot: releasing, counting, loading and saving them, with the
 * axes saved after the series.
 */
#include "chart/SeriesPairPlotImp.h"

#include "chart/ChartElementStore.h"

namespace TheTovrik {

void SeriesPairPlotImp::ReleaseChildren() {
    xSeries.Reset();
    ySeries.Reset();
    TwoAxisPlotImp::ReleaseChildren();
}

// A series of one value or none is not counted.
int32_t SeriesPairPlotImp::GetSeriesCount() const {
    return (xSeries.GetSize() > 1 ? 1 : 0) + (ySeries.GetSize() > 1 ? 1 : 0);
}

ChartData SeriesPairPlotImp::GetSeries(int32_t index) const {
    // When x holds a single value, y answers for index 0 too. With 1 x value and 50 y values the
    // count is 1, and GetSeries(0) gives y.
    if (index == 1 || xSeries.GetSize() == 1)
        return ySeries;
    return xSeries;
}

void SeriesPairPlotImp::LoadSeriesPair(ChartElementStore& editor, int32_t id) {
    LoadSeries(editor, id, XSeriesProperty, xSeries);
    LoadSeries(editor, id, YSeriesProperty, ySeries);
}

void SeriesPairPlotImp::SaveSeriesAndAxes(ChartElementStore& editor, int32_t id) const {
    editor.SetSeriesReference(id, XSeriesProperty, xSeries);
    editor.SetSeriesReference(id, YSeriesProperty, ySeries);
    SaveAxes(editor, id);
}

} // namespace TheTovrik
