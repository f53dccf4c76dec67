#include "app/MainFrame.h"

#include "app/BaseStatusBar.h"
#include "app/CSplashWnd.h"
#include "app/MainFrameMessage.h"
#include "app/PersistentWorkspace.h"
#include "app/ProgramVersion.h"
#include "app/ServerHost.h"
#include "app/TovrikApp.h"
#include "app/WorkspaceFlows.h"
#include "app/WorkspaceManager.h"
#include "dialogs/ChangePwdDlg.h"
#include "dialogs/KQ_MsgBox.h"
#include "dialogs/LogonDialog.h"
#include "dialogs/ProxyCredentialsDlg.h"
#include "dialogs/ServerBankRegistry.h"
#include "dialogs/ServerConfigDlg.h"
#include "platform/Sockets.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoop.h"
#include "session/CommandNotification.h"
#include "session/RequestClientVersionInfoCommand.h"
#include "session/ServerConnection.h"
#include "util/Profile.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

namespace TheTovrik {

// The main frame as the session hears it: its notices, the logon dialog and what the first logon
// starts, the connection settings and the check of the internet connection.

using platform::UINT;

namespace {

constexpr const char* kAttemptingText = "Attempting to connect";

} // namespace

void MainFrame::ForceInternetCheck() {
    constexpr const char* kCaption = "Client";
    platform::MessageBox(this, "Posted force internet connection.\n", kCaption, platform::MB_OK);
    if (!serverConnection_)
        return;
    serverConnection_->Disconnect();
    uint32_t flags = 0;
    const bool connected = platform::GetInternetConnectedState(flags);
    char state[96];
    std::snprintf(state, sizeof state, "Connection state %d & connection value %d", connected ? 1 : 0,
                  static_cast<int>(flags));
    platform::MessageBox(this, state, kCaption, platform::MB_OK);
    // Nothing here dials a line: with the desktop online the session connects at once, without it
    // the session's own retries take over when the network is back.
    platform::MessageBox(this, connected ? "Initiating connection" : "Can not establish internet connection.\n",
                         kCaption, platform::MB_OK);
    if (serverConnection_)
        serverConnection_->Connect(-1, GetProfileInt("", kServerBankEntry, 0));
}

void MainFrame::DestroySession() {
    if (TovrikApp* app = TovrikApp::Get()) {
        if (ServerHost* host = app->GetImageHost(BaseApp::kDefaultServer))
            host->DestroyConnection();
    }
}

void MainFrame::OnLogonStatus(platform::WPARAM code, const std::string& text) {
    // The message pane still holds the last connect attempt; once logged on it says so instead.
    if (code == LogonFlow::LoggedIn || code == LogonFlow::LoggedInAgain)
        BaseStatusBar::GetInstance().SetPaneTextAndTip(BaseStatusBar::kMessagePane, LogonFlow::kLoggedInText);
    // Also when no logon dialog is up to say it (a step after the logon went unanswered).
    if (code == LogonFlow::TimedOut)
        BaseStatusBar::GetInstance().SetPaneTextAndTip(BaseStatusBar::kMessagePane, LogonFlow::kTimedOutText);
    // The first logon's steps ask for the workspace list themselves.
    const bool firstSteps = logon_.IsFirstLogonPending();
    logon_.OnLogonStatus(code, text);
    if (code == LogonFlow::LoggedIn && workspaceListLost_ && !firstSteps)
        RunWorkspaceListSteps();
}

intptr_t MainFrame::OnSessionNotice(const SessionNote& note) {
    switch (note.message) {
    case SessionNotice::kLogonStatus:
        OnLogonStatus(note.wParam, note.text);
        return 0;
    case SessionNotice::kStatusText:
        BaseStatusBar::GetInstance().SetPaneTextAndTip(static_cast<int>(note.wParam), note.text);
        return 0;
    case SessionNotice::kMessageBox:
        // A box that only tells (the restore's failures, say) would stand over the end of a quit
        // the user has confirmed, and hold it.
        if (quitting_ && (static_cast<UINT>(note.lParam) & platform::MB_TYPEMASK) == platform::MB_OK) {
            LogBoxNotShown(note.text, kApplicationName);
            return platform::IDOK;
        }
        return platform::MessageBox(this, note.text, kApplicationName, static_cast<UINT>(note.lParam));
    default:
        // The rest carry numbers only: the frame takes them as the window messages they are.
        return SendMessage(note.message, note.wParam, note.lParam);
    }
}

bool MainFrame::AskTunnelCredentials(bool proxy, std::string& user, std::string& password) {
    return ProxyCredentialsDlg::Ask(user, password, proxy);
}

void MainFrame::ShowWaitingLogonDialog() {
    if (platform::ModalLoop::GetDepth() > 0 && !quitting_)
        return;
    KillTimer(kLogonDialogTimer);
    if (quitting_)
        return;
    if (std::optional<std::string> status = std::exchange(waitingLogonStatus_, std::nullopt))
        RunLogonDialog(*status, false);
    else if (std::exchange(logonDialogWaiting_, false))
        ShowLogonDialog();
}

bool MainFrame::IsLoggedOn() {
    return serverConnection_ && serverConnection_->GetLinkStatus().GetState() == LinkStatus::kStateLoggedOn;
}

int MainFrame::ShowLogonDialog() {
    if (logon_.GetDialog())
        return LogonFlow::kLogonFinished;
    // Without a session there is nobody to log on to.
    if (!serverConnection_)
        return platform::IDCANCEL;
    const int bank = ServerBankRegistry::GetSelectedBank();
    bool autoLogon = false;
    if (userName_.empty()) {
        userName_ = ServerBankRegistry::ReadLogonName(bank);
        if (std::optional<PasswordDigest> stored = ServerBankRegistry::ReadPasswordDigest(bank))
            digest_ = *stored;
        autoLogon = ServerBankRegistry::GetAutoLogon();
    }
    CSplashWnd::CloseIfShown();
    return RunLogonDialog(LogonDialog::kIdleText, autoLogon);
}

int MainFrame::RunLogonDialog(const std::string& statusText, bool autoLogon) {
    // The session logged on again by itself (after an outage) while this dialog was on its way:
    // there is nothing left to log on to.
    if (IsLoggedOn())
        return LogonFlow::kLogonFinished;
    LogonDialog dialog(&userName_, digest_, serverConnection_.Get(), this);
    dialog.SetQuitAction([this] {
        saveLastOnClose_ = true;
        PostClose(true);
    });
    dialog.SetSettingsRunner([this](LogonDialog& owner) {
        ServerConfigDlg settings(serverConnection_.Get(), this);
        settings.SetLogonMode();
        owner.SetOpenSettings(&settings);
        return settings.DoModal();
    });
    logon_.SetDialog(&dialog);
    dialog.SetStatusText(statusText);
    if (autoLogon) {
        dialog.SetStatusText(kAttemptingText);
        dialog.OnOK();
    }
    int result = platform::IDCANCEL;
    if (!dialog.IsEnded())
        result = dialog.DoModal();
    else
        result = dialog.GetResult();
    digest_ = dialog.GetDigest();
    // Whatever ended it, the dialog is gone: a later failure brings up a new one rather than
    // talking to a dialog nobody sees.
    logon_.SetDialog(nullptr);
    return result;
}

int MainFrame::RunServerSettings() {
    ServerConfigDlg settings(serverConnection_.Get(), this);
    ServerConfigDlg::ReconnectHooks hooks;
    hooks.saveOpenImages = [] { PersistentWorkspace::SaveAs(WorkspaceFlows::kLastName); };
    // The next logon fetches the workspace list of the server it reaches and loads it again.
    hooks.reconnected = [this](bool reviveImages) {
        if (!reviveImages)
            GetWorkspaceManager().ResetTabs();
        logon_.SetFirstLogonPending(true);
        workspaceListReceived_ = false;
        EnableWorkspaceCommands(true);
    };
    settings.SetReconnectHooks(std::move(hooks));
    return settings.DoModal();
}

void MainFrame::Disconnect() {
    if (serverConnection_)
        serverConnection_->Disconnect();
}

void MainFrame::ShowBox(const std::string& text) {
    platform::MessageBox(this, text, kApplicationName, platform::MB_OK);
}

void MainFrame::ShowNotice(const std::string& text, const std::string& caption) {
    KQ_MsgBox box(text, caption, this);
    box.DoModal();
}

void MainFrame::PostClose(bool atOnce) {
    PostMessage(platform::WM_CLOSE, 0, atOnce ? 1 : 0);
}

void MainFrame::PostShowLogonDialog() {
    PostMessage(MainFrameMessage::ShowLogonDialog);
}

void MainFrame::RunLogonDialog(const std::string& statusText) {
    // The session forgets a name the server refused, so that it never repeats it by itself; the
    // dialog offers the user the name and digest of the last logon again instead of nothing.
    if (serverConnection_) {
        const std::string stored = serverConnection_->GetUserName();
        if (!stored.empty())
            userName_ = stored;
    }
    if (platform::ModalLoop::GetDepth() > 0) {
        waitingLogonStatus_ = statusText;
        SetTimer(kLogonDialogTimer, kLogonDialogRetryMs);
        return;
    }
    RunLogonDialog(statusText, false);
}

int MainFrame::RunChangePassword() {
    ChangePwdDlg dialog(userName_, serverConnection_.Get(), this);
    const int result = dialog.DoModal();
    if (result == platform::IDOK)
        digest_ = dialog.GetNewDigest();
    return result;
}

class MainFrame::VersionCompletion final : public CommandNotification {
public:
    explicit VersionCompletion(std::shared_ptr<MainFrame*> frame) : frame_(std::move(frame)) {}
    void Notify(AsyncCommand* command) override {
        if (*frame_)
            (*frame_)->OnVersionInfo(command);
    }

private:
    std::shared_ptr<MainFrame*> frame_;
};

void MainFrame::RunFirstLogonSteps() {
    // A development server accepts any client.
    const bool check = !serverConnection_ || serverConnection_->GetCheckClientVersion();
    if (!check) {
        RunWorkspaceListSteps();
        return;
    }
    GuidString application;
    application.SetFromString(kApplicationGuidText);
    auto* command = new RequestClientVersionInfoCommand(application, ServerKey(1, 0));
    command->SetNotification(std::make_unique<VersionCompletion>(self_));
    // The command reports through the notification, also when it cannot be sent.
    command->Execute();
}

void MainFrame::OnVersionInfo(AsyncCommand* command) {
    if (serverConnection_ && serverConnection_->IsLostToOutage(*command)) {
        // An outage says nothing about the version: the session's logon after the reconnection,
        // or the user's, asks again.
        logon_.SetFirstLogonPending(true);
        return;
    }
    if (serverConnection_ && ServerConnection::IsTimedOut(*command)) {
        // Nor does a server that never answered: the session logs on again as after a logon that
        // went unanswered, and that logon checks again.
        logon_.SetFirstLogonPending(true);
        serverConnection_->ReconnectAfterTimeOut();
        return;
    }
    if (command->GetState() == AsyncCommandState::Failed) {
        platform::MessageBox(this, "Version info for TovrikWorkstation is not found. Exiting!", kApplicationName,
                             platform::MB_OK);
        PostClose(true);
        return;
    }
    auto* versions = static_cast<RequestClientVersionInfoCommand*>(command);
    std::string newest;
    std::string own;
    const int comparison = versions->CompareVersions(KnownClientVersions(), newest, own);
    enum class Answer { No, Yes, Close } answer = Answer::No;
    if (comparison == RequestClientVersionInfoCommand::kNotAccepted) {
        const std::string text = "This is version " + own + ".\nYou need version " + newest +
                                 " to be compatible.\nWould you like to download now?";
        answer = platform::MessageBox(this, text, kApplicationName, platform::MB_YESNO) == platform::IDYES
                     ? Answer::Yes
                     : Answer::Close;
    } else if (comparison == RequestClientVersionInfoCommand::kAcceptedNotNewest) {
        const std::string text = "This is version " + own + ".\nThe most recent version on the session server is " +
                                 newest + ".\nWould you like to download?";
        if (platform::MessageBox(this, text, kApplicationName, platform::MB_YESNO) == platform::IDYES)
            answer = Answer::Yes;
    }
    switch (answer) {
    case Answer::Yes:
        downloadVersion_ = newest;
        if (serverConnection_) {
            GuidString installer;
            installer.SetFromString(kInstallerGuidText);
            serverConnection_->LoadClient(installer);
        }
        break;
    case Answer::Close:
        PostClose(true);
        break;
    case Answer::No:
        RunWorkspaceListSteps();
        break;
    }
}

} // namespace TheTovrik
