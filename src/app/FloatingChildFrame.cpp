#include "app/FloatingChildFrame.h"

#include "app/BaseApp.h"
#include "app/FrameCommands.h"
#include "app/MainWindow.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/Menu.h"
#include "platform/gui/WindowStacking.h"
#include "views/BaseDoc.h"
#include "views/BaseView.h"

namespace TheTovrik {

FloatingChildFrame::FloatingChildFrame() {
    const BaseApp* app = BaseApp::Get();
    floatingMode_ = app && app->IsFloatingMode();
    SetCaptionless(true);
}

bool FloatingChildFrame::CreateFloating(const platform::RECT& rect, std::string_view title,
                                        std::unique_ptr<BaseDoc> document, std::unique_ptr<BaseView> view) {
    if (!floatingMode_)
        return false;
    if (!CreateFrame(nullptr, rect, title, std::move(document), std::move(view)))
        return false;
    // A window of its own has keys of its own: the program's shortcuts work here as in the
    // toolbar window, and reach the main frame, which acts on the image the user works with.
    if (BaseApp* app = BaseApp::Get()) {
        if (MainWindow* main = app->GetMainWindow())
            platform::InstallAccelerators(*this, FrameCommands::Accelerators(), main->GetFrameWindow());
    }
    return true;
}

platform::RECT FloatingChildFrame::GetArea() const {
    platform::RECT area = platform::GetDesktopRect();
    // The floating toolbar window along the top of the screen stays in sight: the frames live below it.
    const BaseApp* app = BaseApp::Get();
    const MainWindow* main = app ? app->GetMainWindow() : nullptr;
    const platform::Window* bar = main ? main->GetToolBarWindow() : nullptr;
    if (bar && bar->IsWindowVisible()) {
        const platform::RECT r = bar->GetWindowRect();
        if (r.top - area.top < r.Height() && r.bottom > area.top && r.bottom < area.bottom)
            area.top = r.bottom;
    }
    return area;
}

platform::RECT FloatingChildFrame::KeepInArea(const platform::RECT& rect) const {
    const platform::RECT area = GetArea();
    if (rect.top >= area.top)
        return rect;
    return platform::RECT{rect.left, area.top, rect.right, area.top + rect.Height()};
}

void FloatingChildFrame::PlaceOnTop() {
    BecomeMainFramesChild();
    // A minimised screen made the one in use (its tab back in front, the screen before it closed)
    // stays minimised, as a minimised MDI screen does: bringing it up would restore it.
    if (!IsIconic())
        platform::BringWindowToTop(*this);
}

bool FloatingChildFrame::IsOnTop() const {
    return platform::IsActiveWindow(*this);
}

void FloatingChildFrame::OnNcActivate(bool active) {
    // Only the activation moves the active screen: the toolbar window, a dialog or a popup editor
    // taking the keyboard leaves the screen the one the main frame's commands act on. The window
    // is in front already; lifting it again would have it activated anew. The window manager's
    // activation of a window shown as it was made may come once its tab has hidden it again.
    if (!active || GetActiveImageFrame() == this || !IsWindowVisible())
        return;
    MakeActive();
    BecomeMainFramesChild();
}

void FloatingChildFrame::BecomeMainFramesChild() {
    // A floating frame is no child of the main frame, yet the main frame's commands and keys
    // (Close, Toggle Zoom, Lock Image) are meant for the image the user works with.
    if (BaseApp* app = BaseApp::Get()) {
        if (MainWindow* main = app->GetMainWindow())
            main->GetFrameWindow().SetActiveChild(this);
    }
}

} // namespace TheTovrik
