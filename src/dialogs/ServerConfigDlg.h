#pragma once

#include "controls/BaseDialog.h"
#include "platform/Guarded.h"
#include "session/ServerConnection.h"
#include "util/PasswordDigest.h"

#include <functional>
#include <string>

namespace TheTovrik {


// "Connection Settings": the selected server bank with its user name, password digest and up to
// ten servers, the HTTP tunnel and its proxy, and automatic logon. Outside logon mode "Apply
// Changes & Reconnect" stores everything, lets the shell save the open images and reconnects
// the session. The password digest and the proxy password are secrets. GUI thread only.
class ServerConfigDlg : public BaseDialog {
public:
    static constexpr const char* kCaption = "Connection Settings";
    static constexpr const char* kSaveQuestion = "Do you want to save the settings you've changed?";
    // Shown for a stored digest.
    static constexpr const char* kStoredPasswordBars = "||||||";

    // What the shell does around a reconnection: before it, save the open images; after it, the
    // next logon is a first one again.
    struct ReconnectHooks {
        std::function<void()> saveOpenImages;
        std::function<void(bool reviveImages)> reconnected;
    };

    // The session may be null (nothing to reconnect, Change Password disabled).
    ServerConfigDlg(ServerConnection* session, platform::Window* parent);
    ~ServerConfigDlg() override;

    void SetReconnectHooks(ReconnectHooks hooks) { hooks_ = std::move(hooks); }
    // Opened from the logon dialog: no "Apply Changes", and OK stores without reconnecting.
    void SetLogonMode();
    bool IsLogonMode() const { return logonMode_; }

    // Creates the check box's control once the window exists.
    bool OnInitDialog() override;
    void OnOK() override;
    void OnFieldEvent(BaseField* field) override;
    bool IsServerListShown() const { return serverListShown_; }

    int GetSelectedBank() const { return selectedBank_; }
    const std::string& GetBankListText() const { return bankList_; }
    const std::string& GetUserName() const { return userName_; }
    const PasswordDigest& GetDigest() const { return digest_; }
    bool IsSettingsChanged() const { return settingsChanged_; }

private:
    BaseField* Field(int32_t id) const;
    std::string TextOf(int32_t id) const;
    void SetText(int32_t id, const std::string& text);
    void FillBankList();
    void LoadBank();
    void LoadTunnelSettings();
    void ShowTunnelFields();
    void FillServerRow(int row, const std::string& name, const std::string& port, int retry);
    void CompactServerRows();
    void ShowServerList(bool show);
    // First press: a keyboard for the new system's name; its OK: the system is made and chosen.
    void CreateBank(BaseField& button);
    void SaveBank();
    void SaveTunnelSettings();
    void Reconnect();
    void OnChangePassword();

    // The session may end while the dialog is up (the program quits under it).
    platform::Guarded<ServerConnection> session_;
    ReconnectHooks hooks_;
    int selectedBank_ = 0;
    int lastBank_ = 0;
    std::string bankList_;
    std::string userName_;
    std::string passwordText_ = "||||||||";
    PasswordDigest digest_;
    bool settingsChanged_ = false;
    bool userNameChanged_ = false;
    bool passwordChanged_ = false;
    bool autoLogon_ = false;
    bool logonMode_ = false;
    bool reviveImages_ = false;
    bool serverListShown_ = false;
};

} // namespace TheTovrik
