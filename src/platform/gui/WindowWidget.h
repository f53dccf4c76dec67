#pragma once

// The Qt widget behind a Window; included only by the sources of this folder.

#include "platform/gui/GuiTypes.h"
#include "platform/gui/KeyTranslation.h"
#include "platform/gui/WindowPlacement.h"

#include <QKeyEvent>
#include <QWidget>

#include <optional>

namespace TheTovrik::platform {

class Window;

class WindowWidget final : public QWidget {
public:
    WindowWidget(Window* owner, QWidget* parent);
    ~WindowWidget() override;
    Window* Owner() const { return owner_; }
    // The widget of a window, for the services of this folder that act on a whole window.
    static WindowWidget* Of(const Window& window);
    // The window is gone: events that still arrive are ignored.
    void Detach() { owner_ = nullptr; }
    // Asks the window system to make the top-level window active (it may do so later, or not).
    static void Activate(QWidget& window);
    // Tells the windows from the widget's own up to its top-level window of a press on the widget.
    static void TellAncestorsOfPress(QWidget* pressed);
    // The account of a top-level window's place and state (made as the window is created); null
    // for a child window.
    WindowPlacement* Placement() { return placement_ ? &*placement_ : nullptr; }
    const WindowPlacement* Placement() const { return placement_ ? &*placement_ : nullptr; }
    // outer: the window is placed by its frame's corner, which the window manager keeps; the
    // account then follows its place and never puts it right.
    void StartPlacement(bool outer) { placement_.emplace(*this, !outer); }

    // The key translations of KeyTranslation.h, for the windows' own key events.
    static UINT VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return VirtualKeyOfQtKey(qtKey, modifiers);
    }
    static UINT VirtualKey(const QKeyEvent& event) { return VirtualKeyOfQtKey(event.key(), event.modifiers()); }
    static int QtKey(UINT virtualKey) { return QtKeyOfVirtualKey(virtualKey); }

protected:
    // Tool-tip requests go to the window when it has enabled them.
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LRESULT Deliver(UINT message, WPARAM wParam, LPARAM lParam);
    // Hands a key to the window the owner opened to be typed into; false when there is none.
    bool ForwardTypedAhead(QKeyEvent* event);
    // Every focus change of the application reaches the windows above the newly focused one, so
    // that none depends on how the focus got there.
    static void WatchFocusChanges();
    static void TellAncestorsOfFocus(QWidget* focused);
    // The toolkit may hold none of the program's windows active while the window system has given
    // the keyboard to one of them, and then waits for a focus event that never comes: a window
    // that was activated while hidden (asked before the window manager had mapped it, then closed at
    // once, as an editor that typed-ahead keys end) was the toolkit's focus window when it went, and
    // the window manager never moved the keyboard from the window before it. The window that has
    // the keyboard is made active again through the window manager.
    static void FollowWindowSystemKeyboard();
    // Every press of the application reaches the windows above the widget it lands on before that
    // widget takes it: a control's own parts take a press themselves and pass nothing up.
    static void WatchPresses();

    Window* owner_;
    std::optional<WindowPlacement> placement_;
    // Tells the account what the window system reported, then lets the window fit an outer size it
    // waits with.
    void FollowPlacement();
    // A report of the widget's geometry taken into the window's account.
    void TakeGeometryReport();
    // The window manager sized the window from the normal place `before`: the window has its say
    // on the size, as it has while the user sizes it through the window system.
    void OnSizedByWindowManager(const QRect& before);
};

} // namespace TheTovrik::platform
