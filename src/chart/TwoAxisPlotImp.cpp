/*
 * Keeps the x and y axes of a plot and moves them, and data series, between the plot and the
 * element store. A stored property holds a reference to the axis or series element, which is
 * looked up when loading.
 */
#include "chart/TwoAxisPlotImp.h"

#include "chart/ChartElementStore.h"

namespace TheTovrik {
namespace {

// A reference to an element that is no axis leaves the placeholder axis: a plot always draws
// against real axes.
void LoadAxis(ChartElementStore& editor, int32_t id, int32_t prop, Axis& axis) {
    int32_t ref;
    if (!editor.GetInt(id, prop, &ref))
        return;
    if (Axis loaded = editor.LoadAxis(ref); !loaded.IsEmpty())
        axis = loaded;
}

} // namespace

void TwoAxisPlotImp::ReleaseChildren() {
    xAxis.Reset();
    yAxis.Reset();
    PlotImp::ReleaseChildren();
}

Axis TwoAxisPlotImp::GetAxis(int32_t index) const {
    // Any index but 1 gives the x axis.
    return index == 1 ? yAxis : xAxis;
}

void TwoAxisPlotImp::LoadAxes(ChartElementStore& editor, int32_t id) {
    LoadAxis(editor, id, XAxisProperty, xAxis);
    LoadAxis(editor, id, YAxisProperty, yAxis);
}

void TwoAxisPlotImp::SaveAxes(ChartElementStore& editor, int32_t id) const {
    editor.SetReference(id, XAxisProperty, editor.SaveAxis(xAxis));
    editor.SetReference(id, YAxisProperty, editor.SaveAxis(yAxis));
}

void TwoAxisPlotImp::LoadSeries(ChartElementStore& editor, int32_t id, int32_t prop, ChartData& series) {
    int32_t ref;
    // Unlike in LoadAxis, a found reference replaces the series without a test for an empty
    // result.
    if (editor.GetInt(id, prop, &ref))
        series = editor.LoadChartData(ref);
}

} // namespace TheTovrik
