/*
 * Ties an image frame to its parent window, which supplies the area that holds the caption and the
 * stack of siblings that decides whether the frame is on top. The parent is looked up on each
 * call, so nothing is cached here.
 */
#include "app/MDIChildFrame.h"

#include "app/FrameMetrics.h"
#include "app/MainWindow.h"
#include "platform/gui/MDIFrameWnd.h"
#include "platform/gui/WindowStacking.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace TheTovrik {

platform::RECT MDIChildFrame::GetArea() const {
    if (const auto* main = dynamic_cast<const MainWindow*>(GetParent()))
        return main->GetMDIClientRect();
    return GetParent() ? GetParent()->GetClientRect() : platform::RECT{};
}

platform::RECT MDIChildFrame::KeepInArea(const platform::RECT& rect) const {
    // The caption stays inside the image area, where it can be taken to move the frame.
    const platform::RECT area = GetArea();
    // std::clamp needs its low bound not above its high one; std::max ensures that when the area
    // is lower than a caption, and top then becomes area.top.
    const int top = std::clamp(rect.top, area.top, std::max(area.top, area.bottom - FrameMetrics::kCaptionHeight));
    return platform::RECT{rect.left, top, rect.right, top + rect.Height()};
}

bool MDIChildFrame::IsOnTop() const {
    const std::vector<platform::Window*> siblings = GetSiblingsBottomFirst();
    const auto self = std::find(siblings.begin(), siblings.end(), this);
    if (self == siblings.end())
        return false;
    // Siblings run bottom first, so just those after this frame can cover it.
    return std::none_of(std::next(self), siblings.end(), [](platform::Window* sibling) {
        return dynamic_cast<ImageChildFrame*>(sibling) && sibling->IsWindowVisible();
    });
}

void MDIChildFrame::PlaceOnTop() {
    if (auto* mdi = dynamic_cast<platform::MDIFrameWnd*>(GetParent()))
        mdi->SetActiveChild(this);
    platform::RaiseChildWindow(*this);
    // The bars go last, or the raised frame would cover them.
    if (auto* main = dynamic_cast<MainWindow*>(GetParent()))
        main->RaiseBars();
}

} // namespace TheTovrik
