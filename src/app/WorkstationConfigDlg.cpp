/*
 * Edits one mode that takes effect at the next start. The constructor takes the running mode from
 * the application, OnInitDialog shows it, and OnOK compares the field with it. Only a difference
 * reaches the profile, the restart question, the installed saver and the posted close, in that
 * order.
 */
#include "app/WorkstationConfigDlg.h"

#include "app/BaseApp.h"
#include "app/MainWindow.h"
#include "views/BaseFrame.h"
#include "app/ProgramVersion.h"
#include "dialogs/KQ_MsgBox.h"
#include "dialogs/PreferenceLayouts.h"
#include "fields/BaseField.h"
#include "platform/gui/MessageBox.h"
#include "util/Logger.h"
#include "util/Profile.h"

namespace TheTovrik {

namespace {

constexpr const char* kFloatingModeValue = "FloatingMode";

// The function-local static is built on first use, so a saver can be installed even during static
// initialisation.
WorkstationConfigDlg::WorkspaceSaver& InstalledSaver() {
    static WorkstationConfigDlg::WorkspaceSaver saver;
    return saver;
}

} // namespace

void WorkstationConfigDlg::SetWorkspaceSaver(WorkspaceSaver saver) {
    InstalledSaver() = std::move(saver);
}

WorkstationConfigDlg::WorkstationConfigDlg(platform::Window* parent)
    : SettingsDialog(parent, WorkstationLayout::kOk, WorkstationLayout::kCancel),
      floatingMode_(BaseApp::Get() && BaseApp::Get()->IsFloatingMode()) {
    WorkstationLayout::Register();
    LoadLayout(WorkstationLayout::kName);
}

bool WorkstationConfigDlg::OnInitDialog() {
    const bool result = SettingsDialog::OnInitDialog();
    if (BaseField* box = Field(WorkstationLayout::kFloatingMode)) {
        box->CreateControl(false);
        box->SetIntValue(floatingMode_ ? 1 : 0);
    }
    return result;
}

void WorkstationConfigDlg::OnFieldEvent(BaseField* field) {
    if (field)
        EndsDialog(*field);
}

void WorkstationConfigDlg::OnOK() {
    const bool floating = IntValue(WorkstationLayout::kFloatingMode) != 0;
    if (floating == floatingMode_) {
        EndDialog(1);
        return;
    }
    WriteProfileInt("", kFloatingModeValue, floating ? 1 : 0);
    KQ_MsgBox question(kRestartText, kApplicationName, false, false, true, true, this);
    if (question.DoModal() != platform::IDOK)
        return;
    if (InstalledSaver())
        InstalledSaver()(kLastWorkspace);
    else
        LogMessage(LogId::Information, __FILE_NAME__, __LINE__, "No workspace code to save \"Last\" before the restart");
    // The close is queued only after the saver call, which needs the images still open, and is
    // posted so that this handler can end the dialog first.
    if (BaseApp* app = BaseApp::Get())
        if (MainWindow* frame = app->GetMainWindow())
            frame->GetFrameWindow().PostMessage(platform::WM_CLOSE, 0, 1);
    EndDialog(1);
}

} // namespace TheTovrik
