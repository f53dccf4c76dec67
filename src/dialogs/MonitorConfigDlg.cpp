#include "dialogs/MonitorConfigDlg.h"

#include "dialogs/PreferenceLayouts.h"
#include "fields/BaseField.h"

namespace TheTovrik {

namespace L = MonitorLayout;

MonitorConfigDlg::MonitorConfigDlg() : SettingsDialog(nullptr, L::kOk, L::kCancel), settings_(TwinMonitorSettings::Read()) {
    L::Register();
    LoadLayout(L::kName);
    SetIntValue(L::kTwinHorizontal, settings_.twinHorizontal);
    SetIntValue(L::kHorizontalSide, settings_.horizontalPreferredSide);
    Enable(L::kHorizontalSide, settings_.twinHorizontal != 0);
    SetIntValue(L::kTwinVertical, settings_.twinVertical);
    SetIntValue(L::kVerticalSide, settings_.verticalPreferredSide);
    Enable(L::kVerticalSide, settings_.twinVertical != 0);
}

void MonitorConfigDlg::OnFieldEvent(BaseField* field) {
    if (!field || EndsDialog(*field))
        return;
    const int32_t value = field->GetIntValue();
    switch (field->GetId()) {
    case L::kTwinHorizontal:
        settings_.twinHorizontal = value;
        Enable(L::kHorizontalSide, value != 0);
        break;
    case L::kHorizontalSide:
        settings_.horizontalPreferredSide = value;
        break;
    case L::kTwinVertical:
        settings_.twinVertical = value;
        Enable(L::kVerticalSide, value != 0);
        break;
    case L::kVerticalSide:
        settings_.verticalPreferredSide = value;
        break;
    default:
        break;
    }
}

void MonitorConfigDlg::OnOK() {
    settings_.Write();
    EndDialog(1);
}

} // namespace TheTovrik
