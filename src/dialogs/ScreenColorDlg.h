#pragma once

#include "dialogs/SettingsDialog.h"

namespace TheTovrik {

class ScreenColors;

// Sets the screen background and foreground of the image view active when it opened, eight
// choices each; it acts only while that view stays active, and Cancel gives the view its colours
// back. GUI thread only.
class ScreenColorDlg : public SettingsDialog {
public:
    static constexpr const char* kSelected = "Selected";

    ScreenColorDlg();

    void OnFieldEvent(BaseField* field) override;
    void OnCancel() override;
    // Shows the colour buttons, and which are chosen, while the view is active.
    void Refresh() const;

private:
    bool ViewIsActive() const;

    ScreenColors* view_;
    int background_ = 0;
    int foreground_ = 0;
};

} // namespace TheTovrik
