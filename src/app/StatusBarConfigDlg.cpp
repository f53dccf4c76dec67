#include "app/StatusBarConfigDlg.h"

#include "app/BaseStatusBar.h"
#include "app/WorkstationSettingsOwner.h"
#include "dialogs/PreferenceLayouts.h"
#include "fields/BaseField.h"

namespace TheTovrik {

namespace L = StatusBarLayout;

namespace {

// A greyed value: the grey the colour table gives disabled pictures.
constexpr int32_t kDisabledValueColor = 70;
constexpr int32_t kDefaultColor = BaseField::kDefaultColor;

// The yes-or-no items of the bar, by field.
struct Flag {
    int32_t id;
    bool StatusBarDisplaySettings::*member;
};

constexpr Flag kFlags[] = {
    {L::kFont, &StatusBarDisplaySettings::UseDefaultFont},
    {L::kScroll, &StatusBarDisplaySettings::Scroll},
    {L::kDateTime, &StatusBarDisplaySettings::ShowDateTime},
    {L::kCurrRate, &StatusBarDisplaySettings::ShowCurrRate},
    {L::kAvgRate, &StatusBarDisplaySettings::ShowAvgRate},
    {L::kMaxRate, &StatusBarDisplaySettings::ShowMaxRate},
    {L::kCurRespTime, &StatusBarDisplaySettings::ShowCurRespTime},
    {L::kAvgRespTime, &StatusBarDisplaySettings::ShowAvgRespTime},
    {L::kMaxRespTime, &StatusBarDisplaySettings::ShowMaxRespTime},
    {L::kMinRespTime, &StatusBarDisplaySettings::ShowMinRespTime},
    {L::kLostConn, &StatusBarDisplaySettings::ShowLostConn},
    {L::kNumWindows, &StatusBarDisplaySettings::ShowNumWindows},
};

} // namespace

StatusBarConfigDlg::StatusBarConfigDlg(WorkstationSettingsOwner* owner, platform::Window* parent)
    : SettingsDialog(parent, L::kOk, L::kCancel), owner_(owner) {
    L::Register();
    LoadLayout(L::kName);
    ShowSettings(owner_ ? owner_->GetSettings().GetStatusBarSettings()
                        : BaseStatusBar::GetInstance().GetDisplaySettings());
}

void StatusBarConfigDlg::ShowSettings(const StatusBarDisplaySettings& bar) const {
    SetIntValue(L::kBackColor, bar.BackColor);
    SetIntValue(L::kForeColor, bar.ForeColor);
    SetIntValue(L::kScrollDelay, bar.ScrollDelay);
    for (const Flag& flag : kFlags)
        SetIntValue(flag.id, bar.*flag.member ? 1 : 0);
    EnableScrollDelay(bar.Scroll);
}

void StatusBarConfigDlg::EnableScrollDelay(bool enabled) const {
    Enable(L::kScrollDelay, enabled);
    // The delay shows that it does not apply without scrolling: its digits are greyed.
    if (BaseField* delay = Field(L::kScrollDelay))
        delay->SetForeColor(enabled ? kDefaultColor : kDisabledValueColor);
}

StatusBarDisplaySettings StatusBarConfigDlg::ReadFields() const {
    StatusBarDisplaySettings bar;
    bar.BackColor = IntValue(L::kBackColor);
    bar.ForeColor = IntValue(L::kForeColor);
    bar.ScrollDelay = IntValue(L::kScrollDelay);
    for (const Flag& flag : kFlags)
        bar.*flag.member = IntValue(flag.id) != 0;
    return bar;
}

void StatusBarConfigDlg::OnFieldEvent(BaseField* field) {
    if (!field || EndsDialog(*field))
        return;
    if (field->GetId() == L::kScroll)
        EnableScrollDelay(field->GetIntValue() != 0);
}

void StatusBarConfigDlg::OnOK() {
    const StatusBarDisplaySettings bar = ReadFields();
    if (owner_) {
        WorkstationSettings settings = owner_->GetSettings();
        settings.SetStatusBarSettings(bar);
        owner_->SaveSettings(settings);
    }
    BaseStatusBar::GetInstance().ApplySettings(bar);
    EndDialog(1);
}

} // namespace TheTovrik
