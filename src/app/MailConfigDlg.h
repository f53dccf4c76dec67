#pragma once

#include "dialogs/SettingsDialog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {

class WorkstationSettings;
class WorkstationSettingsOwner;

namespace MailConfigLayout {
inline constexpr const char* kName = "MailConfigDlg";
inline constexpr int32_t kPollDelay = 1;
inline constexpr int32_t kTrackMail = 2;
inline constexpr int32_t kEnableMail = 3;
inline constexpr int32_t kClient = 5;
inline constexpr int32_t kTrackReason = 6;
inline constexpr int32_t kOk = 100;
inline constexpr int32_t kCancel = 101;
inline constexpr const char* kTrackReasonText = "Unread mail cannot be watched on Linux";

void Register();
} // namespace MailConfigLayout

// The mail part of the workstation settings and the choice of the user's mail program among the
// installed ones. On OK the settings are stored, the chosen program becomes the user's default
// mail program (xdg-mime, for this user only) and the mail manager follows mail on or off. Track
// Mail is shown disabled: a Linux mail program cannot be asked about unread mail.
class MailConfigDlg : public SettingsDialog {
public:
    MailConfigDlg(WorkstationSettingsOwner* owner, platform::Window* parent);

    void OnFieldEvent(BaseField* field) override;
    void OnOK() override;

    const std::string& GetClientList() const { return clientList_; }
    int32_t GetClientIndex() const { return clientIndex_; }

private:
    void LoadMailClients();
    void InitFields();
    void SaveMailClient();

    WorkstationSettingsOwner* owner_;
    int32_t mailPollDelay_ = 300;
    bool trackMail_ = true;
    int32_t enableMail_ = 1;
    int32_t clientIndex_ = 0;
    std::string clientName_;
    std::string defaultName_;
    std::string clientList_;
    std::vector<std::string> clients_;
};

// Runs the dialog over the owner of the program's settings record, which keeps what OK stores.
int RunMailConfiguration(WorkstationSettingsOwner& owner);

} // namespace TheTovrik
