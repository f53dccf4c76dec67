#include "platform/gui/Desktop.h"

#include <QGuiApplication>
#include <QScreen>

#include <optional>

namespace TheTovrik::platform {

namespace {

std::optional<RECT> fixedRect;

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

void SetDesktopRectForTesting(const RECT* rect) {
    if (rect)
        fixedRect = *rect;
    else
        fixedRect.reset();
}

} // namespace TheTovrik::platform
