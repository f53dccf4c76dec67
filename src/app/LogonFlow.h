#pragma once

#include "platform/Guarded.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

class LogonProgress;

// The main frame's reactions to the session's logon status codes and connection states: status
// lines, boxes, retries and the end of the logon dialog. The frame supplies what the reactions
// do to the rest of the program through Site. GUI thread only.
class LogonFlow {
public:
    enum LogonStatus : uintptr_t {
        Connecting = 0,
        Verifying = 1,
        Failed = 2,
        LoggedIn = 3,
        LastAttempt = 4,
        LockedOut = 5,
        MustChangePassword = 6,
        MaxLogins = 7,
        EndOfTradingDay = 8,
        LoggedInAgain = 9,
        TimedOut = 11,
        AccountExpired = 12,
        GeoIpRejected = 13,
        // Refused for a reason the codes above do not name; the server's text comes along.
        RefusedWithText = 0xDEADFACE,
    };
    enum ConnectionState : uintptr_t {
        AttemptFailed = 0,
        Connected = 1,
        NoServers = 2,
        Disconnecting = 10,
    };

    static constexpr int kLogonFinished = 265;
    static constexpr const char* kCaption = "TovrikWorkstation";

    class Site {
    public:
        virtual ~Site() = default;
        virtual void Disconnect() = 0;
        // An OK box of the framework.
        virtual void ShowBox(const std::string& text) = 0;
        // The program's own OK box with a caption.
        virtual void ShowNotice(const std::string& text, const std::string& caption) = 0;
        // WM_CLOSE: at once (0, 1), or asking the quit question (0, 0).
        virtual void PostClose(bool atOnce) = 0;
        virtual void PostShowLogonDialog() = 0;
        // A logon dialog on the session's stored credentials, with the status line; runs modally.
        virtual void RunLogonDialog(const std::string& statusText) = 0;
        // The change-password dialog for the user; its result.
        virtual int RunChangePassword() = 0;
        // The version check, then the workspace list and the workspace.
        virtual void RunFirstLogonSteps() = 0;
    };

    explicit LogonFlow(Site& site) : site_(site) {}

    void OnLogonStatus(uintptr_t code, const std::string& serverText);
    void OnConnectionState(uintptr_t state);

    // The logon dialog while it is open; null when none.
    LogonProgress* GetDialog() const { return dialog_.Get(); }
    void SetDialog(LogonProgress* dialog);
    bool IsFirstLogonPending() const { return firstLogonPending_; }
    // The server settings make the next logon a first one again.
    void SetFirstLogonPending(bool pending) { firstLogonPending_ = pending; }

    static constexpr const char* kConnectingText = "Connecting to Server...";
    static constexpr const char* kVerifyingText = "Verifying user name and password...";
    static constexpr const char* kVerificationFailedText = "Logon Verification Failed!";
    static constexpr const char* kLoggedInText = "Successfully logged in";
    static constexpr const char* kLastAttemptText = "This is your last attempt before being locked out of the system!";
    static constexpr const char* kLockedOutText = "You have been locked out of the system.  Please contact help desk.";
    static constexpr const char* kMustChangeText = "Required to Change Password";
    static constexpr const char* kMaxLoginsText = "Can not exceed maximum logins allowed for this account.";
    static constexpr const char* kEndOfDayText = "End Of Trading Day. Good Night!";
    static constexpr const char* kTimedOutText = "Request Timed Out. Retrying";
    static constexpr const char* kExpiredText = "Your Account Had Expired!";
    static constexpr const char* kGeoIpStatusText =
        "Can not login successfully as Geo IP Location Verification failed. Please contact Sarendi Support!";
    static constexpr const char* kGeoIpBoxText =
        "Can not login successfully as Geo IP Location Verification failed. Please contact Sarendi Support.!";
    static constexpr const char* kUnknownText =
        "Can't establish successful login. Please try again later or call support.";
    static constexpr const char* kRetryingText = "Connection failed. Retrying..";
    static constexpr const char* kConnectedText = "Successfully Connected to Server";
    static constexpr const char* kUnableText =
        "Unable to connect to server. \nPlease try again later or contact admistrator.";
    static constexpr const char* kDisconnectingText = "Disconnecting from Server...";

private:
    void Status(const std::string& text);
    void Close(int code);
    // A refused logon: the dialog takes input again, or a new one comes up.
    void Refused(const std::string& statusText);

    Site& site_;
    // The dialog may end by another way while a logon runs: a dialog gone reads empty.
    platform::Guarded<LogonProgress> dialog_;
    bool firstLogonPending_ = true;
};

} // namespace TheTovrik
