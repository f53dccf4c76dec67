/*
 * Takes a session from a fresh link to a logged-on one, and starts over when that stalls. The
 * server speaks first: HandleConnect starts a wait for its prompt, the prompt reaches
 * OnLogonReply, which ends the wait and calls SendLogon, and the answer comes back through
 * OnLogonReply too. A missing prompt or a timed-out logon leads to ReconnectSoon, which drops the
 * link and connects again after a delay. A refusal clears the stored logon instead.
 */
#include "session/ServerConnection.h"

#include "net/LogonMessage.h"
#include "net/MessageTypes.h"
#include "platform/gui/GuiTimerQueue.h"
#include "session/CommandNotificationAdaptor.h"
#include "session/LogonCommand.h"
#include "session/ServerConversationRestore.h"
#include "session/ServerImageSink.h"
#include "session/SessionWindow.h"
#include "util/TextCase.h"

#include <iterator>

namespace TheTovrik {

bool ServerConnection::HandleConnect(MessageObject* notice) {
    {
        KQLock_Guard guard(sessionLock_);
        attemptCount_ = 0;
        linkStatus_.connectionId = notice->GetConnectionId();
        linkStatus_.flags |= LinkStatus::kConnected;
    }
    // Called once the scope above has closed, because PublishLinkStatus takes sessionLock_ itself.
    PublishLinkStatus();
    if (!HasWindow())
        return BasicClient::HandleConnect(notice);
    Notify(SessionNotice::kConnectionState, ConnectionState::kConnected, 0, true);
    // A wait left from an earlier connection is ended first, so it cannot cut off this one.
    KillTimer(logonPromptTimer_);
    logonPromptTimer_ =
        platform::GuiTimerQueue::Instance().Add(kLogonPromptWaitMs, true, [this] { OnReconnectTimer(); });
    std::string host;
    std::string urlString;
    int port = 0;
    GetServerAddress(host, urlString, port);
    if (host.find(kOnlineServiceMarker) != std::string::npos)
        Notify(SessionNotice::kOnlineServiceHost, 1, 0, true);
    return BasicClient::HandleConnect(notice);
}

void ServerConnection::OnConnectFailed() {
    auto notice = std::make_unique<MessageObject>(MessageType::kConnectFailed, 0, 0, true);
    if (HasWindow()) {
        SessionWindow* window = notifyWindow_.Get();
        if (!window || !window->PostReceived(notice))
            LogDroppedNotice(MessageWindow::kReceivedMessage);
    } else if (notifySink_) {
        // The notice is still owned here and freed on return, so the sink may use the pointer only
        // during this call.
        notifySink_->Notify(MessageWindow::kReceivedMessage, reinterpret_cast<uintptr_t>(notice.get()), 0, 0);
    }
    Notify(SessionNotice::kConnectionState, ConnectionState::kAttemptFailed, 0);
    Notify(SessionNotice::kLinkIndicator, LinkStatus::kStateNotConnected, 0);
}

bool ServerConnection::OnConnectionFailed(MessageObject*) {
    if (!HasWindow())
        return false;
    std::string text = kConnectionFailedFormat;
    // The format has to contain %1: otherwise find gives npos and replace throws
    // std::out_of_range.
    text.replace(text.find("%1"), 2, BuildConnectString());
    NotifyText(SessionNotice::kStatusText, SessionNotice::kTextAttempt, text);
    return false;
}

void ServerConnection::OnReconnectTimer() {
    if (logonPromptTimer_ == 0)
        return;
    // The timer was one-shot: it is gone from the queue already.
    logonPromptTimer_ = 0;
    Notify(SessionNotice::kConnectionState, ConnectionState::kNoPromptReconnecting, 0, true);
    // A server that never prompts is as stuck as one that never answers the logon: both are told
    // as a timed-out logon.
    Notify(SessionNotice::kLogonStatus, LogonStatus::kTimedOut, 0);
    ReconnectSoon();
}

void ServerConnection::ReconnectAfterTimeOut() {
    Notify(SessionNotice::kLogonStatus, LogonStatus::kTimedOut, 0);
    ReconnectSoon();
}

// Drops the link at once but connects again only after kReconnectDelayMs. Ending the earlier delay
// first means repeated calls leave one attempt due, not several. After StopReconnecting the link
// is still dropped, but no new delay starts.
void ServerConnection::ReconnectSoon() {
    Disconnect();
    KillTimer(reconnectDelayTimer_);
    if (reconnectStopped_)
        return;
    reconnectDelayTimer_ = platform::GuiTimerQueue::Instance().Add(kReconnectDelayMs, true,
                                                                   [this] { OnReconnectDelayElapsed(); });
}

void ServerConnection::StopReconnecting() {
    // The flag outlasts the timers: a logon that times out later still reaches ReconnectSoon,
    // which then stops short of a new attempt.
    reconnectStopped_ = true;
    KillTimer(logonPromptTimer_);
    KillTimer(reconnectDelayTimer_);
    // The endpoint's own retry after a lost link too, also one due at this very moment.
    StopConnecting();
}

void ServerConnection::OnReconnectDelayElapsed() {
    reconnectDelayTimer_ = 0;
    // The bank index is read when the delay ends, so the attempt uses whichever is current then.
    Connect(-1, GetBankIndex());
}

bool ServerConnection::OnLogonReply(MessageObject* message) {
    {
        KQLock_Guard guard(sessionLock_);
        linkStatus_.connectionId = GetConnectionId();
    }
    LogIfWindowless(message);
    auto* reply = dynamic_cast<LogonMessage*>(message);
    if (!reply)
        return false;
    switch (reply->GetCmd()) {
    case TransactionResult::Succeeded:
        OnCommandReply(reply);
        {
            KQLock_Guard guard(sessionLock_);
            // SendTransaction turns away everything but logon and password change until the link
            // status reads logged on, so the flag is set before the notices and Resume below can
            // lead to requests.
            linkStatus_.flags |= LinkStatus::kLoggedOn;
        }
        PublishLinkStatus();
        Notify(SessionNotice::kLogonStatus,
               clientLoadRequested_ ? LogonStatus::kLoggedOnClientLoad : LogonStatus::kLoggedOn, 0);
        Notify(SessionNotice::kLoggedOn, 0, 0);
        if (!clientLoadRequested_)
            ServerConversationRestore::Resume();
        break;
    case TransactionResult::Failed: {
        OnCommandReply(reply);
        const uint32_t reason = reply->GetErrorCode();
        // The reason is unsigned and indexes the table directly. With a table of N entries,
        // reasons 0 to N-1 give a status of their own, while N and above pass on the server's
        // text.
        if (reason < std::size(kRefusalStatus))
            Notify(SessionNotice::kLogonStatus, kRefusalStatus[reason], 0);
        else
            NotifyText(SessionNotice::kLogonStatus, LogonStatus::kRefusedWithText, reply->GetText1(), false);
        break;
    }
    case LogonMessage::kCommandWithoutRecord:
        KillTimer(logonPromptTimer_);
        Notify(SessionNotice::kLogonStatus, LogonStatus::kPrompted, 0);
        // Only the first prompt supplies the GUID; prompts after a reconnection find it set and
        // leave it alone.
        if (sessionGuid_ == GuidString(0))
            sessionGuid_ = reply->GetGuid();
        // Every later transaction id carries the session's GUID, across reconnections too.
        ObjectId::SetOriginGuid(sessionGuid_.GetGuid());
        if (EqualsIgnoringCase(reply->GetTextA(), kDevelopmentEnvironment))
            checkClientVersion_ = false;
        SendLogon();
        break;
    default:
        break;
    }
    return false;
}

// Runs after a prompt and again after an accepted password change, each time with the user name
// and password held at that moment. The lock covers reading them and is released before the
// command executes.
void ServerConnection::SendLogon() {
    const ConnectionId id = GetConnectionId();
    if (imageSink_)
        imageSink_->SetConnectionId(id);
    LogonCommand* command;
    {
        KQLock_Guard guard(sessionLock_);
        command = new LogonCommand(
            userName_, password_, sessionGuid_, LogonCommand::kLogon,
            ServerKey(static_cast<int32_t>(id.LowWord()), static_cast<int32_t>(id.HighWord())));
    }
    // Attached before Execute, since the command must not be touched here afterwards.
    command->SetNotification(std::make_unique<CommandNotificationAdaptor<ServerConnection>>(
        this, &ServerConnection::OnLogonCommandDone));
    // Owns itself from here on.
    command->Execute();
}

void ServerConnection::OnLogonCommandDone(AsyncCommand* command) {
    // Only a failure on a live link is handled. If the link is already gone, the user name and
    // password stay for the next connection.
    if (command->GetState() != AsyncCommandState::Failed || !IsConnected(GetConnectionId()))
        return;
    // Time-out and outage are ruled out before ClearLogon, as neither says anything about the
    // password; what remains counts as a refusal.
    if (IsTimedOut(*command)) {
        // Nothing was refused: the same logon goes to the next attempt of the rotation.
        ReconnectAfterTimeOut();
        return;
    }
    // The link went under it (the heartbeat monitor ends a link it still counts as connected):
    // the reconnection logs on with the same name.
    if (IsLostToOutage(*command))
        return;
    // No later automatic logon may repeat what the server refused.
    ClearLogon();
}

bool ServerConnection::OnChangePasswordReply(MessageObject* message) {
    LogIfWindowless(message);
    switch (message->GetCmd()) {
    case TransactionResult::Succeeded:
        OnCommandReply(message);
        // The window takes the new password before the session logs on with it.
        NotifySend(SessionNotice::kPasswordChanged, 1, 0);
        // Logs on over the same link without waiting for another prompt.
        SendLogon();
        break;
    case TransactionResult::Failed:
        OnCommandReply(message);
        // A refused change sends no logon, so the session stays as it was and the window is told
        // with a 0 where success gives 1.
        Notify(SessionNotice::kPasswordChanged, 0, 0);
        break;
    default:
        break;
    }
    return false;
}

} // namespace TheTovrik
