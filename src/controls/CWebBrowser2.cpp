/*
 * Hosts a browser control and keeps the last address requested, the number of requests and the
 * visibility asked for.
 */
#include "controls/CWebBrowser2.h"

namespace TheTovrik {

using namespace platform;

CWebBrowser2::~CWebBrowser2() {
    DestroyWindow();
}

bool CWebBrowser2::Create(const RECT& rect, Window* parent, std::string_view windowText) {
    if (!CreateBrowser(parent, rect, kControlId))
        return false;
    SetWindowText(windowText);
    SetBackgroundColor(GetSysColor(COLOR_WINDOW));
    return true;
}

void CWebBrowser2::Navigate(const std::string& url) {
    // Recorded before the base class acts, so an address it refuses still counts and becomes the
    // location.
    location_ = url;
    ++navigations_;
    BrowserControl::Navigate(url);
}

void CWebBrowser2::SetVisible(bool visible) {
    visible_ = visible;
    ShowPage(visible);
}

} // namespace TheTovrik
