#include "chart/Axis.h"

#include "chart/AxisImp.h"
#include "chart/Chart.h"
#include "chart/ChartEditor.h"
#include "chart/TickAxisImp.h"

namespace TheTovrik {

Axis::Axis() : ChartHandle(new AxisImp) {}

Axis::Axis(AxisImp* body, ShareBody) : ChartHandle(body) {}

Axis Axis::LoadFrom(ChartEditor& editor, int32_t id) {
    AxisImp* body = nullptr;
    if (editor.IsType(id, ChartElementType::Axis))
        body = new AxisImp;
    else if (editor.IsType(id, ChartElementType::TickAxis))
        body = new TickAxisImp;
    Axis axis(body, ShareBody{});
    if (body)
        body->Load(editor, id);
    return axis;
}

void Axis::Save(ChartEditor& editor, int32_t id) const {
    Imp().Save(editor, id);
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

void Axis::SetChart(const Chart& chart) {
    Imp().chart = ChartWeakRef(chart);
}

Chart Axis::GetChart() const {
    return Chart::FromWeak(Imp().chart);
}

AxisImp& Axis::Imp() const {
    return *static_cast<AxisImp*>(body_);
}

} // namespace TheTovrik
