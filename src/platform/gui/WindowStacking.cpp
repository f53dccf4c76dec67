/*
 * Shows, raises, maximises and flashes windows for callers that hold a Window, by way of its
 * widget and the top-level widget above it. Where a top-level widget has a placement account,
 * showing, restoring and maximising are asked of the account, so that its record agrees with the
 * window; otherwise the toolkit is called directly. A Window without a widget is left alone.
 */
#include "platform/gui/WindowStacking.h"

#include "platform/gui/WindowWidget.h"

#include <QApplication>

#include <algorithm>

namespace TheTovrik::platform {

void BringWindowToTop(Window& window) {
    WindowWidget* widget = WindowWidget::Of(window);
    if (!widget)
        return;
    QWidget* top = widget->window();
    auto* topWindow = dynamic_cast<WindowWidget*>(top);
    if (WindowPlacement* placement = topWindow ? topWindow->Placement() : nullptr) {
        // Only a minimised window is restored first: a maximised one would lose its state by it.
        if (placement->GetState() == WindowPlacement::State::Minimized)
            placement->Restore();
        placement->Show(true);
    } else {
        if (top->isMinimized())
            top->showNormal();
        top->show();
    }
    top->raise();
    WindowWidget::Activate(*top);
}

void ShowAsPopup(Window& window) {
    WindowWidget* widget = WindowWidget::Of(window);
    if (!widget || !widget->isWindow())
        return;
    // Changing the flags of a widget hides it, so they are set before it is shown.
    widget->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    if (WindowPlacement* placement = widget->Placement())
        placement->Show(true);
    else
        widget->show();
    WindowWidget::Activate(*widget);
}

bool IsActiveWindow(const Window& window) {
    WindowWidget* widget = WindowWidget::Of(window);
    return widget && widget->window()->isActiveWindow();
}

bool IsProgramActive() {
    return QApplication::activeWindow() != nullptr;
}

void RaiseChildWindow(Window& window) {
    if (WindowWidget* widget = WindowWidget::Of(window))
        widget->raise();
}

void ShowMaximized(Window& window) {
    WindowWidget* widget = WindowWidget::Of(window);
    if (!widget)
        return;
    auto* top = dynamic_cast<WindowWidget*>(widget->window());
    if (WindowPlacement* placement = top ? top->Placement() : nullptr)
        placement->Maximize();
    else
        widget->window()->showMaximized();
}

void FlashWindow(Window& window, int flashes) {
    constexpr int kFlashMs = 500;
    // At least one flash, as a duration of 0 would alert until the window becomes active; 3
    // flashes make 1500 ms.
    if (WindowWidget* widget = WindowWidget::Of(window))
        QApplication::alert(widget->window(), std::max(1, flashes) * kFlashMs);
}

} // namespace TheTovrik::platform
