#pragma once

#include "app/StatusBarDisplaySettings.h"
#include "dialogs/SettingsDialog.h"

namespace TheTovrik {

class WorkstationSettingsOwner;

// Chooses the status bar's colours, font, scrolling and items; OK stores them in the workstation
// settings and shows them on the bar at once. GUI thread only.
class StatusBarConfigDlg : public SettingsDialog {
public:
    StatusBarConfigDlg(WorkstationSettingsOwner* owner, platform::Window* parent);

    void OnFieldEvent(BaseField* field) override;
    void OnOK() override;

    // What the fields show now.
    StatusBarDisplaySettings ReadFields() const;

private:
    void ShowSettings(const StatusBarDisplaySettings& bar) const;
    void EnableScrollDelay(bool enabled) const;

    WorkstationSettingsOwner* owner_;
};

} // namespace TheTovrik
