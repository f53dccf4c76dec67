#include "app/MDIChildFrame.h"

#include "app/MainFrame.h"
#include "platform/gui/MDIFrameWnd.h"
#include "platform/gui/WindowStacking.h"

namespace TheTovrik {

platform::RECT MDIChildFrame::GetArea() const {
    if (const auto* main = dynamic_cast<const MainFrame*>(GetParent()))
        return main->GetMDIClientRect();
    return GetParent() ? GetParent()->GetClientRect() : platform::RECT{};
}

void MDIChildFrame::PlaceOnTop() {
    if (auto* mdi = dynamic_cast<platform::MDIFrameWnd*>(GetParent()))
        mdi->SetActiveChild(this);
    platform::RaiseChildWindow(*this);
}

} // namespace TheTovrik
