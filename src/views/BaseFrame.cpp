/*
 * Puts a closing step for the active view's popup editor ahead of the MDI frame's command
 * handling; without an active frame, a BaseView or a displayed list, that step does nothing.
 */
#include "views/BaseFrame.h"
#include "fields/FieldList.h"
#include "views/BaseView.h"

namespace TheTovrik {

void BaseFrame::CloseActivePopupWidget() {
    platform::FrameWnd* frame = GetActiveFrame();
    if (!frame)
        return;
    auto* view = dynamic_cast<BaseView*>(frame->GetActiveView());
    if (view && view->GetDisplayFieldList())
        view->GetDisplayFieldList()->CloseActiveWidget(false);
}

bool BaseFrame::OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) {
    CloseActivePopupWidget();
    return platform::MDIFrameWnd::OnCommand(wParam, lParam);
}

} // namespace TheTovrik
