/*
 * Sets the pointer shape at two independent levels: over the whole application through the
 * toolkit's override cursor, and over one window through its widget's own cursor. The application
 * level remembers its shape and whether it has an override in place, while the window level reads
 * its state back from the widget. In both, the arrow removes the shape set earlier.
 */
#include "platform/gui/Cursor.h"

#include "platform/gui/Window.h"
#include "platform/gui/WindowWidget.h"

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
    case CursorShape::SizeAll:
        return Qt::SizeAllCursor;
    case CursorShape::Arrow:
        break;
    }
    return Qt::ArrowCursor;
}

} // namespace

void SetCursor(CursorShape shape) {
    // Recorded before the check, so GetCursor answers with it even without an application.
    currentShape = shape;
    if (!QGuiApplication::instance())
        return;
    if (shape == CursorShape::Arrow) {
        if (overriding)
            QGuiApplication::restoreOverrideCursor();
        overriding = false;
        return;
    }
    // Changing the override in place keeps this layer to one stack entry, so a single restore
    // undoes a run of shapes: SizeWE, SizeNS, Arrow is set, change, restore.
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

void SetWindowCursor(Window& window, CursorShape shape) {
    QWidget* widget = WindowWidget::Of(window);
    if (!widget)
        return;
    // Called on every mouse move: only a change reaches the toolkit.
    const bool own = widget->testAttribute(Qt::WA_SetCursor);
    if (shape == CursorShape::Arrow) {
        if (own)
            widget->unsetCursor();
        return;
    }
    const Qt::CursorShape wanted = ToQtShape(shape);
    if (!own || widget->cursor().shape() != wanted)
        widget->setCursor(QCursor(wanted));
}

CursorShape GetWindowCursor(const Window& window) {
    const QWidget* widget = WindowWidget::Of(window);
    // Without a cursor of its own a widget reports its parent's, which must not be taken for this
    // window's shape.
    if (!widget || !widget->testAttribute(Qt::WA_SetCursor))
        return CursorShape::Arrow;
    for (CursorShape shape : {CursorShape::SizeNWSE, CursorShape::SizeNS, CursorShape::SizeNESW,
                              CursorShape::SizeWE, CursorShape::SizeAll}) {
        if (widget->cursor().shape() == ToQtShape(shape))
            return shape;
    }
    return CursorShape::Arrow;
}

} // namespace TheTovrik::platform
