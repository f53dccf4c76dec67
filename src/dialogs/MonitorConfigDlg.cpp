/*
 * Edits the twin-monitor settings in a working copy. The constructor fills the fields from
 * settings_, field events write changed values back to it, and OnOK stores it, so cancelling
 * leaves the stored settings untouched. Each side field is enabled while its twin switch is
 * nonzero.
 */
#include "dialogs/MonitorConfigDlg.h"

#include "dialogs/PreferenceLayouts.h"
#include "fields/BaseField.h"

namespace TheTovrik {

MonitorConfigDlg::MonitorConfigDlg()
    : SettingsDialog(nullptr, MonitorLayout::kOk, MonitorLayout::kCancel),
      settings_(TwinMonitorSettings::Read()) {
    MonitorLayout::Register();
    LoadLayout(MonitorLayout::kName);
    SetIntValue(MonitorLayout::kTwinHorizontal, settings_.twinHorizontal);
    SetIntValue(MonitorLayout::kHorizontalSide, settings_.horizontalPreferredSide);
    Enable(MonitorLayout::kHorizontalSide, settings_.twinHorizontal != 0);
    SetIntValue(MonitorLayout::kTwinVertical, settings_.twinVertical);
    SetIntValue(MonitorLayout::kVerticalSide, settings_.verticalPreferredSide);
    Enable(MonitorLayout::kVerticalSide, settings_.twinVertical != 0);
}

void MonitorConfigDlg::OnFieldEvent(BaseField* field) {
    // An event that EndsDialog claims stops here and changes no setting.
    if (!field || EndsDialog(*field))
        return;
    const int32_t value = field->GetIntValue();
    switch (field->GetId()) {
    case MonitorLayout::kTwinHorizontal:
        settings_.twinHorizontal = value;
        // Switching off disables the side field but keeps the chosen side in settings_.
        Enable(MonitorLayout::kHorizontalSide, value != 0);
        break;
    case MonitorLayout::kHorizontalSide:
        settings_.horizontalPreferredSide = value;
        break;
    case MonitorLayout::kTwinVertical:
        settings_.twinVertical = value;
        Enable(MonitorLayout::kVerticalSide, value != 0);
        break;
    case MonitorLayout::kVerticalSide:
        settings_.verticalPreferredSide = value;
        break;
    default:
        break;
    }
}

void MonitorConfigDlg::OnOK() {
    // Written before the dialog ends, so the settings are stored by the time it reports 1.
    settings_.Write();
    EndDialog(1);
}

} // namespace TheTovrik
