#include "platform/gui/ScriptedInput.h"
#include "platform/gui/InputHold.h"
#include "platform/gui/QtBridge.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowWidget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWindow>

#include <cctype>
#include <initializer_list>
#include <optional>

// What the window system's delivery of a key press asks first: whether a shortcut takes it. Qt's
// own test library reaches it the same way; no public header declares it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* receiver, ulong timestamp, int key,
                                               Qt::KeyboardModifiers modifiers, const QString& text,
                                               bool autoRepeat, ushort count);

// How the window system hands a key event to the application; Qt's own test library reaches it
// the same way, and no public header declares it.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
                                    Qt::KeyboardModifiers modifiers, const QString& text, bool autoRepeat,
                                    ushort count);

// How the window system hands a mouse event to the application; Qt's own test library reaches it
// the same way, and no public header declares it.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers modifiers, int timestamp);

namespace TheTovrik::platform {

namespace {

// The numeric pad's keys as Qt reports them: the main keys' codes with the keypad modifier.
int KeypadKeyOf(UINT virtualKey) {
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9)
        return Qt::Key_0 + static_cast<int>(virtualKey - VK_NUMPAD0);
    switch (virtualKey) {
    case VK_MULTIPLY:
        return Qt::Key_Asterisk;
    case VK_ADD:
        return Qt::Key_Plus;
    case VK_SUBTRACT:
        return Qt::Key_Minus;
    case VK_DECIMAL:
        return Qt::Key_Period;
    case VK_DIVIDE:
        return Qt::Key_Slash;
    default:
        return Qt::Key_unknown;
    }
}

// The characters the control keys type.
QString TextOf(UINT virtualKey) {
    if (const int key = KeypadKeyOf(virtualKey); key != Qt::Key_unknown)
        return QString(QChar(key));
    switch (virtualKey) {
    case VK_BACK:
        return QStringLiteral("\b");
    case VK_TAB:
        return QStringLiteral("\t");
    case VK_RETURN:
        return QStringLiteral("\r");
    case VK_ESCAPE:
        return QString(QChar(0x1B));
    case VK_SPACE:
        return QStringLiteral(" ");
    default:
        return {};
    }
}

Qt::KeyboardModifiers HeldModifiers(UINT modifiers) {
    Qt::KeyboardModifiers held;
    if (modifiers & ScriptedInput::kShift)
        held |= Qt::ShiftModifier;
    if (modifiers & ScriptedInput::kControl)
        held |= Qt::ControlModifier;
    if (modifiers & ScriptedInput::kAlt)
        held |= Qt::AltModifier;
    return held;
}

// Held Control or Alt types nothing.
QString TypedText(UINT virtualKey, UINT modifiers) {
    return (modifiers & (ScriptedInput::kControl | ScriptedInput::kAlt)) ? QString() : TextOf(virtualKey);
}

// The key that types a character; the control characters' keys among them.
int KeyOfCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte))
        return std::toupper(byte);
    switch (c) {
    case ' ':
        return Qt::Key_Space;
    case '\t':
        return Qt::Key_Tab;
    case '\r':
        return Qt::Key_Return;
    case '\b':
        return Qt::Key_Backspace;
    case '\x1b':
        return Qt::Key_Escape;
    default:
        return Qt::Key_unknown;
    }
}

// Keys go where the keyboard focus of the window is, as typing does.
QWidget* KeyTarget(QWidget* widget) {
    QWidget* focus = widget->window()->focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus)) ? focus : widget;
}

void SendKey(QWidget* widget, int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = KeyTarget(widget);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

// Where a pointer event at a point of a window's widget lands: the child under it, else the widget.
struct PointerTarget {
    QWidget* target;
    QPoint local; // in the target's coordinates
    QPoint global;
};

std::optional<PointerTarget> PointerTargetAt(QWidget* widget, POINT point) {
    if (!widget)
        return std::nullopt;
    const QPoint at(point.x, point.y);
    QWidget* target = widget->childAt(at);
    if (!target)
        target = widget;
    return PointerTarget{target, target->mapFrom(widget, at), widget->mapToGlobal(at)};
}

} // namespace

void ScriptedInput::PressKey(Window& window, UINT virtualKey) {
    QWidget* widget = window.widget_;
    if (!widget)
        return;
    if (const int key = KeypadKeyOf(virtualKey); key != Qt::Key_unknown)
        SendKey(widget, key, TextOf(virtualKey), Qt::KeypadModifier);
    else
        SendKey(widget, WindowWidget::QtKey(virtualKey), TextOf(virtualKey));
}

void ScriptedInput::PressKeyCombination(Window& window, UINT virtualKey, UINT modifiers) {
    QWidget* widget = window.widget_;
    if (!widget)
        return;
    const bool keypad = KeypadKeyOf(virtualKey) != Qt::Key_unknown;
    const int key = keypad ? KeypadKeyOf(virtualKey) : WindowWidget::QtKey(virtualKey);
    const Qt::KeyboardModifiers held =
        HeldModifiers(modifiers) | (keypad ? Qt::KeypadModifier : Qt::NoModifier);
    const QString text = TypedText(virtualKey, modifiers);
    QObject* top = widget->window()->windowHandle();
    if (!top)
        top = widget->window();
    if (qt_sendShortcutOverrideEvent(top, 0, key, held, text, false, 1))
        return;
    SendKey(widget, key, text, held);
}

void ScriptedInput::PressKeyAsWindowSystem(Window& window, UINT virtualKey, UINT modifiers) {
    QWidget* widget = window.widget_;
    const QPointer<QWindow> top = widget ? widget->window()->windowHandle() : nullptr;
    const bool backTab = virtualKey == VK_TAB && (modifiers & kShift);
    const int key = backTab ? int(Qt::Key_Backtab) : WindowWidget::QtKey(virtualKey);
    const QString text = TypedText(virtualKey, modifiers);
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        if (!top)
            return;
        qt_handleKeyEvent(top, type, key, HeldModifiers(modifiers), text, false, 1);
    }
}

