#include "dialogs/ScreenColorDlg.h"

#include "dialogs/PreferenceLayouts.h"
#include "dialogs/ScreenColors.h"
#include "fields/BaseField.h"

namespace TheTovrik {

namespace L = ScreenColorLayout;

namespace {

ActiveScreenSource& InstalledSource() {
    static ActiveScreenSource source;
    return source;
}

} // namespace

void SetActiveScreenSource(ActiveScreenSource source) {
    InstalledSource() = std::move(source);
}

ScreenColors* GetActiveScreen() {
    return InstalledSource() ? InstalledSource()() : nullptr;
}

ScreenColorDlg::ScreenColorDlg() : SettingsDialog(nullptr, L::kOk, L::kCancel), view_(GetActiveScreen()) {
    L::Register();
    LoadLayout(L::kName);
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

bool ScreenColorDlg::ViewIsActive() const {
    return view_ && GetActiveScreen() == view_.Get();
}

void ScreenColorDlg::Refresh() const {
    const bool active = ViewIsActive();
    Show(L::kBackgroundFrame, active);
    Show(L::kForegroundFrame, active);
    for (int k = 0; k < L::kColorCount; ++k) {
        for (const int32_t first : {L::kFirstBackground, L::kFirstForeground}) {
            BaseField* button = Field(first + k);
            if (!button)
                continue;
            button->SetVisible(active);
            if (!active)
                continue;
            const bool chosen = first == L::kFirstBackground
                                    ? view_->GetScreenBackgroundColor() == L::kFirstBackgroundColor + k
                                    : view_->GetScreenForegroundColor() == L::kFirstForegroundColor + k;
            button->SetTitle(chosen ? kSelected : "");
        }
    }
    const int top = active ? L::kButtonTopWithColors : L::kButtonTopWithout;
    for (const int32_t id : {L::kOk, L::kCancel})
        if (BaseField* button = Field(id))
            button->SetTop(top);
}

void ScreenColorDlg::OnFieldEvent(BaseField* field) {
    if (!field || EndsDialog(*field))
        return;
    const int32_t id = field->GetId();
    const bool background = id >= L::kFirstBackground && id < L::kFirstBackground + L::kColorCount;
    const bool foreground = id >= L::kFirstForeground && id < L::kFirstForeground + L::kColorCount;
    if ((!background && !foreground) || !ViewIsActive()) {
        Refresh();
        return;
    }
    if (background)
        view_->SetScreenBackgroundColor(L::kFirstBackgroundColor + id - L::kFirstBackground);
    else
        view_->SetScreenForegroundColor(L::kFirstForegroundColor + id - L::kFirstForeground);
    view_->RepaintNow();
    Refresh();
}

void ScreenColorDlg::OnCancel() {
    if (ViewIsActive()) {
        view_->SetScreenBackgroundColor(background_);
        view_->SetScreenForegroundColor(foreground_);
        view_->RepaintNow();
    }
    EndDialog(2);
}

} // namespace TheTovrik
