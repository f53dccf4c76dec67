/*
 * Forwards the calls of an axis handle to the AxisImp body it holds. LoadFrom builds the body
 * class that the stored element type asks for. Drawing fills the body's mappings and tick lists,
 * and the pixel conversions and tick getters answer from those, so they need an earlier Draw. A
 * handle without a body must be tested with IsEmpty before it is used.
 */
#include "chart/Axis.h"

#include "chart/AxisImp.h"
#include "chart/ChartElementStore.h"
#include "chart/TickAxisImp.h"

namespace TheTovrik {

Axis::Axis() : ChartHandle(new AxisImp) {}

Axis::Axis(AxisImp* body, ShareBody) : ChartHandle(body) {}

Axis Axis::LoadFrom(ChartElementStore& editor, int32_t id) {
    AxisImp* body = nullptr;
    if (editor.IsType(id, ChartElementType::Axis))
        body = new AxisImp;
    else if (editor.IsType(id, ChartElementType::TickAxis))
        body = new TickAxisImp;
    // The handle holds the body before Load runs, so a throw during loading does not leave it
    // without an owner.
    Axis axis(body, ShareBody{});
    if (body)
        body->Load(editor, id);
    return axis;
}

void Axis::Save(ChartElementStore& editor, int32_t id) const {
    Imp().Save(editor, id);
}

void Axis::Draw(platform::DC* dc) const {
    Imp().Draw(*dc);
}

namespace {

// Imp() dereferences the body pointer, so an absent neighbour is passed on as null instead.
AxisImp* BodyOf(const Axis& axis) {
    return axis.IsEmpty() ? nullptr : &axis.Imp();
}

} // namespace

void Axis::Layout(const ChartRect& area, ChartRect& remaining, const Axis& bottom, const Axis& left,
                  const Axis& top, const Axis& right) const {
    Imp().Layout(area, remaining, BodyOf(bottom), BodyOf(left), BodyOf(top), BodyOf(right));
}

platform::SIZE Axis::GetLabelSize(bool horizontal) const {
    return Imp().GetLabelSize(horizontal);
}

double Axis::MapX(double value) const {
    return Imp().horizontalMapping.Map(value);
}

// Not mirrored: the tick for this value is drawn at top + bottom minus the pixel returned here.
double Axis::MapY(double value) const {
    return Imp().verticalMapping.Map(value);
}

double Axis::UnmapX(double pixel) const {
    return Imp().horizontalMapping.Unmap(pixel);
}

// The limits come back aligned to whole steps, fixed ones too, and the call can change the body's
// formatCode.
void Axis::GetRange(bool& automaticMinimum, double& minimum, bool& automaticMaximum, double& maximum,
                    bool horizontal) const {
    AxisImp& imp = Imp();
    automaticMinimum = !imp.fixedMinimumSet;
    automaticMaximum = !imp.fixedMaximumSet;
    int32_t unit = 0;
    imp.ComputeRange(minimum, maximum, unit, horizontal);
}

RCArray<double> Axis::GetHorizontalTicks() const {
    return Imp().horizontalTicks;
}

RCArray<double> Axis::GetVerticalTicks() const {
    return Imp().verticalTicks;
}

ChartData Axis::GetSeries() const {
    return Imp().series;
}

TextStyle Axis::GetTextStyle() const {
    return Imp().textStyle;
}

ChartRect Axis::GetRect() const {
    return Imp().rect;
}

bool Axis::IsVisible() const {
    return Imp().visible != 0;
}

int32_t Axis::GetPosition() const {
    return Imp().position;
}

void Axis::SetChart(const ChartHandle& chart) {
    Imp().chart = ChartWeakRef(chart);
}

ChartHandle Axis::GetChart() const {
    return Imp().chart.Lock();
}

AxisImp& Axis::Imp() const {
    return *static_cast<AxisImp*>(body_);
}

} // namespace TheTovrik
