/*
 * Holds the part of loading, saving and drawing that plot kinds share. A kind calls Load and Save
 * from its own overrides and adds its settings around them. Draw sets up clipping and background,
 * then hands over to the kind's DrawPlot, which uses ValueAt, CountOf, PixelX and PixelY to turn
 * series values into pixels.
 */
#include "chart/PlotImp.h"

#include "chart/Axis.h"
#include "chart/BackgroundImp.h"
#include "chart/ChartColorTable.h"
#include "chart/ChartData.h"
#include "chart/ChartElementStore.h"
#include "chart/ChartGdi.h"
#include "platform/gui/DC.h"
#include "util/KQException.h"
#include "util/Logger.h"

namespace TheTovrik {
namespace {
constexpr int32_t kDefaultColorCycle = 10;
} // namespace

PlotImp::PlotImp() : background(ChartColorIndex::GraphBlack, 0) {}

void PlotImp::ReleaseChildren() {
    background.Reset();
}

void PlotImp::Load(ChartElementStore& editor, int32_t id) {
    plotName.clear();
    editor.GetString(id, ChartProperty::Name, &plotName);
    // Has no initial value, so it may be read only when GetInt reports success.
    int32_t ref;
    if (editor.GetInt(id, ChartProperty::Background, &ref))
        background = editor.LoadBackground(ref);
    // Picks one of ten default colours from the id. The second remainder keeps ids below FirstPlot
    // in range: 13 above gives 3, and 1 below gives -1, then 9. The 64-bit subtraction cannot
    // overflow.
    const int32_t cycle = static_cast<int32_t>(
        ((static_cast<int64_t>(id) - ChartElementId::FirstPlot) % kDefaultColorCycle + kDefaultColorCycle) %
        kDefaultColorCycle);
    colorIndex = ChartColorIndex::FirstGraph + cycle;
    // Needs colorIndex from the line above, and must run before CreatePen so that the stored pen
    // is applied over a complete default.
    CreateDefaultPen();
    editor.CreatePen(id, pen);
    editor.GetRect(id, &rect);
    visible = 1;
    editor.GetInt(id, ChartProperty::Visible, &visible);
}

// Does not write the type; the moving average and text plots write it themselves before they call
// this.
void PlotImp::Save(ChartElementStore& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetText(id, ChartProperty::Name, plotName);
    if (background.IsDefined())
        editor.SetReference(id, ChartProperty::Background, editor.SaveBackground(background));
    editor.SetInt(id, ChartProperty::PlotExcluded, excluded);
    editor.SetInt(id, ChartProperty::PlotFormatCode, formatCode);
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

bool PlotImp::GetValueText(int32_t, std::string&, int32_t) {
    return false;
}

void PlotImp::Draw(platform::DC& dc) {
    if (!visible)
        return;
    const ChartRect area = rect;
    // The clip rectangle and whatever DrawPlot selects last until RestoreDC, which also runs after
    // a caught KQException, so the next plot starts with the old state.
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(ChartGdi::ToRECT(area));
    DrawBackground(dc, area);
    try {
        DrawPlot(dc);
    } catch (const KQException& e) {
        // Series that do not match (a value missing where the plot needs one) or a value format
        // the formatter refuses: the plot stops, the rest of the chart is still drawn.
        KQ_LOG(LogId::Error, "Chart plot of type " + std::to_string(type) + " not drawn completely (" +
                                 e.GetFile() + " line " + std::to_string(e.GetLine()) + ")");
    }
    dc.RestoreDC(saved);
}

void PlotImp::DrawBackground(platform::DC& dc, const ChartRect& area) const {
    background.Draw(&dc, area);
}

// Throwing here lets DrawPlot loops read two series by one index without comparing their lengths
// first; Draw catches the exception.
double PlotImp::ValueAt(const ChartData& series, int32_t index) {
    if (series.IsEmpty() || index < 0 || index >= series.GetSize())
        KQ_THROW_VALUE(3);
    return series.Elements()[static_cast<size_t>(index)].value;
}

// An empty handle counts as 0, so loops over it do not run.
int32_t PlotImp::CountOf(const ChartData& series) {
    return series.IsEmpty() ? 0 : series.GetSize();
}

int PlotImp::PixelX(const Axis& axis, double value) {
    return ChartGdi::Trunc(axis.MapX(value));
}

int PlotImp::PixelY(const Axis& axis, double value) const {
    // Mirrors the mapped value inside the rectangle. With top 10 and bottom 110, a mapped 30
    // becomes 90, and a mapped 10 lands on the bottom edge, 110.
    return rect.top + rect.bottom - ChartGdi::Trunc(axis.MapY(value));
}

void PlotImp::ReleasePlots() {}

} // namespace TheTovrik
