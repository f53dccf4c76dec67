#pragma once

#include "controls/DialogPlacement.h"
#include "dialogs/SettingsDialog.h"

namespace TheTovrik {

// Chooses twin-monitor placement of dialogs: whether two monitors sit side by side or one above
// the other, and on which of them dialogs open. Read when built, written on OK. GUI thread only.
class MonitorConfigDlg : public SettingsDialog {
public:
    MonitorConfigDlg();

    void OnFieldEvent(BaseField* field) override;
    void OnOK() override;
    const TwinMonitorSettings& GetSettings() const { return settings_; }

private:
    TwinMonitorSettings settings_;
};

} // namespace TheTovrik
