/*
 * Keeps one active view filling the frame's client area and passes commands on to it. The view is
 * stored as a handle and looked up at each use; while the lookup gives null, layout does nothing
 * and commands count as unhandled.
 */
#include "platform/gui/FrameWnd.h"

namespace TheTovrik::platform {

void FrameWnd::SetActiveView(Window* view) {
    activeView_ = view ? view->GetSafeHwnd() : 0;
}

Window* FrameWnd::GetActiveView() const {
    return Window::FromHandle(activeView_);
}

void FrameWnd::RecalcLayout() {
    if (Window* view = GetActiveView())
        view->MoveWindow(GetClientRect());
}

SIZE FrameWnd::GetViewSurround(const Window& view) const {
    const SIZE window = GetLaidOutSize();
    const RECT client = view.GetClientRect();
    // A 640 by 480 frame around a 600 by 400 client area gives 40 by 80.
    return SIZE{window.cx - client.Width(), window.cy - client.Height()};
}

FrameWnd* FrameWnd::GetParentFrame(const Window& window) {
    // Starts at the parent, so a frame is not its own answer.
    for (Window* parent = window.GetParent(); parent; parent = parent->GetParent()) {
        if (auto* frame = dynamic_cast<FrameWnd*>(parent))
            return frame;
    }
    return nullptr;
}

void FrameWnd::OnSize(UINT, int, int) {
    RecalcLayout();
}

bool FrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    Window* view = GetActiveView();
    return view && view->SendMessage(WM_COMMAND, wParam, lParam) != 0;
}

} // namespace TheTovrik::platform