namespace {

// Where a point of a widget lies for the window system: in its top-level window, and on the screen.
struct WindowSystemPoint {
    QWindow* top;
    QPointF local;
    QPointF global;
};

std::optional<WindowSystemPoint> WindowSystemPointOf(QWidget* widget, POINT point) {
    QWindow* top = widget ? widget->window()->windowHandle() : nullptr;
    if (!top)
        return std::nullopt;
    const QPointF global = widget->mapToGlobal(QPointF(point.x, point.y));
    return WindowSystemPoint{top, top->mapFromGlobal(global), global};
}

void LeftButtonAsWindowSystem(const WindowSystemPoint& at, bool down) {
    // The window system stamps each event with its time, and takes a press at the place of the
    // last one within the double-click interval for a double click. A scripted press is a single
    // one: it comes an interval after the last. Without times every press at one place after the
    // first, in however many clicks, tests and windows, made a double click.
    static int time = 0;
    time += down ? QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1 : 1;
    qt_handleMouseEvent(at.top, at.local, at.global, down ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton,
                        down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, Qt::NoModifier, time);
}

} // namespace

void ScriptedInput::PressAsWindowSystem(Window& window, POINT point) {
    if (const auto at = WindowSystemPointOf(window.widget_, point))
        LeftButtonAsWindowSystem(*at, true);
}

void ScriptedInput::ReleaseAsWindowSystem(Window& window, POINT point) {
    if (const auto at = WindowSystemPointOf(window.widget_, point))
        LeftButtonAsWindowSystem(*at, false);
}

void ScriptedInput::ClickAsWindowSystem(Window& window, POINT point) {
    const auto at = WindowSystemPointOf(window.widget_, point);
    if (!at)
        return;
    // The press may end the window: the release still goes to its top-level window, while that lives.
    const QPointer<QWindow> alive(at->top);
    LeftButtonAsWindowSystem(*at, true);
    if (alive)
        LeftButtonAsWindowSystem(*at, false);
}

void ScriptedInput::ActivateAsWindowManager(Window& window) {
    if (QWidget* widget = window.widget_) {
        WindowWidget::Activate(*widget->window());
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void ScriptedInput::PressKeypadEnter(Window& window) {
    if (QWidget* widget = window.widget_)
        SendKey(widget, Qt::Key_Enter, QStringLiteral("\r"), Qt::KeypadModifier);
}

void ScriptedInput::TypeText(Window& window, std::string_view text) {
    QWidget* widget = window.widget_;
    if (!widget)
        return;
    for (char c : text) {
        const bool plain = c == ' ' || std::isalnum(static_cast<unsigned char>(c));
        SendKey(widget, plain ? KeyOfCharacter(c) : Qt::Key_unknown, ToQString(std::string_view(&c, 1)));
    }
}

void ScriptedInput::TypeAhead(Window& window, std::string_view keys) {
    QWidget* widget = window.widget_;
    const QPointer<QWindow> top = widget ? widget->window()->windowHandle() : nullptr;
    for (char c : keys) {
        const QString text = ToQString(std::string_view(&c, 1));
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            if (!top)
                return;
            qt_handleKeyEvent(top, type, KeyOfCharacter(c), Qt::NoModifier, text, false, 1);
        }
    }
}

namespace {

void ClickWith(QWidget* widget, POINT point, Qt::MouseButton button) {
    const std::optional<PointerTarget> aim = PointerTargetAt(widget, point);
    if (!aim)
        return;
    QWidget* target = aim->target;
    if (target->isEnabled() && !InputHold::IsHeld(target) && (target->focusPolicy() & Qt::ClickFocus))
        target->setFocus(Qt::MouseFocusReason);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(aim->local), QPointF(aim->global), button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(aim->local), QPointF(aim->global), button,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

void ScriptedInput::Click(Window& window, POINT point) {
    ClickWith(window.widget_, point, Qt::LeftButton);
}

void ScriptedInput::RightClick(Window& window, POINT point) {
    ClickWith(window.widget_, point, Qt::RightButton);
}

void ScriptedInput::Wheel(Window& window, POINT point, int notches) {
    const std::optional<PointerTarget> aim = PointerTargetAt(window.widget_, point);
    if (!aim)
        return;
    constexpr int kNotch = 120;
    QWheelEvent wheel(QPointF(aim->local), QPointF(aim->global), QPoint(), QPoint(0, notches * kNotch),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(aim->target, &wheel);
}

void ScriptedInput::Hover(Window& window, POINT point) {
    QWidget* widget = window.widget_;
    if (!widget)
        return;
    const QPoint at(point.x, point.y);
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &help);
}

void ScriptedInput::DropText(Window& window, POINT point, std::string_view text) {
    const std::optional<PointerTarget> aim = PointerTargetAt(window.widget_, point);
    if (!aim)
        return;
    const QPoint local = aim->local;
    QMimeData data;
    data.setText(ToQString(text));
    QDragEnterEvent enter(local, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(aim->target, &enter);
    if (!enter.isAccepted())
        return;
    QDragMoveEvent move(local, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(aim->target, &move);
    QDropEvent drop(QPointF(local), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(aim->target, &drop);
}

void ScriptedInput::CloseBox(Window& window) {
    // A disabled window's close box does not answer.
    QWidget* widget = window.widget_;
    if (!widget || !widget->isEnabled() || InputHold::IsHeld(widget))
        return;
    QCloseEvent close;
    QCoreApplication::sendEvent(widget, &close);
}

} // namespace TheTovrik::platform
