#pragma once

#include "dialogs/SettingsDialog.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

// Default values the user keeps for the program's screens (the market of each currency group, a
// page name, a ticker symbol), each switched on or off by its toggle. The chosen ones form one
// text, "value=index" items joined by "|", which the program keeps while it runs and in the
// profile value "Application Defaults". GUI thread only.
class ApplDefaultsDlg : public SettingsDialog {
public:
    static constexpr const char* kProfileValue = "Application Defaults";

    ApplDefaultsDlg();

    void OnFieldEvent(BaseField* field) override;
    void OnOK() override;
    // The text the chosen toggles and values make now.
    std::string BuildDefaultsText() const;

    // The program's defaults text: read from the profile at start-up, replaced (and written
    // back) by the dialog's OK.
    static const std::string& GetDefaultsText();
    static void SetDefaultsText(const std::string& text);
    static void LoadDefaultsText();

private:
    void UpdatePair(int32_t toggleId) const;
    void ApplyDefaultsText(const std::string& text) const;
};

} // namespace TheTovrik
