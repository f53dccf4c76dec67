#include "controls/CWebBrowser2.h"

#include "platform/gui/DC.h"

namespace TheTovrik {

using namespace platform;

CWebBrowser2::~CWebBrowser2() {
    DestroyWindow();
}

bool CWebBrowser2::Create(const RECT& rect, Window* parent, std::string_view windowText) {
    if (!Window::Create(parent, rect, windowText))
        return false;
    SetBackgroundColor(GetSysColor(COLOR_WINDOW));
    return true;
}

void CWebBrowser2::Navigate(const std::string& url) {
    location_ = url;
    ++navigations_;
    Invalidate(true);
}

void CWebBrowser2::SetVisible(bool visible) {
    visible_ = visible;
    Invalidate(true);
}

void CWebBrowser2::OnPaint(DC& dc) {
    if (!visible_)
        return;
    RECT rect = GetClientRect();
    rect.left += 2;
    rect.top += 2;
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(location_, rect, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}

} // namespace TheTovrik
