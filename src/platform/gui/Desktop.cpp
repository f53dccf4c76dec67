#include "platform/gui/Desktop.h"
#include "platform/gui/QtBridge.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <optional>

namespace TheTovrik::platform {

namespace {

std::optional<RECT> fixedRect;

// The window manager draws captions in a face of its own: measured in a bold face a little
// larger than the usual title faces, a caption shows whole under any of them.
constexpr int kCaptionPixelSize = 14;
// The window's icon on the left, minimise, maximise and close on the right, and their margins.
constexpr int kTitleBarButtons = 140;

} // namespace

RECT GetDesktopRect() {
    if (fixedRect)
        return *fixedRect;
    const QScreen* screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return {};
    const QSize size = screen->geometry().size();
    return RECT{0, 0, size.width(), size.height()};
}

int CaptionWidth(std::string_view caption) {
    if (caption.empty() || !QGuiApplication::instance())
        return 0;
    QFont face(QStringLiteral("Liberation Sans"));
    face.setPixelSize(kCaptionPixelSize);
    face.setBold(true);
    return QFontMetrics(face).horizontalAdvance(ToQString(caption)) + kTitleBarButtons;
}

void SetDesktopRectForTesting(const RECT* rect) {
    if (rect)
        fixedRect = *rect;
    else
        fixedRect.reset();
}

} // namespace TheTovrik::platform
