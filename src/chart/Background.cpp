/*
 * Forwards a background's loading, saving and drawing to a shared BackgroundImp body, which holds
 * the settings and does the painting.
 */
#include "chart/Background.h"

#include "chart/BackgroundImp.h"

namespace TheTovrik {

Background::Background() : ChartHandle(new BackgroundImp) {}

Background::Background(int32_t fillColorIndex, int32_t style)
    : ChartHandle(new BackgroundImp(fillColorIndex, style)) {}

Background::Background(BackgroundImp* body, ShareBody) : ChartHandle(body) {}

void Background::Load(ChartElementStore& editor, int32_t id) {
    Imp().Load(editor, id);
}

void Background::Save(ChartElementStore& editor, int32_t id) const {
    Imp().Save(editor, id);
}

// A handle without a body counts as undefined; the body is asked only when there is one.
bool Background::IsDefined() const {
    return body_ && body_->IsDefined();
}

void Background::Draw(platform::DC* dc, const ChartRect& rect) const {
    if (body_)
        Imp().Draw(*dc, rect);
}

COLORREF Background::GetFillColor() const {
    return Imp().GetFillColor();
}

// Dereferences body_ unchecked, so callers other than Draw need a body.
BackgroundImp& Background::Imp() const {
    return *static_cast<BackgroundImp*>(body_);
}

} // namespace TheTovrik
