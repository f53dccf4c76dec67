#pragma once

// The Qt widget behind a Window; included only by the sources of this folder.

#include "platform/gui/GuiTypes.h"
#include "platform/gui/KeyTranslation.h"

#include <QKeyEvent>
#include <QRect>
#include <QWidget>

#include <optional>

namespace TheTovrik::platform {

class Window;

class WindowWidget final : public QWidget {
public:
    WindowWidget(Window* owner, QWidget* parent);
    Window* Owner() const { return owner_; }
    // The widget of a window, for the services of this folder that act on a whole window.
    static WindowWidget* Of(const Window& window);
    // The window is gone: events that still arrive are ignored.
    void Detach() { owner_ = nullptr; }
    // Tells the windows from the widget's own up to its top-level window of a press on the widget.
    static void TellAncestorsOfPress(QWidget* pressed);
    // Minimises the top-level window, once the window system shows it (Window::ShowMinimized).
    void ShowMinimizedWhenShown();
    // Minimised, waiting for the window system to show the window; a restore takes that back.
    bool IsMinimizePending() const { return minimizePending_; }
    void CancelPendingMinimize() { minimizePending_ = false; }
    // Hidden, and shown again, a top-level window is taken on anew by the window manager, which
    // may report a place of its own making on the way (openbox: the corner of the frame it has
    // yet to place, 0, 0) while the window stays where it was. From its hiding until the window
    // system has shown it again, the window's place is the one it had, or the one it is moved to;
    // once shown, a report that differs is put right.
    void HoldPlace();
    void ShowHeld();
    const std::optional<QRect>& HeldPlace() const { return heldPlace_; }
    void MoveHeld(const QRect& place) { heldPlace_ = place; }
    // Maximises the top-level window. Until the window manager shows it maximised, a normal state
    // it reports is the one before the maximise.
    void ShowMaximizedAsAsked();
    bool IsMaximizePending() const { return maximizePending_; }
    void CancelPendingMaximize() { maximizePending_ = false; }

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
    // Every press of the application reaches the windows above the widget it lands on before that
    // widget takes it: a control's own parts take a press themselves and pass nothing up.
    static void WatchPresses();

    Window* owner_;
    bool minimizePending_ = false;
    std::optional<QRect> heldPlace_;
    bool maximizePending_ = false;
    QSize sizeBeforeMaximize_;
    // Takes the pending maximise as done once the window shows maximised, then lets the window
    // fit an outer size it waits with.
    void FollowPlacement();
};

} // namespace TheTovrik::platform
