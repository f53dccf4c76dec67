/*
 * Runs the conversion between a chart and a KQInterface and passes the element calls on to the
 * ChartEditorImp body. LoadChart and SaveChart put the interface into the body, let the chart load
 * or save itself through it from the root element, and take the interface out again. The other
 * methods work on that same state, so they reach stored data only while a conversion is under way.
 */
#include "chart/ChartEditor.h"

#include "chart/Chart.h"
#include "chart/ChartEditorImp.h"
#include "chart/ChartTypes.h"
#include "interface/InterfaceTypes.h"
#include "interface/KQInterface.h"

namespace TheTovrik {
namespace {

// Ids before the first of each kind: a save counts up from these.
constexpr int32_t kSeriesCounterStart = ChartElementId::FirstSeries - 1;
constexpr int32_t kPlotCounterStart = ChartElementId::FirstPlot - 1;
constexpr int32_t kOtherCounterStart = ChartElementId::FirstOther - 1;

} // namespace

ChartEditor::ChartEditor() : ChartHandle(new ChartEditorImp) {}

ChartEditorImp& ChartEditor::Imp() const {
    return *static_cast<ChartEditorImp*>(body_);
}

// With no source the result is a fresh default chart, not an empty handle.
Chart ChartEditor::LoadChart(KQInterface* source) {
    Chart chart;
    if (!source)
        return chart;
    Imp().interface = source;
    chart.Load(Imp(), ChartElementId::Chart);
    // The body lives on after this call and does not own source, so it must not keep the pointer.
    Imp().interface = nullptr;
    return chart;
}

std::unique_ptr<KQInterface> ChartEditor::SaveChart(const Chart& chart) {
    auto target = std::make_unique<KQInterface>(InterfaceKindGeneral, 0);
    ChartEditorImp& imp = Imp();
    imp.interface = target.get();
    // SaveOnce raises a counter before using it, so starting one below makes the first series get
    // exactly FirstSeries. The counters must be set before the chart saves, since that hands out
    // the ids.
    imp.seriesCounter = kSeriesCounterStart;
    imp.plotCounter = kPlotCounterStart;
    imp.otherCounter = kOtherCounterStart;
    chart.Save(imp, ChartElementId::Chart);
    // The maps stay filled: a body met in this save would be found again and not written to
    // another target, so the next conversion needs a new editor.
    imp.seriesCounter = 0;
    imp.plotCounter = 0;
    imp.otherCounter = 0;
    imp.interface = nullptr;
    return target;
}

Axis ChartEditor::LoadAxis(int32_t id) {
    return Imp().LoadAxis(id);
}

Background ChartEditor::LoadBackground(int32_t id) {
    return Imp().LoadBackground(id);
}

ChartData ChartEditor::LoadChartData(int32_t id) {
    return Imp().LoadChartData(id);
}

Legend ChartEditor::LoadLegend(int32_t id, const RCArray<Plot>& plots) {
    return Imp().LoadLegend(id, plots);
}

Plot ChartEditor::LoadPlot(int32_t id) {
    return Imp().LoadPlot(id);
}

TextStyle ChartEditor::LoadTextStyle(int32_t id) {
    return Imp().LoadTextStyle(id);
}

Title ChartEditor::LoadTitle(int32_t id) {
    return Imp().LoadTitle(id);
}

// The savers rely on the counters that SaveChart sets; outside a save these are back at 0 and not
// at the start of their id range.
int32_t ChartEditor::SaveAxis(const Axis& axis) {
    return Imp().SaveAxis(axis);
}

int32_t ChartEditor::SaveBackground(const Background& background) {
    return Imp().SaveBackground(background);
}

int32_t ChartEditor::SaveChartData(const ChartData& series) {
    return Imp().SaveChartData(series);
}

int32_t ChartEditor::SaveLegend(const Legend& legend) {
    return Imp().SaveLegend(legend);
}

int32_t ChartEditor::SavePlot(const Plot& plot) {
    return Imp().SavePlot(plot);
}

int32_t ChartEditor::SaveTextStyle(const TextStyle& style) {
    return Imp().SaveTextStyle(style);
}

int32_t ChartEditor::SaveTitle(const Title& title) {
    return Imp().SaveTitle(title);
}

// LoadChart and SaveChart set this for their own duration. With nullptr, property reads find
// nothing and writes do nothing.
KQInterface* ChartEditor::GetInterface() const {
    return Imp().GetInterface();
}

bool ChartEditor::IsType(int32_t id, int32_t type) const {
    return Imp().IsType(id, type);
}

bool ChartEditor::GetColorIndex(int32_t id, int32_t prop, int32_t* out) const {
    return Imp().GetColorIndex(id, prop, out);
}

bool ChartEditor::GetPoint(int32_t id, ChartPoint* out) const {
    return Imp().GetPoint(id, out);
}

bool ChartEditor::GetRect(int32_t id, ChartRect* out) const {
    return Imp().GetRect(id, out);
}

bool ChartEditor::CreatePen(int32_t id, ChartPen& pen) const {
    return Imp().CreatePen(id, pen);
}

void ChartEditor::SetInt(int32_t id, int32_t prop, int32_t value) {
    Imp().SetInt(id, prop, value);
}

void ChartEditor::SetPoint(int32_t id, const ChartPoint& point) {
    Imp().SetPoint(id, point);
}

void ChartEditor::SetRect(int32_t id, const ChartRect& rect) {
    Imp().SetRect(id, rect);
}

bool ChartEditor::StorePen(int32_t id, const ChartPen& pen) {
    return Imp().StorePen(id, pen);
}

} // namespace TheTovrik
