/*
 * Lets the user try screen colours on the active image view and take them back. The constructor
 * binds the dialog to the view that is active at that moment and remembers its two colours; each
 * click then changes the view directly, so OK has nothing left to apply and Cancel writes the
 * remembered pair. A timer and every click lead to Refresh, which redraws the buttons from the
 * view's own state.
 */
#include "dialogs/ScreenColorDlg.h"

#include "dialogs/PreferenceLayouts.h"
#include "dialogs/ScreenColors.h"
#include "fields/BaseField.h"

namespace TheTovrik {

namespace {

// A local static is built on first use, so a source can be installed even while other static
// objects are still being set up.
ActiveScreenSource& InstalledSource() {
    static ActiveScreenSource source;
    return source;
}

} // namespace

void SetActiveScreenSource(ActiveScreenSource source) {
    InstalledSource() = std::move(source);
}

// Before a source is installed the function object is empty, and calling it would throw; null is
// returned instead.
ScreenColors* GetActiveScreen() {
    return InstalledSource() ? InstalledSource()() : nullptr;
}

ScreenColorDlg::ScreenColorDlg()
    : SettingsDialog(nullptr, ScreenColorLayout::kOk, ScreenColorLayout::kCancel), view_(GetActiveScreen()) {
    ScreenColorLayout::Register();
    LoadLayout(ScreenColorLayout::kName);
    // Without an active view both colours stay 0, and they are not used later, because OnCancel
    // checks the view first.
    if (view_) {
        background_ = view_->GetScreenBackgroundColor();
        foreground_ = view_->GetScreenForegroundColor();
    }
    Refresh();
}

bool ScreenColorDlg::OnInitDialog() {
    const bool result = SettingsDialog::OnInitDialog();
    SetTimer(kRefreshTimer, kRefreshMs);
    return result;
}

// Another image activated meanwhile hides the colours; its own coming back shows them again.
void ScreenColorDlg::OnTimer(platform::UINT id) {
    if (id == kRefreshTimer)
        Refresh();
}

// Identity is compared, not mere presence: another view being active counts as inactive. The first
// test keeps a vanished view from matching a null active one.
bool ScreenColorDlg::ViewIsActive() const {
    return view_ && GetActiveScreen() == view_.Get();
}

void ScreenColorDlg::Refresh() const {
    const bool active = ViewIsActive();
    Show(ScreenColorLayout::kBackgroundFrame, active);
    Show(ScreenColorLayout::kForegroundFrame, active);
    for (int k = 0; k < ScreenColorLayout::kColorCount; ++k) {
        for (const int32_t first :
             {ScreenColorLayout::kFirstBackground, ScreenColorLayout::kFirstForeground}) {
            BaseField* button = Field(first + k);
            if (!button)
                continue;
            button->SetVisible(active);
            if (!active)
                continue;
            // The view is read only past the active check above, since it may be gone otherwise.
            // Button k stands for colour first + k, so the fourth background button (k = 3) is
            // marked when the view's background is kFirstBackgroundColor + 3.
            const bool chosen =
                first == ScreenColorLayout::kFirstBackground
                    ? view_->GetScreenBackgroundColor() == ScreenColorLayout::kFirstBackgroundColor + k
                    : view_->GetScreenForegroundColor() == ScreenColorLayout::kFirstForegroundColor + k;
            button->SetTitle(chosen ? kSelected : "");
        }
    }
    // OK and Cancel move to another top position when the colour buttons are hidden.
    const int top = active ? ScreenColorLayout::kButtonTopWithColors : ScreenColorLayout::kButtonTopWithout;
    for (const int32_t id : {ScreenColorLayout::kOk, ScreenColorLayout::kCancel})
        if (BaseField* button = Field(id))
            button->SetTop(top);
}

void ScreenColorDlg::OnFieldEvent(BaseField* field) {
    if (!field || EndsDialog(*field))
        return;
    const int32_t id = field->GetId();
    const bool background = id >= ScreenColorLayout::kFirstBackground &&
                            id < ScreenColorLayout::kFirstBackground + ScreenColorLayout::kColorCount;
    const bool foreground = id >= ScreenColorLayout::kFirstForeground &&
                            id < ScreenColorLayout::kFirstForeground + ScreenColorLayout::kColorCount;
    // The view may have lost its place since the last timer tick, so a click is checked again and
    // then only updates the display.
    if ((!background && !foreground) || !ViewIsActive()) {
        Refresh();
        return;
    }
    if (background)
        view_->SetScreenBackgroundColor(ScreenColorLayout::kFirstBackgroundColor + id -
                                        ScreenColorLayout::kFirstBackground);
    else
        view_->SetScreenForegroundColor(ScreenColorLayout::kFirstForegroundColor + id -
                                        ScreenColorLayout::kFirstForeground);
    view_->RepaintNow();
    Refresh();
}

// A view that is no longer active keeps the colours chosen so far; only the active one is
// restored.
void ScreenColorDlg::OnCancel() {
    if (ViewIsActive()) {
        view_->SetScreenBackgroundColor(background_);
        view_->SetScreenForegroundColor(foreground_);
        view_->RepaintNow();
    }
    EndDialog(2);
}

} // namespace TheTovrik
