#include "chart/PlotImp.h"

#include "chart/Axis.h"
#include "chart/BackgroundImp.h"
#include "chart/ChartColorTable.h"
#include "chart/ChartData.h"
#include "chart/ChartEditor.h"
#include "chart/Plot.h"

namespace TheTovrik {
namespace {
constexpr int32_t kExcluded = 4;
constexpr int32_t kFormatCode = 36;
constexpr int32_t kDefaultColorCycle = 10;
} // namespace

PlotImp::PlotImp() : background(ChartColorIndex::GraphBlack, 0) {}

void PlotImp::ReleaseChildren() {
    background.Reset();
}

void PlotImp::Load(ChartEditor& editor, int32_t id) {
    plotName.clear();
    editor.GetString(id, ChartProperty::Name, &plotName);
    int32_t ref;
    if (editor.GetInt(id, ChartProperty::Background, &ref))
        background = editor.LoadBackground(ref);
    const int32_t cycle = static_cast<int32_t>(
        ((static_cast<int64_t>(id) - ChartElementId::FirstPlot) % kDefaultColorCycle + kDefaultColorCycle) %
        kDefaultColorCycle);
    colorIndex = ChartColorIndex::FirstGraph + cycle;
    CreateDefaultPen();
    editor.CreatePen(id, pen);
    editor.GetRect(id, &rect);
    visible = 1;
    editor.GetInt(id, ChartProperty::Visible, &visible);
}

void PlotImp::Save(ChartEditor& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetText(id, ChartProperty::Name, plotName);
    if (background.IsDefined())
        editor.SetReference(id, ChartProperty::Background, editor.SaveBackground(background));
    editor.SetInt(id, kExcluded, excluded);
    editor.SetInt(id, kFormatCode, formatCode);
    editor.StorePen(id, pen);
    editor.SetRect(id, rect);
    editor.SetInt(id, ChartProperty::Visible, visible);
}

bool PlotImp::SetCursorPoint(const ChartPoint&) {
    return false;
}

bool PlotImp::MoveCursorPoint(int32_t, const ChartPoint&) {
    return false;
}

void PlotImp::CreateDefaultPen() {
    pen.created = true;
    pen.color = ChartColorTable::Current().GetColor(colorIndex);
    pen.style = PenStyleSolid;
    pen.width = 1;
}

void PlotImp::SetPlots(const RCArray<Plot>&) {}

void PlotImp::ReleasePlots() {}

} // namespace TheTovrik
