/*
 * Shows a download's progress in a modeless window that the caller drives: it sets the range,
 * position and status between its own steps. The caller must also call PumpWaitingMessages
 * regularly, since a Cancel takes effect only there.
 */
#include "session/ProgressCtlDlg.h"

#include "platform/gui/GuiApplication.h"

namespace TheTovrik {

namespace {

using namespace platform::DialogStyle;

constexpr platform::DialogControl kControls[] = {
    {ProgressCtlDlg::kTitleText, "static", "", 2, 7, 207, 11, SS_NOPREFIX},
    {ProgressCtlDlg::kStatusText, "static", "", 2, 25, 223, 9, SS_NOPREFIX},
    {ProgressCtlDlg::kProgress, "msctls_progress32", "", 2, 38, 231, 25, 0},
    {ProgressCtlDlg::kPicture, "static", "", 2, 75, 30, 17, 0},
    {ProgressCtlDlg::kCancel, "button", "Cancel", 163, 70, 59, 21, WS_TABSTOP},
};

constexpr platform::DialogTemplate kTemplate{"Progress Status", "MS Sans Serif", 8, 233, 95,
                                             WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};

} // namespace

// The continue flag is written through this pointer while messages are pumped, so it must outlive
// the window; null is allowed and means nobody is told.
ProgressCtlDlg::ProgressCtlDlg(platform::Window* owner, const std::string& title, bool* continueFlag)
    : owner_(owner), continue_(continueFlag), dialog_(kTemplate, *this) {
    if (owner_)
        owner_->EnableWindow(false);
    // The title can be set only once the window and its controls exist.
    if (dialog_.CreateModeless(nullptr))
        dialog_.SetItemText(kTitleText, title);
}

ProgressCtlDlg::~ProgressCtlDlg() {
    dialog_.DestroyWindow();
    // The owner may have been closed while messages were pumped, so it is enabled only if its
    // window still exists.
    if (owner_ && platform::Window::IsWindow(owner_->GetSafeHwnd()))
        owner_->EnableWindow(true);
}

void ProgressCtlDlg::OnInitDialog(platform::TemplateDialog& dialog) {
    dialog.SetProgressPos(kProgress, 0);
}

void ProgressCtlDlg::SetProgressRange(int low, int high) {
    dialog_.SetProgressRange(kProgress, low, high);
}

void ProgressCtlDlg::SetProgressPos(int position) {
    dialog_.SetProgressPos(kProgress, position);
}

void ProgressCtlDlg::SetStatusText(const std::string& text) {
    dialog_.SetItemText(kStatusText, text);
}

void ProgressCtlDlg::PumpWaitingMessages() {
    // Messages run first, so a Cancel clicked among them is noticed in this same call.
    platform::GuiApplication::ProcessPendingMessages();
    CheckCancelled();
}

bool ProgressCtlDlg::Exists() const {
    return platform::Window::IsWindow(dialog_.GetSafeHwnd());
}

void ProgressCtlDlg::CheckCancelled() {
    // An ended dialog still has its window until it is destroyed here. Testing both makes this run
    // once: afterwards Exists() is false and later calls do nothing.
    if (dialog_.IsEnded() && Exists()) {
        if (continue_)
            *continue_ = false;
        dialog_.DestroyWindow();
    }
}

} // namespace TheTovrik
