/*
 * Keeps a chart on screen and listens to it. SetChart installs a chart handle, registers this
 * field as its notifier and fits it to the rectangle; later data edits come back through
 * OnDataChanged, which sets the chart-data flag. The mouse drives the chart's cursor through
 * SetHighlighted and OnMouseMove, and Paint draws the result. The chart itself remembers its
 * notifier and may be shared, so ReleaseChart has to run before chart_ is replaced or the field is
 * destroyed.
 */
#include "fields/ChartField.h"
#include "chart/ChartEditor.h"
#include "chart/ChartImp.h"
#include "chart/OffscreenDC.h"
#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"
#include "fields/FieldTypeCodes.h"
#include "interface/KQInterface.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"

namespace TheTovrik {

namespace {

ChartRect ToChartRect(const platform::RECT& rect) {
    return ChartRect{rect.left, rect.top, rect.right, rect.bottom};
}

} // namespace

ChartField::ChartField(int32_t id, FieldList* list) : BinaryField(id, list) {
    SetType(FT_CHART);
    SetEnabled(true);
    chart_.SetChangeNotifier(this);
    GetChangeFlags().Clear();
}

// The copy notifies itself of its own chart's edits, like any field that holds a chart.
ChartField::ChartField(const ChartField& other) : BinaryField(other) {
    ChartEditor saver;
    // Copying the handle would leave both fields sharing one chart, so it is saved and loaded back
    // as a separate one. If saving yields nothing, chart_ stays as default-constructed.
    if (std::unique_ptr<KQInterface> stored = saver.SaveChart(other.chart_)) {
        chart_.Reset();
        chart_ = ChartEditor().LoadChart(stored.get());
    }
    chart_.SetChangeNotifier(this);
}

ChartField::~ChartField() {
    ReleaseChart();
}

std::unique_ptr<BaseField> ChartField::Clone() const {
    return std::unique_ptr<BaseField>(new ChartField(*this));
}

// A shared chart may have been given to another field since, which is then its notifier; the check
// against this leaves that registration alone.
void ChartField::ReleaseChart() {
    if (chart_.IsEmpty())
        return;
    // Whoever else still holds the chart must not reach this field through it.
    if (chart_.Imp().notifier == this)
        chart_.SetChangeNotifier(nullptr);
    chart_.Reset();
}

void ChartField::OnDataChanged() {
    GetChangeFlags().Set(F_CHARTDATA);
}

void ChartField::SetChart(const Chart& chart) {
    if (chart.IsEmpty())
        return;
    // A chart that compares equal keeps the current handle and registration, but is still
    // retitled, refitted, flagged and laid out below.
    if (!(chart == chart_)) {
        ReleaseChart();
        chart_ = chart;
        chart_.SetChangeNotifier(this);
    }
    chart_.SetTitleText(GetTitle());
    chart_.SetRect(ToChartRect(GetRect()), 1);
    GetChangeFlags().Set(FieldFlags::F_VALUE);
    GetChangeFlags().Set(F_CHARTDATA);
    chart_.Layout();
    Invalidate();
}

void ChartField::SetHighlighted(bool highlighted, platform::DC*) {
    SetHighlightFlag(highlighted);
    // Only gaining the highlight places the cursor; losing it leaves the cursor where it was.
    if (!highlighted || chart_.IsEmpty())
        return;
    const platform::POINT point = CursorLogicalPoint();
    if (chart_.SetCursorPoint(ChartPoint{point.x, point.y})) {
        GetChangeFlags().Set(FieldFlags::F_VALUE);
        Invalidate();
    }
}

void ChartField::OnMouseMove(platform::DC&, platform::POINT) {
    if (!IsHighlighted() || chart_.IsEmpty())
        return;
    const platform::POINT point = CursorLogicalPoint();
    if (chart_.MoveCursorPoint(0, ChartPoint{point.x, point.y})) {
        if (FieldList* list = GetFieldList())
            list->InvalidateRect(&GetRect());
    }
}

void ChartField::Paint(platform::DC& dc) {
    if (chart_.IsEmpty())
        return;
    // The page gets the chart directly, without buffer or frame.
    if (dc.IsPrinting()) {
        chart_.Draw(&dc);
        return;
    }
    OffscreenDC buffer(&dc, ToChartRect(GetRect()));
    if (platform::DC* memory = buffer.GetDC()) {
        chart_.Draw(memory);
        buffer.Flush();
    }
    // Drawn after the flush, because the buffer spans the field's whole rectangle and would cover
    // the frame.
    if (ColorStyle() != ColorManager::LightBackground || GetPaintFrame() != 0)
        PaintFrame(dc);
}

bool ChartField::GetOpaqueRect(platform::DC&, platform::RECT& rect) {
    FieldList* list = GetFieldList();
    FieldListContainer* container = list ? list->GetContainer() : nullptr;
    const platform::POINT scroll = container ? container->GetDeviceScrollPosition() : platform::POINT{};
    rect = GetRect();
    rect.right -= scroll.x;
    rect.bottom -= scroll.y;
    return true;
}

} // namespace TheTovrik
