#pragma once

#include "dialogs/SettingsDialog.h"

#include <functional>
#include <string>

namespace TheTovrik {

// Switches floating mode (image frames as top-level windows instead of MDI children), which takes
// effect after a restart: a changed choice is stored and, when the user agrees, the open images
// are saved as the workspace "Last" and the program closes. GUI thread only.
class WorkstationConfigDlg : public SettingsDialog {
public:
    static constexpr const char* kRestartText = "Please re-start application to effect changed settings.";
    static constexpr const char* kLastWorkspace = "Last";

    // Saves the open images as the named workspace; the workspace code installs it, null removes it.
    using WorkspaceSaver = std::function<void(const std::string& name)>;
    static void SetWorkspaceSaver(WorkspaceSaver saver);

    // Keeps the floating mode the program runs in now.
    explicit WorkstationConfigDlg(platform::Window* parent);

    bool OnInitDialog() override;
    void OnFieldEvent(BaseField* field) override;
    void OnOK() override;

    bool GetKeptFloatingMode() const { return floatingMode_; }

private:
    bool floatingMode_;
};

} // namespace TheTovrik
