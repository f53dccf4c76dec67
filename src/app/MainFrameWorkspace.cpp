#include "app/MainFrame.h"

#include "app/BaseStatusBar.h"
#include "app/MailManager.h"
#include "app/MainFrameMessage.h"
#include "app/PersistentWorkspace.h"
#include "app/ServerHost.h"
#include "app/TovrikApp.h"
#include "app/TovrikViewManager.h"
#include "app/WorkspaceCommands.h"
#include "app/WorkspaceFlows.h"
#include "app/WorkspaceManager.h"
#include "dialogs/KQ_MsgBox.h"
#include "dialogs/WorkspaceDialogs.h"
#include "lists/StringMapping.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoop.h"
#include "session/BaseViewManager.h"
#include "session/ImageHost.h"
#include "session/ServerConnection.h"
#include "util/Profile.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace TheTovrik {

// The main frame as the workspace commands and flows use it: the stored-workspace list, the
// Load and Save Workspace commands, their boxes and dialogs, and the start-up images.

namespace {

constexpr const char* kStartUpImagesEntry = "StartUpImages";

} // namespace

void MainFrame::RunWorkspaceListSteps() {
    RequestWorkspaceList();
    PostMessage(platform::WM_COMMAND, ID_LOAD_WORKSPACE, 0);
}

void MainFrame::RequestWorkspaceList() {
    workspaceList_.ClearRows();
    workspaceMapping_.clear();
    workspaceListReceived_ = false;
    workspaceListLost_ = false;
    (new GetWorkspaceListCommand(workspaceList_, workspaceMapping_))->Execute();
}

void MainFrame::OnLoadWorkspaceCommand() {
    // The load the logon posted may come after the user chose to quit: it has nothing left to do.
    // Nor while the list went with the connection: the next logon asks for it and loads.
    if (quitting_ || workspaceListLost_)
        return;
    quietLoad_ = false;
    // Nor may it open its dialog inside another one (the quit question, the options): that
    // dialog could not end before the load's, and a Yes to the quit would not end the program.
    // It waits, as for the list, until the other dialog has gone.
    if (!workspaceListReceived_ || platform::ModalLoop::GetDepth() > 0) {
        SetTimer(kLoadRetryTimer, kLoadRetryMs);
        return;
    }
    WorkspaceFlows::LoadWorkspace(*this);
}

bool MainFrame::OnSaveWorkspaceCommand(bool quiet) {
    quietSave_ = quiet;
    std::string name = GetWorkspaceManager().GetWorkspaceName();
    if (!quiet) {
        closeAfterSave_ = false;
        if (name.empty())
            name = GetSessionUserName();
    }
    return PersistentWorkspace::SaveInteractive(name.empty() ? nullptr : name.c_str());
}

void MainFrame::SetWorkspaceList(const QueryResultList& list, const std::string& mapping) {
    workspaceList_ = list;
    workspaceMapping_ = mapping;
}

void MainFrame::EnableWorkspaceCommands(bool enable) {
    workspaceCommandsEnabled_ = enable;
    UpdateCommandStates();
}

void MainFrame::SetStatusText(const std::string& text) {
    // The frame's own message pane: the clock's pane is written anew every second, and a save's
    // outcome shown there was gone before the user could read it.
    BaseStatusBar::GetInstance().SetPaneTextAndTip(BaseStatusBar::kMessagePane, text);
}

void MainFrame::PostCloseAtOnce() {
    PostMessage(platform::WM_CLOSE, 0, 1);
}

void MainFrame::ShowWorkspaceBox(const std::string& text, const std::string& caption) {
    ShowNotice(text, caption);
}

void MainFrame::PostWorkspaceBox(const std::string& text, const std::string& caption) {
    std::pair<std::string, std::string> box{text, caption};
    if (!workspaceBoxes_.Post(box, [this] { return PostMessage(MainFrameMessage::WorkspaceBox); }))
        ShowNotice(box.first, box.second);
}

bool MainFrame::AskWorkspaceQuestion(const std::string& text, const std::string& caption) {
    KQ_MsgBox box(text, caption, true, true, false, false, this);
    return box.DoModal() == platform::IDYES;
}

void MainFrame::OnWorkspaceListReceived() {
    workspaceListReceived_ = true;
    LogonMailOnce();
}

void MainFrame::OnWorkspaceListFailed(const AsyncCommand& command) {
    // An outage tells nothing of the stored workspaces: taken for an empty list, it would load
    // none. The logon after the reconnection asks again and loads then; the load waiting now ends.
    const bool timedOut = serverConnection_ && ServerConnection::IsTimedOut(command);
    if (timedOut || (serverConnection_ && serverConnection_->IsLostToOutage(command))) {
        workspaceListLost_ = true;
        KillTimer(kLoadRetryTimer);
        // A server that never answered is taken as an outage too: the session logs on again as
        // after a logon that went unanswered, and that logon asks again.
        if (timedOut)
            serverConnection_->ReconnectAfterTimeOut();
        return;
    }
    OnWorkspaceListReceived();
}

