#pragma once

#include "net/MessageWindow.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

// The notices through which the session tells the main window how it stands, by the window
// message numbers the main window knows them by. A text travels inside the notice, never as a
// pointer in a message parameter.
namespace SessionNotice {
// wParam: a LogonStatus code; with kRefusedWithText, the notice's text is the server's.
inline constexpr uint32_t kLogonStatus = 0x400;
// wParam: a ConnectionState code.
inline constexpr uint32_t kConnectionState = 0x401;
// wParam: kTextAttempt or kTextStatusLine; the notice's text.
inline constexpr uint32_t kStatusText = 0x402;
// wParam: the link state 0 logged on, 1 negotiating, 2 not connected; 3 after the clean-up of a
// lost connection.
inline constexpr uint32_t kLinkIndicator = 0x403;
// Sent: the notice's text, lParam the box style; returns the answer.
inline constexpr uint32_t kMessageBox = 0x408;
// wParam: the transaction number of a pending command to fail as timed out.
inline constexpr uint32_t kCommandTimedOut = 0x40A;
// wParam 1: connected to a host of the online service.
inline constexpr uint32_t kOnlineServiceHost = 0x409;
// wParam 1 (sent): password changed; 0 (posted): refused.
inline constexpr uint32_t kPasswordChanged = 0x410;
// wParam: the server's time in seconds, from its heartbeat.
inline constexpr uint32_t kServerTime = 0x416;
// The connection was lost and the pending commands failed.
inline constexpr uint32_t kConnectionLost = 0x417;
// Logged on, after the logon status.
inline constexpr uint32_t kLoggedOn = 0x418;
// WM_CLOSE; lParam 1 closes the main window without asking.
inline constexpr uint32_t kClose = 0x10;

inline constexpr uintptr_t kTextAttempt = 0;
inline constexpr uintptr_t kTextStatusLine = 3;
} // namespace SessionNotice

namespace LogonStatus {
inline constexpr uintptr_t kAttempting = 0;
inline constexpr uintptr_t kPrompted = 1;
inline constexpr uintptr_t kLoggedOn = 3;
inline constexpr uintptr_t kLoggedOnClientLoad = 9;
inline constexpr uintptr_t kTimedOut = 11;
// Refused for another reason than those the table knows: the notice holds the server's text.
inline constexpr uintptr_t kRefusedWithText = 0xDEADFACE;
} // namespace LogonStatus

namespace ConnectionState {
inline constexpr uintptr_t kAttemptFailed = 0;
inline constexpr uintptr_t kConnected = 1;
inline constexpr uintptr_t kNoServers = 2;
inline constexpr uintptr_t kRetriesMade = 3;
inline constexpr uintptr_t kNoPromptReconnecting = 10;
} // namespace ConnectionState

// One notice of the session, its text owned.
struct SessionNote {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    std::string text;
};

// The session's own window on the GUI thread: received messages and notices are posted to it
// from any thread, and it hands them on there in the order they were posted. Sends only from the
// window's thread.
class SessionWindow : public MessageWindow {
public:
    // False when the window is gone; the notice is then dropped.
    virtual bool PostNotice(SessionNote note) = 0;
    // The main window's answer; 0 when the window is gone.
    virtual intptr_t SendNotice(const SessionNote& note) = 0;
};

// The main window as it hears the session: every notice, on the GUI thread, and the tunnel's
// questions for the user.
class SessionNoticeListener : public virtual platform::GuardedTarget {
public:
    virtual ~SessionNoticeListener() = default;
    // The answer of a sent notice; 0 for a posted one.
    virtual intptr_t OnSessionNotice(const SessionNote& note) = 0;
    // proxy: the tunnel's proxy asks (407), else the tunnel service itself (401). True when the
    // user gave them.
    virtual bool AskTunnelCredentials(bool proxy, std::string& user, std::string& password) = 0;
};

// Takes the session's notices where there is no window.
class ConnectionNotifySink {
public:
    virtual ~ConnectionNotifySink() = default;
    virtual void Notify(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t reserved) = 0;
};

// Where the session writes its client-log lines; the application's client log.
class ClientLogWriter {
public:
    static constexpr int32_t kIncoming = 2;
    static constexpr int32_t kOutgoing = 4;

    virtual ~ClientLogWriter() = default;
    // Whether network messages are to be logged at all.
    virtual bool TakesNetworkMessages() = 0;
    virtual void AddEntry(const std::string& text, int32_t type) = 0;
    // A line of the program's string table.
    virtual void AddEntryFromStringId(uint16_t id, int32_t type) = 0;
};

} // namespace TheTovrik
