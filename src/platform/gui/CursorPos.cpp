/*
 * Answers the mouse position from the installed reader, or from the toolkit when there is none;
 * without an application the toolkit path gives a default POINT.
 */
#include "platform/gui/CursorPos.h"

#include <QCursor>
#include <QGuiApplication>

namespace TheTovrik::platform {

namespace {

CursorPosReader reader = nullptr;

POINT SystemCursorPos() {
    if (!QGuiApplication::instance())
        return {};
    const QPoint position = QCursor::pos();
    return POINT{position.x(), position.y()};
}

} // namespace

POINT GetCursorPos() {
    return reader ? reader() : SystemCursorPos();
}

void SetCursorPosReader(CursorPosReader newReader) {
    reader = newReader;
}

} // namespace TheTovrik::platform
