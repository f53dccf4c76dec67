/*
 * Puts an icon into the system tray and turns its activations into messages posted to a window,
 * with the icon's id in wParam and a mouse message in lParam.
 */
#include "platform/gui/TrayIcon.h"

#include "platform/gui/QtBridge.h"
#include "platform/gui/Window.h"

#include <QApplication>
#include <QStyle>
#include <QSystemTrayIcon>

namespace TheTovrik::platform {

struct TrayIcon::Impl {
    QSystemTrayIcon icon;
};

TrayIcon::TrayIcon() = default;

TrayIcon::~TrayIcon() = default;

bool TrayIcon::IsAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayIcon::Add(Window& owner, UINT callbackMessage, UINT id, std::string_view tip) {
    if (!IsAvailable())
        return false;
    // Replaces, and so removes, an icon added earlier.
    impl_ = std::make_unique<Impl>();
    impl_->icon.setIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    impl_->icon.setToolTip(ToQString(tip));
    // The handler keeps the window's handle, not a reference to owner.
    const HWND target = owner.GetSafeHwnd();
    QObject::connect(&impl_->icon, &QSystemTrayIcon::activated, &impl_->icon,
                     [target, callbackMessage, id](QSystemTrayIcon::ActivationReason reason) {
                         // Every reason but the context menu, a single click included, is reported
                         // as a double click.
                         const LPARAM mouse =
                             reason == QSystemTrayIcon::Context ? WM_CONTEXTMENU : WM_LBUTTONDBLCLK;
                         PostMessage(target, callbackMessage, id, mouse);
                     });
    impl_->icon.show();
    return true;
}

void TrayIcon::Remove() {
    // Destroying the icon takes it out of the tray and ends its connection.
    impl_.reset();
}

bool TrayIcon::IsShown() const {
    return impl_ && impl_->icon.isVisible();
}

} // namespace TheTovrik::platform
