/*
 * Fills the dialog's fields from the owner's stored settings, or from the live status bar when
 * there is no owner, and on OK turns the fields back into one settings value that is saved and
 * applied. Showing and reading walk the same flag table, so both directions cover the same items.
 * Until OK, edits stay in the fields; the one immediate reaction is that switching scrolling
 * enables or greys the scroll delay.
 */
#include "app/StatusBarConfigDlg.h"

#include "app/BaseStatusBar.h"
#include "app/WorkstationSettingsOwner.h"
#include "dialogs/PreferenceLayouts.h"
#include "fields/BaseField.h"

namespace TheTovrik {

namespace {

// A greyed value: the grey the colour table gives disabled pictures.
constexpr int32_t kDisabledValueColor = 70;
constexpr int32_t kDefaultColor = BaseField::kDefaultColor;

// The yes-or-no items of the bar, by field.
struct Flag {
    int32_t id;
    bool StatusBarDisplaySettings::*member;
};

// A flag without a row here would be neither shown nor read: ReadFields would return its struct
// default and OK would store that over the user's value.
constexpr Flag kFlags[] = {
    {StatusBarLayout::kFont, &StatusBarDisplaySettings::UseDefaultFont},
    {StatusBarLayout::kScroll, &StatusBarDisplaySettings::Scroll},
    {StatusBarLayout::kDateTime, &StatusBarDisplaySettings::ShowDateTime},
    {StatusBarLayout::kCurrRate, &StatusBarDisplaySettings::ShowCurrRate},
    {StatusBarLayout::kAvgRate, &StatusBarDisplaySettings::ShowAvgRate},
    {StatusBarLayout::kMaxRate, &StatusBarDisplaySettings::ShowMaxRate},
    {StatusBarLayout::kCurRespTime, &StatusBarDisplaySettings::ShowCurRespTime},
    {StatusBarLayout::kAvgRespTime, &StatusBarDisplaySettings::ShowAvgRespTime},
    {StatusBarLayout::kMaxRespTime, &StatusBarDisplaySettings::ShowMaxRespTime},
    {StatusBarLayout::kMinRespTime, &StatusBarDisplaySettings::ShowMinRespTime},
    {StatusBarLayout::kLostConn, &StatusBarDisplaySettings::ShowLostConn},
    {StatusBarLayout::kNumWindows, &StatusBarDisplaySettings::ShowNumWindows},
};

} // namespace

StatusBarConfigDlg::StatusBarConfigDlg(WorkstationSettingsOwner* owner, platform::Window* parent)
    : SettingsDialog(parent, StatusBarLayout::kOk, StatusBarLayout::kCancel), owner_(owner) {
    // The layout is registered before it is loaded by name, and loaded before ShowSettings looks
    // for its fields.
    StatusBarLayout::Register();
    LoadLayout(StatusBarLayout::kName);
    ShowSettings(owner_ ? owner_->GetSettings().GetStatusBarSettings()
                        : BaseStatusBar::GetInstance().GetDisplaySettings());
}

void StatusBarConfigDlg::ShowSettings(const StatusBarDisplaySettings& bar) const {
    SetIntValue(StatusBarLayout::kBackColor, bar.BackColor);
    SetIntValue(StatusBarLayout::kForeColor, bar.ForeColor);
    SetIntValue(StatusBarLayout::kScrollDelay, bar.ScrollDelay);
    for (const Flag& flag : kFlags)
        SetIntValue(flag.id, bar.*flag.member ? 1 : 0);
    // Setting the fields is not relied on to raise an event, so the delay's first state is set
    // here.
    EnableScrollDelay(bar.Scroll);
}

void StatusBarConfigDlg::EnableScrollDelay(bool enabled) const {
    Enable(StatusBarLayout::kScrollDelay, enabled);
    // The delay shows that it does not apply without scrolling: its digits are greyed.
    if (BaseField* delay = Field(StatusBarLayout::kScrollDelay))
        delay->SetForeColor(enabled ? kDefaultColor : kDisabledValueColor);
}

StatusBarDisplaySettings StatusBarConfigDlg::ReadFields() const {
    StatusBarDisplaySettings bar;
    bar.BackColor = IntValue(StatusBarLayout::kBackColor);
    bar.ForeColor = IntValue(StatusBarLayout::kForeColor);
    // Read even while greyed, so turning scrolling off does not lose the delay.
    bar.ScrollDelay = IntValue(StatusBarLayout::kScrollDelay);
    for (const Flag& flag : kFlags)
        bar.*flag.member = IntValue(flag.id) != 0;
    return bar;
}

void StatusBarConfigDlg::OnFieldEvent(BaseField* field) {
    if (!field || EndsDialog(*field))
        return;
    if (field->GetId() == StatusBarLayout::kScroll)
        EnableScrollDelay(field->GetIntValue() != 0);
}

void StatusBarConfigDlg::OnOK() {
    const StatusBarDisplaySettings bar = ReadFields();
    if (owner_) {
        // Changes a copy of the full settings, so that the save carries the other settings along
        // unchanged.
        WorkstationSettings settings = owner_->GetSettings();
        settings.SetStatusBarSettings(bar);
        owner_->SaveSettings(settings);
    }
    // Runs without an owner too; the bar then changes but nothing is saved here.
    BaseStatusBar::GetInstance().ApplySettings(bar);
    EndDialog(1);
}

} // namespace TheTovrik
