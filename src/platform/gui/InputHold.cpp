/*
 * Blocks user input to chosen top-level windows without disabling them, and hands the keyboard
 * back to the window that should have it. A hold is a dynamic property on the window; one event
 * filter on the application object looks it up for an event's receiver and swallows the input
 * types. Keeper objects put windows on a shared stack, which the filter searches when a held
 * window is pressed or activated.
 */
#include "platform/gui/InputHold.h"
#include "platform/gui/WindowWidget.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace TheTovrik::platform::InputHold {

namespace {

constexpr const char* kHeldProperty = "tovrikInputHeld";

bool IsHeldInputEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::ToolTip:
        return true;
    default:
        return false;
    }
}

// A shortcut goes to the shortcut or action object, which belongs to the widget it serves.
const QWidget* OwningWidget(const QObject* object) {
    // The walk starts at the object itself, so a widget is its own answer. An object with no
    // widget above it gives null, which IsHeld takes as not held.
    for (; object; object = object->parent()) {
        if (object->isWidgetType())
            return static_cast<const QWidget*>(object);
    }
    return nullptr;
}

std::vector<QPointer<QWidget>>& Keepers() {
    // An entry turns null when its window is destroyed but keeps its place, so the stack still
    // matches the living Keeper objects.
    static std::vector<QPointer<QWidget>> keepers;
    return keepers;
}

QWidget* ShownKeeper() {
    const std::vector<QPointer<QWidget>>& keepers = Keepers();
    // Newest first: with A, then B on the stack and B hidden, held or destroyed, A is chosen.
    for (auto keeper = keepers.rbegin(); keeper != keepers.rend(); ++keeper) {
        if (*keeper && (*keeper)->isVisible() && !IsHeld(*keeper))
            return (*keeper)->window();
    }
    return nullptr;
}

bool TakesTheKeyboard(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
           type == QEvent::NonClientAreaMouseButtonPress || type == QEvent::WindowActivate;
}

class HoldFilter final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        const QWidget* widget = OwningWidget(watched);
        if (!IsHeld(widget))
            return false;
        // The window system moved the keyboard to a window that takes none: it goes back.
        if (TakesTheKeyboard(type) && watched->isWidgetType()) {
            if (QWidget* keeper = ShownKeeper(); keeper && keeper != widget->window()) {
                keeper->raise();
                WindowWidget::Activate(*keeper);
            }
        }
        // Activation and title-bar presses are not held types: they bring the keeper forward yet
        // still reach the window.
        return IsHeldInputEvent(type);
    }
};

void InstallHoldFilterOnce() {
    static QPointer<HoldFilter> filter;
    if (filter || !qApp)
        return;
    filter = new HoldFilter;
    // The application owns the filter; once both are gone the QPointer is null and a later
    // application gets a new one.
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

} // namespace

void Hold(QWidget* window, bool hold) {
    if (!window)
        return;
    if (hold)
        InstallHoldFilterOnce();
    window->setProperty(kHeldProperty, hold);
}

bool IsHeld(const QWidget* widget) {
    return widget && widget->window()->property(kHeldProperty).toBool();
}

Keeper::Keeper(QWidget* window) {
    InstallHoldFilterOnce();
    Keepers().emplace_back(window);
}

Keeper::~Keeper() {
    // This drops the last entry, whichever window it names, so keepers must end in the reverse
    // order of their creation, as nested scopes do.
    Keepers().pop_back();
}

} // namespace TheTovrik::platform::InputHold
