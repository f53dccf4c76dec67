#pragma once

#include "dialogs/SettingsDialog.h"

namespace TheTovrik {

class WorkstationSettingsOwner;

// Chooses the two zoom factors the zoom command of an image toggles between and the zoom of new
// windows; stored in the workstation settings on OK. GUI thread only.
class ZoomConfigDialog : public SettingsDialog {
public:
    // The factors that stand for a maximized and a minimized window instead of a zoom.
    static constexpr double kMaximized = -1;
    static constexpr double kMinimized = -2;

    ZoomConfigDialog(WorkstationSettingsOwner* owner, platform::Window* parent);

    bool OnInitDialog() override;
    void OnFieldEvent(BaseField* field) override;
    void OnOK() override;

    // A list value as a zoom factor, and the list value that shows a factor.
    static double FactorOfListValue(int32_t value);
    static int32_t ListValueOfFactor(double factor);

private:
    double ReadFactor(int32_t id) const;
    void ShowFactor(int32_t id, double factor) const;

    WorkstationSettingsOwner* owner_;
};

} // namespace TheTovrik
