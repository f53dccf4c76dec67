/*
 * Forwards title calls to a TitleImp body held through ChartHandle. IsDefined, Layout and Draw
 * accept an empty handle; the other forwarding calls dereference the body and need one.
 */
#include "chart/Title.h"

#include "chart/TitleImp.h"

namespace TheTovrik {

Title::Title() : ChartHandle(new TitleImp) {}

Title::Title(TitleImp* body, ShareBody) : ChartHandle(body) {}

void Title::Load(ChartElementStore& editor, int32_t id) {
    Imp().Load(editor, id);
}

void Title::Save(ChartElementStore& editor, int32_t id) const {
    Imp().Save(editor, id);
}

bool Title::IsDefined() const {
    return body_ && body_->IsDefined();
}

void Title::SetText(const std::string& text) {
    Imp().text = text;
}

platform::SIZE Title::GetExtent() const {
    return Imp().GetExtent();
}

// An empty handle takes no room and draws nothing.
void Title::Layout(const ChartRect& area, ChartRect& remaining) const {
    if (body_)
        Imp().Layout(area, remaining);
    else
        remaining = area;
}

void Title::Draw(platform::DC* dc) const {
    if (body_)
        Imp().Draw(*dc);
}

// Constness stops at the handle: a const Title still gives out a body that can be changed. The
// cast is unchecked, so body_ must be a TitleImp.
TitleImp& Title::Imp() const {
    return *static_cast<TitleImp*>(body_);
}

} // namespace TheTovrik
