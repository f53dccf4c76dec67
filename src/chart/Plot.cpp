/*
 * Forwards plot calls through a handle to the PlotImp body it refers to, where the virtual methods
 * select the behaviour of the kind. LoadFrom creates a body from a stored element; the other
 * methods need a handle that already has one.
 */
#include "chart/Plot.h"

#include "chart/Axis.h"
#include "chart/ChartData.h"
#include "chart/ChartElementStore.h"
#include "chart/PlotImp.h"

namespace TheTovrik {

Plot::Plot(PlotImp* body, ShareBody) : ChartHandle(body) {}

Plot Plot::LoadFrom(ChartElementStore& editor, int32_t id, PlotMaker make) {
    int32_t type = 0;
    int32_t excluded = 0;
    int32_t formatCode = 0;
    editor.GetInt(id, ChartProperty::Type, &type);
    editor.GetInt(id, ChartProperty::PlotExcluded, &excluded);
    editor.GetInt(id, ChartProperty::PlotFormatCode, &formatCode);
    // The type has to be read before this, since it decides which class make creates.
    Plot plot(make(type), ShareBody{});
    if (plot.IsEmpty())
        return plot;
    PlotImp& body = plot.Imp();
    body.Load(editor, id);
    // These three are set after Load and replace what the constructor chose. A text plot, for
    // example, starts with excluded at 1 but takes the value read here, which is 0 when the
    // element has none.
    body.type = type;
    body.excluded = excluded;
    body.formatCode = formatCode;
    return plot;
}

void Plot::Save(ChartElementStore& editor, int32_t id) const {
    Imp().Save(editor, id);
}

bool Plot::SetCursorPoint(const ChartPoint& point) {
    return Imp().SetCursorPoint(point);
}

bool Plot::MoveCursorPoint(int32_t flags, const ChartPoint& point) {
    return Imp().MoveCursorPoint(flags, point);
}

int32_t Plot::GetAxisCount() const {
    return Imp().GetAxisCount();
}

Axis Plot::GetAxis(int32_t index) const {
    return Imp().GetAxis(index);
}

void Plot::SetPlots(const RCArray<Plot>& plots) {
    Imp().SetPlots(plots);
}

void Plot::ReleasePlots() {
    Imp().ReleasePlots();
}

void Plot::Draw(platform::DC* dc) const {
    Imp().Draw(*dc);
}

bool Plot::GetValueText(int32_t x, std::string& text, int32_t formatCode) const {
    return Imp().GetValueText(x, text, formatCode);
}

int32_t Plot::GetFormatCode() const {
    return Imp().formatCode;
}

void Plot::SetRect(const ChartRect& rect) {
    Imp().rect = rect;
}

bool Plot::IsVisible() const {
    return Imp().visible != 0;
}

int32_t Plot::GetType() const {
    return Imp().type;
}

std::string Plot::GetName() const {
    return Imp().plotName;
}

ChartPen Plot::GetPen() const {
    return Imp().pen;
}

int32_t Plot::IsExcluded() const {
    return Imp().excluded;
}

// Dereferences body_ without a test, so callers check IsEmpty first where the handle may be empty.
// The body is writable even through a const handle.
PlotImp& Plot::Imp() const {
    return *static_cast<PlotImp*>(body_);
}

} // namespace TheTovrik
