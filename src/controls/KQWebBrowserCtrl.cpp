/*
 * Keeps its own copy of the address so that Show can navigate without being given one, and takes
 * the background colour from the owning field once SetOwner links them.
 */
#include "controls/KQWebBrowserCtrl.h"

#include "controls/ControlFieldLink.h"
#include "fields/BaseField.h"

namespace TheTovrik {

using namespace platform;

KQWebBrowserCtrl::KQWebBrowserCtrl() : backColor_(GetSysColor(COLOR_WINDOW)) {}

KQWebBrowserCtrl::~KQWebBrowserCtrl() {
    DestroyWindow();
}

bool KQWebBrowserCtrl::Create(const RECT& rect, Window* parent, DWORD, const std::string& address) {
    if (!CWebBrowser2::Create(rect, parent, address))
        return false;
    // Stored only after the window was created, so a failed call keeps the former address.
    address_ = address;
    return true;
}

void KQWebBrowserCtrl::SetOwner(BaseField* field) {
    owner_ = field;
    if (!field)
        return;
    backColor_ = ListBackgroundColor(*field);
    SetBackgroundColor(backColor_);
}

void KQWebBrowserCtrl::SetURL(const std::string& address) {
    SetWindowText(address);
    address_ = address;
    Navigate(address);
}

void KQWebBrowserCtrl::Show(bool show) {
    ShowWindow(show);
    if (show)
        Navigate(address_);
}

} // namespace TheTovrik
