#include "app/FloatingChildFrame.h"

#include "app/MainFrame.h"
#include "app/TovrikApp.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/WindowStacking.h"
#include "views/BaseDoc.h"
#include "views/BaseView.h"

namespace TheTovrik {

FloatingChildFrame::FloatingChildFrame() {
    const TovrikApp* app = TovrikApp::Get();
    floatingMode_ = app && app->IsFloatingMode();
    SetCaptionless(true);
}

bool FloatingChildFrame::CreateFloating(const platform::RECT& rect, std::string_view title,
                                        std::unique_ptr<BaseDoc> document, std::unique_ptr<BaseView> view) {
    if (!floatingMode_)
        return false;
    return CreateFrame(nullptr, rect, title, std::move(document), std::move(view));
}

platform::RECT FloatingChildFrame::GetArea() const {
    return platform::GetDesktopRect();
}

void FloatingChildFrame::PlaceOnTop() {
    // A floating frame is no child of the main frame, yet the main frame's commands and keys
    // (Close, Toggle Zoom, Lock Image) are meant for the image the user works with.
    if (TovrikApp* app = TovrikApp::Get()) {
        if (MainFrame* main = app->GetFrame())
            main->SetActiveChild(this);
    }
    platform::BringWindowToTop(*this);
}

} // namespace TheTovrik
