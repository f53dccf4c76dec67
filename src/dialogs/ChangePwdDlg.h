#pragma once

#include "controls/BaseDialog.h"
#include "platform/Guarded.h"
#include "util/PasswordDigest.h"

#include <memory>
#include <string>

namespace TheTovrik {

class AsyncCommand;
class ServerConnection;

// Asks for the user name, the old password and the new one twice, sends the change to the
// default server and, once the server accepts it, stores the new digest for the selected bank
// and gives it to the session. Each typed password becomes its digest at once and its field
// shows bars of the same length; no clear text is kept. GUI thread only.
class ChangePwdDlg : public BaseDialog {
public:
    static constexpr const char* kCaption = "Change Password";
    static constexpr const char* kIncompleteText = "You have not populated all fields";
    static constexpr const char* kMismatchText = "The password and confirmation does not match.";
    static constexpr const char* kUnknownErrorText = "Unknown Error";

    // The session may be null: the change then goes out through the server directory alone and
    // the session is not told the new digest.
    ChangePwdDlg(std::string userName, ServerConnection* session, platform::Window* parent);
    ~ChangePwdDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnFieldEvent(BaseField* field) override;
    void OnChangePasswordDone(AsyncCommand* command);

    const std::string& GetUserName() const { return userName_; }
    bool IsReady() const { return ready_; }
    bool IsWaiting() const { return waiting_; }
    const PasswordDigest& GetNewDigest() const { return newDigest_; }

private:
    class Completion;

    void TakePassword(BaseField& field, std::string& text, PasswordDigest& digest);
    void ShowMessage(const std::string& text);

    std::string userName_;
    std::string oldText_;
    std::string newText_;
    std::string confirmText_;
    PasswordDigest oldDigest_;
    PasswordDigest newDigest_;
    PasswordDigest confirmDigest_;
    // The session may end while the dialog waits for the server.
    platform::Guarded<ServerConnection> session_;
    // Cleared when the dialog goes, so that a late reply finds nobody.
    std::shared_ptr<ChangePwdDlg*> self_;
    bool ready_ = false;
    bool waiting_ = false;
};

} // namespace TheTovrik
