/*
 * Forwards the chart's public calls to its ChartImp body, which holds the series, the change log
 * and the layout. Little is decided here: Load also ties the right axis to the chart, SetRect can
 * lay out at once, and the named axis getters go through GetAxis. SetMargins, and SetRect without
 * relayout, store their value and leave the layout as it was.
 */
#include "chart/Chart.h"

#include "chart/Axis.h"
#include "chart/AxisImp.h"
#include "chart/ChartImp.h"

namespace TheTovrik {

Chart::Chart() : ChartHandle(new ChartImp) {}

Chart::Chart(ChartImp* body, ShareBody) : ChartHandle(body) {}

// ShareBody picks the constructor that takes an existing body instead of making a new ChartImp.
// The result can be empty, so callers must check it before any call that goes through Imp().
Chart Chart::FromWeak(const ChartWeakRef& ref) {
    return Chart(static_cast<ChartImp*>(ref.Get()), ShareBody{});
}

void Chart::Load(ChartElementStore& editor, int32_t id) {
    Imp().Load(editor, id);
    // Hidden axes count here too. The position is tested so that only a right axis is linked,
    // whatever else the look-up may return.
    Axis right = GetRightAxis(false);
    if (right.GetPosition() == AxisImp::PositionRight)
        right.SetChart(*this);
}

void Chart::Save(ChartElementStore& editor, int32_t id) const {
    Imp().Save(editor, id);
}

void Chart::SetRect(const ChartRect& rect, int32_t relayout) {
    Imp().rect = rect;
    if (relayout)
        Imp().Layout();
}

void Chart::Layout() {
    Imp().Layout();
}

void Chart::Draw(platform::DC* dc) {
    Imp().Draw(*dc);
}

void Chart::SetMargins(const ChartPoint& margins) {
    Imp().margins = margins;
}

void Chart::SetTitleText(const std::string& text) {
    Imp().title.SetText(text);
}

void Chart::SetChangeNotifier(DataChangedNotifier* notifier) {
    Imp().notifier = notifier;
}

bool Chart::SetCursorPoint(const ChartPoint& point) {
    return Imp().SetCursorPoint(point);
}

bool Chart::MoveCursorPoint(int32_t flags, const ChartPoint& point) {
    return Imp().MoveCursorPoint(flags, point);
}

int32_t Chart::GetSeriesCount() const {
    return Imp().series.GetSize();
}

int32_t Chart::GetValueCount(int32_t series) const {
    return Imp().GetValueCount(series);
}

bool Chart::GetValue(int32_t series, int32_t index, double* out) const {
    return Imp().GetValue(series, index, out);
}

bool Chart::SetValue(int32_t series, int32_t index, double value) {
    return Imp().SetValue(series, index, value);
}

bool Chart::InsertValues(int32_t series, int32_t index, double value, int32_t count) {
    return Imp().InsertValues(series, index, value, count);
}

bool Chart::RemoveValues(int32_t series, int32_t index, int32_t count) {
    return Imp().RemoveValues(series, index, count);
}

bool Chart::IsValueChanged(int32_t series, int32_t index) const {
    return Imp().IsValueChanged(series, index);
}

int32_t Chart::GetChangeCount() const {
    return Imp().changes.GetSize();
}

bool Chart::GetChange(int32_t entry, ChangeElement* out) const {
    return Imp().GetChange(entry, out);
}

void Chart::ClearChanges() {
    Imp().ClearChanges();
}

Axis Chart::GetAxis(int32_t position, bool visibleOnly) const {
    return Imp().GetAxis(position, visibleOnly);
}

Axis Chart::GetBottomAxis(bool visibleOnly) const {
    return GetAxis(AxisImp::PositionBottom, visibleOnly);
}

Axis Chart::GetRightAxis(bool visibleOnly) const {
    return GetAxis(AxisImp::PositionRight, visibleOnly);
}

// Dereferences the body unchecked, so the handle must not be empty. A const handle still gives a
// mutable body, because const covers the pointer and not the ChartImp behind it.
ChartImp& Chart::Imp() const {
    return *static_cast<ChartImp*>(body_);
}

} // namespace TheTovrik
