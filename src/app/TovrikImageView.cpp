#include "app/TovrikImageView.h"

#include "app/ApplicationViewShell.h"
#include "app/BaseImageDoc.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/TovrikApp.h"
#include "app/WorkspaceManager.h"
#include "app/clsWorkspaceImageConfiguration.h"
#include "dialogs/ColorManagerDlg.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "platform/gui/FrameWnd.h"
#include "views/ImageStatusDlg.h"
#include "views/ImageViewFrame.h"

#include <memory>
#include <set>
#include <string>

namespace TheTovrik {

namespace {

// The live image views, for the colour manager's repaint. GUI thread only.
std::set<TovrikImageView*>& LiveViews() {
    static std::set<TovrikImageView*> views;
    return views;
}

TovrikImageView* ActiveImageView() {
    TovrikApp* app = TovrikApp::Get();
    MainFrame* main = app ? app->GetFrame() : nullptr;
    platform::FrameWnd* frame = main ? main->GetActiveFrame() : nullptr;
    return frame ? dynamic_cast<TovrikImageView*>(frame->GetActiveView()) : nullptr;
}

static_assert(TovrikView::kStatusFieldText == ImageStatusDlg::kDescriptionMessage);

std::string StringValue(const BaseField& field) {
    const char* text = field.GetStringValue();
    return text ? text : "";
}

} // namespace

TovrikImageView::TovrikImageView() {
    LiveViews().insert(this);
}

TovrikImageView::~TovrikImageView() {
    LiveViews().erase(this);
}

void TovrikImageView::InstallColorServices() {
    SetActiveScreenSource([]() -> ScreenColors* { return ActiveImageView(); });
    ColorManagerDlg::SetImageRepainter([] {
        for (TovrikImageView* view : LiveViews())
            view->RepaintNow();
    });
}

bool TovrikImageView::IsAnyPopupEditorOpen() {
    for (const TovrikImageView* view : LiveViews()) {
        const FieldList* shown = view->GetDisplayFieldList();
        if (shown && shown->GetActiveWidget())
            return true;
    }
    return false;
}

void TovrikImageView::ShowImageStatus(uintptr_t, platform::POINT screen) {
    // The window deletes itself once it closes.
    std::unique_ptr<ImageStatusDlg> status = MakeImageStatus(screen);
    if (status->ShowModeless(this))
        status.release();
}

std::unique_ptr<ImageStatusDlg> TovrikImageView::MakeImageStatus(platform::POINT screen) {
    auto status = std::make_unique<ImageStatusDlg>();
    const auto* document = dynamic_cast<const BaseImageDoc*>(GetBaseDoc());
    status->imageName = document ? document->GetTitle() : GetTitle();
    if (const FieldNetworkIOPeerList* peers = GetNetworkPeers()) {
        status->statusCode = peers->GetCurrentData();
        status->statusText = peers->GetCaptionText();
    }
    if (FieldList* fields = GetImageFields()) {
        if (const BaseField* actions = fields->FindField(kStatusInfoField))
            status->userActions = StringValue(*actions);
        if (const BaseField* description = fields->FindField(kStatusTextField)) {
            status->description = StringValue(*description);
            status->descriptionState = description->GetState();
            status->descriptionManual = description->GetManual();
        }
    }
    status->position = screen;
    return status;
}

int TovrikImageView::GetScreenBackgroundColor() const {
    const FieldList* fields = GetDisplayFieldList();
    return fields ? fields->GetBackgroundColorIndex() : 0;
}

int TovrikImageView::GetScreenForegroundColor() const {
    const FieldList* fields = GetDisplayFieldList();
    return fields ? fields->GetForegroundColorIndex() : 0;
}

void TovrikImageView::SetScreenBackgroundColor(int index) {
    if (FieldList* fields = GetDisplayFieldList())
        fields->SetBackgroundColorIndex(index);
}

void TovrikImageView::SetScreenForegroundColor(int index) {
    if (FieldList* fields = GetDisplayFieldList())
        fields->SetForegroundColorIndex(index);
}

void TovrikImageView::RepaintNow() {
    if (!GetSafeHwnd())
        return;
    Invalidate();
    UpdateWindow();
}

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