void MainFrame::LogonMailOnce() {
    if (mailLogonDone_)
        return;
    mailLogonDone_ = true;
    MailManager* mail = MailManager::GetInstance(true, false, GetWorkspaceManager().GetSettings());
    if (mail && !mail->IsLoggedOn())
        mail->LogonQuietly();
}

bool MainFrame::OpenStartUpImages() {
    // Nothing to open is no failure. Named images cannot be opened without the view manager,
    // which counts as one: the user learns that there was no workspace either.
    TovrikApp* app = TovrikApp::Get();
    if (app)
        app->OpenRequestedScreen();
    const StringMapping screens(GetProfileString("", kStartUpImagesEntry, "").c_str());
    if (screens.GetRowCount() == 0)
        return true;
    // The application's own manager: the wait and the boxes below run loops in which a restore's
    // manager, filed for the server meanwhile, may come and go.
    BaseViewManager* manager = app ? app->GetTovrikViewManager() : nullptr;
    if (!manager)
        return false;
    if (!LoadWorkspaceCommand::WaitForActiveImages(*this))
        return true;
    const StringMapping noValues;
    for (int row = 0; row < screens.GetRowCount(); ++row) {
        const std::string* name = screens.GetShortName(row);
        const int screenId = name ? std::atoi(name->c_str()) : 0;
        if (screenId <= 0 || manager->OpenImageWithValues(screenId, -1, noValues, true))
            continue;
        char text[96];
        std::snprintf(text, sizeof text, "Failed to Create Application. sid: %d, version: %d", screenId, -1);
        platform::MessageBox(this, text, "Startup Error", platform::MB_OK);
    }
    return true;
}

std::string MainFrame::GetSessionUserName() {
    return serverConnection_ ? serverConnection_->GetUserName() : std::string();
}

bool MainFrame::RunLoadWorkspaceDialog(const std::string& mapping, int& row) {
    LoadWorkspaceDlg dialog(mapping, this);
    if (dialog.DoModal() != platform::IDOK)
        return false;
    row = dialog.GetSelection();
    return true;
}

bool MainFrame::RunSaveWorkspaceDialog(const std::string& mapping, std::string& name, int& saveMode) {
    SaveWorkspaceDlg dialog(mapping, name, this);
    if (dialog.DoModal() != platform::IDOK)
        return false;
    name = dialog.GetName();
    saveMode = dialog.GetSaveMode();
    return true;
}

int MainFrame::RunWorkspaceConfigDialog(const std::string& mapping, int& selection, std::string& newName) {
    WorkspaceConfigDlg dialog(mapping, this);
    const int result = dialog.DoModal();
    selection = dialog.GetSelection();
    newName = dialog.GetNewName();
    return result;
}

WorkspaceManager& MainFrame::GetWorkspaceManager() {
    if (TovrikApp* app = TovrikApp::Get(); app && app->GetWorkspaceManager())
        return *app->GetWorkspaceManager();
    if (!ownWorkspaceManager_)
        ownWorkspaceManager_ = std::make_unique<WorkspaceManager>();
    return *ownWorkspaceManager_;
}

ActiveImages* MainFrame::GetActiveImages() {
    TovrikApp* app = TovrikApp::Get();
    ServerHost* host = app ? app->GetImageHost(BaseApp::kDefaultServer) : nullptr;
    ImageHost* images = host ? host->GetImages() : nullptr;
    return images ? &images->GetActiveImages() : nullptr;
}

UsedImages* MainFrame::GetUsedImages() {
    TovrikApp* app = TovrikApp::Get();
    ServerHost* host = app ? app->GetImageHost(BaseApp::kDefaultServer) : nullptr;
    ImageHost* images = host ? host->GetImages() : nullptr;
    return images ? &images->GetUsedImages() : nullptr;
}

bool MainFrame::PumpMessages(bool wait) {
    loadPumping_ = true;
    if (platform::GuiApplication::IsInitialised()) {
        if (wait)
            platform::GuiApplication::WaitAndProcessMessages();
        else
            platform::GuiApplication::ProcessPendingMessages();
    }
    loadPumping_ = false;
    if (!closeDuringLoad_)
        return true;
    closeDuringLoad_ = false;
    PostMessage(platform::WM_CLOSE, closeWParam_, closeLParam_);
    return false;
}

} // namespace TheTovrik
