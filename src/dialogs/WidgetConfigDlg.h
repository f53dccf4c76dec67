#pragma once

#include "dialogs/SettingsDialog.h"

namespace TheTovrik {

// Chooses, per kind of value, the large popup editors (a dialog of their own, usable on a touch
// screen) or the small in-place ones; kept as "Y" (small) or "N" in the profile section
// "UseSmallWidgets". GUI thread only.
class WidgetConfigDlg : public SettingsDialog {
public:
    // The profile entries of the six choices, in field order.
    static constexpr const char* kEntries[] = {"String", "Date", "Fraction", "Bondprice", "Price", "Regular"};

    WidgetConfigDlg();

    void OnFieldEvent(BaseField* field) override;
    void OnOK() override;
};

} // namespace TheTovrik
