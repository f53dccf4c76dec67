#include "app/ApplicationViewShell.h"

#include "app/ImageChildFrame.h"
#include "app/MainFrame.h"
#include "app/TovrikApp.h"
#include "app/TovrikDocTemplate.h"
#include "net/GuidString.h"
#include "views/BaseView.h"
#include "views/ImageUI.h"

namespace TheTovrik {

int ApplicationViewShell::GetBoundScreenId(int templateIndex) {
    return templates_.at(static_cast<size_t>(templateIndex))->GetBoundScreenId();
}

void ApplicationViewShell::SetBoundScreenId(int templateIndex, int screenId) {
    templates_.at(static_cast<size_t>(templateIndex))->SetBoundScreenId(screenId);
}

ImageUI* ApplicationViewShell::OpenDocument(int templateIndex, const std::string& title, bool show) {
    TovrikApp* app = TovrikApp::Get();
    MainFrame* mainFrame = app ? app->GetFrame() : nullptr;
    ImageChildFrame* frame = templates_.at(static_cast<size_t>(templateIndex))
                                 ->OpenImage(mainFrame, platform::RECT{0, 0, kNewFrameWidth, kNewFrameHeight}, title);
    if (!frame)
        return nullptr;
    auto* view = dynamic_cast<ImageUI*>(frame->GetView());
    if (!view) {
        frame->DestroyWindow();
        return nullptr;
    }
    frame->ShowWindow(show);
    return view;
}

ImageChildFrame* ApplicationViewShell::FrameOf(ImageUI* view) {
    auto* baseView = dynamic_cast<BaseView*>(view);
    for (ImageChildFrame* frame : ImageChildFrame::AllFrames()) {
        if (baseView && frame->GetView() == baseView)
            return frame;
    }
    return nullptr;
}

void ApplicationViewShell::SetCaptionFlags(ImageUI* view, bool first, bool second) {
    if (ImageChildFrame* frame = FrameOf(view))
        frame->SetCaptionFlags(first, second);
}

void ApplicationViewShell::HideFrame(ImageUI* view) {
    if (ImageChildFrame* frame = FrameOf(view))
        frame->ShowWindow(false);
}

bool ApplicationViewShell::AddImageWindow(ImageUI* view, int, clsWorkspaceImageConfiguration*) {
    ImageChildFrame* frame = FrameOf(view);
    if (!frame)
        return false;
    frame->ShowWindow(true);
    return true;
}

ImageUI* ApplicationViewShell::FindWindowByImageGuid(const GuidString& image) {
    for (ImageChildFrame* frame : ImageChildFrame::AllFrames()) {
        auto* view = dynamic_cast<ImageUI*>(frame->GetView());
        if (view && view->GetImageGuid() == image)
            return view;
    }
    return nullptr;
}

void ApplicationViewShell::RestoreImageWindow(ImageUI* view) {
    if (ImageChildFrame* frame = FrameOf(view)) {
        frame->ShowWindow(true);
        frame->Activate();
    }
}

} // namespace TheTovrik
