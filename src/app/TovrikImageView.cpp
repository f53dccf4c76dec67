#include "app/TovrikImageView.h"

#include "app/ApplicationViewShell.h"
#include "app/ChildFrame.h"
#include "app/WorkspaceManager.h"
#include "app/clsWorkspaceImageConfiguration.h"
#include "fields/FieldList.h"
#include "platform/gui/FrameWnd.h"
#include "views/ImageViewFrame.h"

namespace TheTovrik {

platform::Window* TovrikImageView::GetFrameWindow() {
    return dynamic_cast<platform::Window*>(GetImageFrame());
}

ChildFrame* TovrikImageView::GetChildFrame() {
    return dynamic_cast<ChildFrame*>(GetImageFrame());
}

int TovrikImageView::GetDataNormalColor() {
    const FieldList* fields = GetDisplayFieldList();
    return fields ? fields->GetForeColor() : 0;
}

int TovrikImageView::GetDataBackgroundColor() {
    const FieldList* fields = GetDisplayFieldList();
    return fields ? fields->GetBackColor() : 0;
}

int TovrikImageView::GetScreenForegroundColor() {
    const FieldList* fields = GetDisplayFieldList();
    return fields ? fields->GetForegroundColorIndex() : 0;
}

int TovrikImageView::GetScreenBackgroundColor() {
    const FieldList* fields = GetDisplayFieldList();
    return fields ? fields->GetBackgroundColorIndex() : 0;
}

void TovrikImageView::ApplyImageConfiguration(clsWorkspaceImageConfiguration& image) {
    if (FieldList* fields = GetDisplayFieldList()) {
        fields->SetForeColor(image.DataNormalColor);
        fields->SetBackColor(image.DataBackgroundColor);
        fields->SetForegroundColorIndex(image.ScreenForegroundColor);
        fields->SetBackgroundColorIndex(image.ScreenBackgroundColor);
    }
    if (image.Zoom > 0)
        SetZoom(image.Zoom);
    if (platform::Window* frame = GetFrameWindow()) {
        const platform::RECT r = frame->GetWindowRect();
        // A scaled image was stored without a size: it keeps the one it has.
        const int width = image.Width > 0 ? image.Width : r.Width();
        const int height = image.Height > 0 ? image.Height : r.Height();
        frame->MoveWindow(platform::RECT{image.Left, image.Top, image.Left + width, image.Top + height});
        if (image.Minimized)
            frame->ShowMinimized();
    }
    if (WorkspaceManager* workspaces = ApplicationViewShell::Workspaces()) {
        workspaces->BringWindowToFront(this);
        if (!image.Minimized && workspaces->FindTabOfWindow(this) == workspaces->GetCurrentTab())
            workspaces->RestoreImageWindow(this);
    }
    SetKept(true);
}

void TovrikImageView::OnDestroy() {
    if (WorkspaceManager* workspaces = ApplicationViewShell::Workspaces())
        workspaces->RemoveWindowFromTabs(this);
    TovrikView::OnDestroy();
}

} // namespace TheTovrik
