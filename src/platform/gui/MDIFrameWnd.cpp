/*
 * Offers each command to the active child frame first and keeps it from the frame's own handling
 * once the child answers non-zero.
 */
#include "platform/gui/MDIFrameWnd.h"

namespace TheTovrik::platform {

void MDIFrameWnd::SetActiveChild(FrameWnd* child) {
    activeChild_ = child ? child->GetSafeHwnd() : 0;
}

FrameWnd* MDIFrameWnd::GetActiveChild() const {
    // A handle whose window is gone or no FrameWnd gives null.
    return dynamic_cast<FrameWnd*>(Window::FromHandle(activeChild_));
}

FrameWnd* MDIFrameWnd::GetActiveFrame() {
    FrameWnd* child = GetActiveChild();
    return child ? child : this;
}

bool MDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    FrameWnd* child = GetActiveChild();
    if (child && child->SendMessage(WM_COMMAND, wParam, lParam) != 0)
        return true;
    return FrameWnd::OnCommand(wParam, lParam);
}

} // namespace TheTovrik::platform
