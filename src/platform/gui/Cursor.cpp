#include "platform/gui/Cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace TheTovrik::platform {

namespace {

CursorShape currentShape = CursorShape::Arrow;
// Whether this layer holds an override cursor on the application's stack.
bool overriding = false;

Qt::CursorShape ToQtShape(CursorShape shape) {
    switch (shape) {
    case CursorShape::SizeNWSE:
        return Qt::SizeFDiagCursor;
    case CursorShape::SizeNS:
        return Qt::SizeVerCursor;
    case CursorShape::SizeNESW:
        return Qt::SizeBDiagCursor;
    case CursorShape::SizeWE:
        return Qt::SizeHorCursor;
    case CursorShape::Arrow:
        break;
    }
    return Qt::ArrowCursor;
}

} // namespace

void SetCursor(CursorShape shape) {
    currentShape = shape;
    if (!QGuiApplication::instance())
        return;
    if (shape == CursorShape::Arrow) {
        if (overriding)
            QGuiApplication::restoreOverrideCursor();
        overriding = false;
        return;
    }
    if (overriding) {
        QGuiApplication::changeOverrideCursor(QCursor(ToQtShape(shape)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(ToQtShape(shape)));
        overriding = true;
    }
}

CursorShape GetCursor() {
    return currentShape;
}

} // namespace TheTovrik::platform
