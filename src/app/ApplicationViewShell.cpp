/*
 * Connects the view manager's requests to document templates, child frames and workspace tabs.
 * OpenDocument makes a frame through a template and hands back its view; AddImageWindow later
 * files that view in a tab and decides whether its frame shows. Callers hold only the view, so the
 * frame is found again through FrameOf each time. Where there is no workspace manager, or the view
 * is no WorkspaceWindow, frames are shown directly.
 */
#include "app/ApplicationViewShell.h"

#include "app/ImageChildFrame.h"
#include "app/ImageArea.h"
#include "app/BaseApp.h"
#include "app/MainWindow.h"
#include "views/BaseFrame.h"
#include "app/TovrikDocTemplate.h"
#include "app/TovrikImageView.h"
#include "app/WorkspaceManager.h"
#include "net/GuidString.h"
#include "views/BaseView.h"
#include "views/ImageUI.h"

namespace TheTovrik {

int ApplicationViewShell::GetBoundScreenId(int templateIndex) {
    // The index must lie in 0 to GetTemplateCount() - 1; at() throws std::out_of_range for others,
    // and a negative one becomes a huge size_t.
    return templates_.at(static_cast<size_t>(templateIndex))->GetBoundScreenId();
}

void ApplicationViewShell::SetBoundScreenId(int templateIndex, int screenId) {
    templates_.at(static_cast<size_t>(templateIndex))->SetBoundScreenId(screenId);
}

ImageUI* ApplicationViewShell::OpenDocument(int templateIndex, const std::string& title, bool show) {
    BaseApp* app = BaseApp::Get();
    MainWindow* main = app ? app->GetMainWindow() : nullptr;
    platform::Window* mainFrame = main ? &main->GetFrameWindow() : nullptr;
    ImageChildFrame* frame = templates_.at(static_cast<size_t>(templateIndex))
                                 ->OpenImage(mainFrame, platform::SIZE{kNewFrameWidth, kNewFrameHeight}, title);
    if (!frame)
        return nullptr;
    auto* view = dynamic_cast<ImageUI*>(frame->GetView());
    if (!view) {
        // A frame whose view is no ImageUI could not be handed to the caller, so it is destroyed
        // here rather than left behind.
        frame->DestroyWindow();
        return nullptr;
    }
    frame->ShowWindow(show);
    return view;
}

platform::Window* ApplicationViewShell::OpenDocumentFile(const std::string& path) {
    return templates_.empty() ? nullptr : templates_.front()->OpenDocumentFile(path);
}

// Compares the view's BaseView side with each frame's view. A null view, or one that is no
// BaseView, matches nothing, not even a frame that has no view.
ImageChildFrame* ApplicationViewShell::FrameOf(ImageUI* view) {
    auto* baseView = dynamic_cast<BaseView*>(view);
    for (ImageChildFrame* frame : ImageChildFrame::AllFrames()) {
        if (baseView && frame->GetView() == baseView)
            return frame;
    }
    return nullptr;
}

void ApplicationViewShell::SetLockOptions(ImageUI* view, bool lockable, bool forceLock) {
    if (ImageChildFrame* frame = FrameOf(view))
        frame->SetLockOptions(lockable, forceLock);
}

void ApplicationViewShell::HideFrame(ImageUI* view) {
    if (ImageChildFrame* frame = FrameOf(view))
        frame->ShowWindow(false);
}

bool ApplicationViewShell::AddImageWindow(ImageUI* view, int tab, clsWorkspaceImageConfiguration* configuration) {
    ImageChildFrame* frame = FrameOf(view);
    auto* window = dynamic_cast<WorkspaceWindow*>(view);
    WorkspaceManager* workspaces = WorkspaceManager::Current();
    // False means the view has no frame or the workspace refused the window; the frame's
    // visibility is then left as it was.
    if (!frame)
        return false;
    if (!window || !workspaces) {
        frame->ShowWindow(true);
        return true;
    }
    if (!workspaces->AddImageWindow(window, tab, configuration))
        return false;
    // Only the current tab's windows show. A frame shows and becomes the screen in use as it is
    // made: one of another tab, as a workspace opens it behind the tab in front, hands that on.
    const bool shown = workspaces->FindTabOfWindow(window) == workspaces->GetCurrentTab();
    // The tab is looked up after the window was added, so the test uses where the window really
    // went and not the tab number asked for.
    frame->ShowWindow(shown);
    if (!shown)
        ImageArea::HandOn(*frame, ImageArea::Leave::Hidden);
    return true;
}

ImageUI* ApplicationViewShell::FindWindowByImageGuid(const GuidString& image) {
    WorkspaceManager* workspaces = WorkspaceManager::Current();
    return workspaces ? dynamic_cast<ImageUI*>(workspaces->FindWindowOfImage(image)) : nullptr;
}

ImageUI* ApplicationViewShell::FindWindowByFieldValues(int screenId, const StringMapping& values) {
    WorkspaceManager* workspaces = WorkspaceManager::Current();
    return workspaces ? dynamic_cast<ImageUI*>(workspaces->FindWindowByFieldValues(screenId, values)) : nullptr;
}

// With a workspace manager the restoring is left to it. Otherwise the frame is shown first,
// brought back from its icon if minimised, and then activated.
void ApplicationViewShell::RestoreImageWindow(ImageUI* view) {
    WorkspaceManager* workspaces = WorkspaceManager::Current();
    auto* window = dynamic_cast<WorkspaceWindow*>(view);
    if (workspaces && window) {
        workspaces->RestoreImageWindow(window);
    } else if (ImageChildFrame* frame = FrameOf(view)) {
        frame->ShowWindow(true);
        if (frame->IsIconic())
            frame->ShowRestored();
        frame->Activate();
    }
}

} // namespace TheTovrik
