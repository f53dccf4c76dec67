#include "platform/gui/ModalLoop.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/InputHold.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowWidget.h"

#include <QApplication>

#include <utility>
#include <vector>

namespace TheTovrik::platform {

namespace {

ModalLoop::Script& InstalledScript() {
    static ModalLoop::Script script;
    return script;
}

int depth = 0;
HWND mainWindow = 0;

// Disables the program's other top-level windows for as long as it lives; enables again only
// the ones it disabled and that still exist.
class DisabledWindows {
public:
    explicit DisabledWindows(const Window& dialog) {
        for (Window* window : Window::GetTopLevelWindows()) {
            if (window == &dialog || !window->IsWindowEnabled())
                continue;
            window->EnableWindow(false);
            handles_.push_back(window->GetSafeHwnd());
        }
    }
    ~DisabledWindows() {
        for (HWND handle : handles_) {
            if (Window* window = Window::FromHandle(handle))
                window->EnableWindow(true);
        }
    }
    DisabledWindows(const DisabledWindows&) = delete;
    DisabledWindows& operator=(const DisabledWindows&) = delete;

private:
    std::vector<HWND> handles_;
};

} // namespace

Window* ModalLoop::FindOwner(Window* parent) {
    Window* window = parent;
    if (!window) {
        for (QWidget* widget = QApplication::activeWindow(); widget && !window;
             widget = widget->parentWidget()) {
            if (auto* windowWidget = dynamic_cast<WindowWidget*>(widget))
                window = windowWidget->Owner();
        }
    }
    if (!window)
        window = Window::FromHandle(mainWindow);
    while (window && window->GetParent())
        window = window->GetParent();
    // A hidden window (a dialog that steps aside for the one it opens) keeps nothing above the
    // others: the nearest shown window that owns it does.
    for (Window* shown = window; shown; shown = shown->GetOwner()) {
        if (shown->IsWindowVisible())
            return shown;
    }
    return window;
}

void ModalLoop::SetMainWindow(Window* window) {
    mainWindow = window ? window->GetSafeHwnd() : 0;
}

void ModalLoop::Run(Window& dialog, const std::function<bool()>& ended) {
    const HWND handle = dialog.GetSafeHwnd();
    if (handle == 0)
        return;
    const Counted counted;
    const DisabledWindows disabled(dialog);
    const InputHold::Keeper keeper(WindowWidget::Of(dialog));
    if (!ended()) {
        dialog.ShowWindow(true);
        dialog.SetActiveWindow();
    }
    if (const Script script = InstalledScript()) {
        if (!ended() && Window::IsWindow(handle))
            script(dialog);
        if (!ended() && Window::IsWindow(handle))
            dialog.SendMessage(WM_CLOSE);
        // A dialog that refuses to close would hold the test for ever.
        if (!ended() && Window::IsWindow(handle))
            dialog.DestroyWindow();
    }
    while (!ended() && Window::IsWindow(handle))
        GuiApplication::WaitAndProcessMessages();
}

void ModalLoop::SetScript(Script script) {
    InstalledScript() = std::move(script);
}

int ModalLoop::GetDepth() {
    return depth;
}

ModalLoop::Counted::Counted() {
    ++depth;
}

ModalLoop::Counted::~Counted() {
    --depth;
}

} // namespace TheTovrik::platform
