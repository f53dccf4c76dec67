/*
 * Forwards calls to a LegendImp body that holds all the state; an empty handle can be laid out,
 * drawn and asked whether it is defined, but the other calls need a body.
 */
#include "chart/Legend.h"

#include "chart/LegendImp.h"
#include "chart/Plot.h"

namespace TheTovrik {

Legend::Legend() : ChartHandle(new LegendImp) {}

Legend::Legend(const RCArray<Plot>& plots, int32_t position) : ChartHandle(new LegendImp) {
    Imp().plots = ChartWeakRef(plots);
    Imp().position = position;
    // A new body starts hidden, so it has to be switched on here.
    Imp().shown = 1;
}

Legend::Legend(LegendImp* body, ShareBody) : ChartHandle(body) {}

void Legend::Load(ChartElementStore& editor, int32_t id) {
    Imp().Load(editor, id);
}

void Legend::Save(ChartElementStore& editor, int32_t id) const {
    Imp().Save(editor, id);
}

bool Legend::IsDefined() const {
    return body_ && body_->IsDefined();
}

void Legend::SetPlots(const RCArray<Plot>& plots) {
    Imp().plots = ChartWeakRef(plots);
}

RCArray<Plot> Legend::GetPlots() const {
    return RCArray<Plot>::FromWeak(Imp().plots);
}

// Without a body the legend takes no room and the whole area remains.
void Legend::Layout(const ChartRect& area, ChartRect& remaining) const {
    if (body_)
        Imp().Layout(area, remaining);
    else
        remaining = area;
}

void Legend::Draw(platform::DC* dc) const {
    if (body_)
        Imp().Draw(*dc);
}

// Dereferences body_ unchecked, so callers must know there is one.
LegendImp& Legend::Imp() const {
    return *static_cast<LegendImp*>(body_);
}

} // namespace TheTovrik
