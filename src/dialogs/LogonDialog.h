#pragma once

#include "controls/BaseDialog.h"
#include "platform/Guarded.h"
#include "util/PasswordDigest.h"

#include <functional>
#include <string>

namespace TheTovrik {

class ServerConnection;

// What the main frame's logon flow does to the logon dialog while a logon runs.
class LogonProgress : public virtual platform::GuardedTarget {
public:
    virtual ~LogonProgress() = default;
    virtual void SetStatusText(const std::string& text) = 0;
    // Enables or disables Connect and takes the typed user name.
    virtual void EnableInput(bool enable) = 0;
    // Ends the dialog, and a settings dialog it has open, with the code.
    virtual void CloseWithResult(int code) = 0;
};

// The modal dialog in which the user chooses a server bank, types user name and password and
// starts the logon. It never waits for the server: Connect hands the credentials to the session
// and the logon flow reports back through LogonProgress. A typed password becomes its digest at
// once and the field shows bars of the same length; the digest goes to the secret store. GUI
// thread only.
class LogonDialog : public BaseDialog, public LogonProgress {
public:
    // The code with which the logon flow ends the dialog once the logon has finished.
    static constexpr int kLogonFinished = 265;
    static constexpr const char* kBarPlaceholder = "||||||||";
    static constexpr const char* kQuitText = "Do you really want to quit The TOVRIK?";
    static constexpr const char* kQuitCaption = "Quit TOVRIK";
    // Application profile value: the web page (http or https) where a forgotten password is
    // recovered.
    static constexpr const char* kForgotPasswordUrlValue = "Forgot Password URL";
    static constexpr const char* kForgotPasswordCaption = "Forgot password?";
    static constexpr const char* kNoRecoveryPageText =
        "No web page for a forgotten password is set up (an http or https address is needed).\n"
        "Please ask your administrator.";
    static constexpr const char* kIdleText = "Click on OK to connect, Click on Settings to change your settings";

    // Runs the connection settings in logon mode; answers its dialog result. It may be ended with
    // kLogonFinished through CloseWithResult while it runs.
    using SettingsRunner = std::function<int(LogonDialog& owner)>;

    // userName is the caller's string, read and written directly; the digest is copied. The
    // session may be null (no connection is started then).
    LogonDialog(std::string* userName, const PasswordDigest& digest, ServerConnection* session,
                platform::Window* parent);
    ~LogonDialog() override;

    void SetSettingsRunner(SettingsRunner runner) { settingsRunner_ = std::move(runner); }
    // What a confirmed quit does once the dialog has ended; without one the main window is closed
    // at once.
    void SetQuitAction(std::function<void()> quit) { quitAction_ = std::move(quit); }
    // The settings dialog now open, which CloseWithResult ends too; null when none.
    void SetOpenSettings(BaseDialog* settings) { settings_ = settings; }

    // LogonProgress.
    void SetStatusText(const std::string& text) override;
    void EnableInput(bool enable) override;
    void CloseWithResult(int code) override;

    // Opens with the focus mark on the name, or on the password when the name is known.
    bool OnInitDialog() override;
    // Return and the keypad's Enter connect, unless an editor is open.
    bool PreTranslateMessage(platform::UINT message, platform::WPARAM wParam) override;
    // Connect: stores the credentials and starts connecting; the dialog stays, unless the session
    // turns out to be logged on already.
    void OnOK() override;
    // Asks whether to quit the program; so does Escape, so that it never leaves the program
    // without a logon and without a way to one.
    void OnCancel() override;
    void OnFieldEvent(BaseField* field) override;

    const PasswordDigest& GetDigest() const { return digest_; }
    const std::string& GetPasswordText() const { return passwordText_; }
    const std::string& GetBankListText() const { return bankList_; }
    int GetSelectedBank() const { return selectedBank_; }

private:
    void FillBankList();
    void LoadBankLogon();
    void OnSettings();
    void ShowCredentials();
    void TakePassword(BaseField& field);
    BaseField* Field(int32_t id) const;

    std::string* userName_;
    std::string passwordText_ = kBarPlaceholder;
    std::string bankList_;
    PasswordDigest digest_;
    // The session may end while the dialog is up (the program quits under it).
    platform::Guarded<ServerConnection> session_;
    SettingsRunner settingsRunner_;
    std::function<void()> quitAction_;
    platform::Guarded<BaseDialog> settings_;
    bool passwordTyped_ = false;
    int selectedBank_ = 0;
};

} // namespace TheTovrik
