#pragma once

#include "dialogs/SettingsDialog.h"
#include "platform/Guarded.h"

namespace TheTovrik {

class ScreenColors;

// Sets the screen background and foreground of the image view active when it opened, eight
// choices each; it acts only while that view stays active, and Cancel gives the view its colours
// back. GUI thread only.
class ScreenColorDlg : public SettingsDialog {
public:
    static constexpr const char* kSelected = "Selected";
    // While open, the dialog looks this often whether its view is still the active one.
    static constexpr platform::UINT kRefreshTimer = 1;
    static constexpr platform::UINT kRefreshMs = 250;

    ScreenColorDlg();

    bool OnInitDialog() override;
    void OnFieldEvent(BaseField* field) override;
    void OnCancel() override;
    // Shows the colour buttons, and which are chosen, while the view is active.
    void Refresh() const;

protected:
    void OnTimer(platform::UINT id) override;

private:
    bool ViewIsActive() const;

    // The view may close while the dialog is up: a view gone reads empty.
    platform::Guarded<ScreenColors> view_;
    int background_ = 0;
    int foreground_ = 0;
};

} // namespace TheTovrik
