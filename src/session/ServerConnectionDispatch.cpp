#include "session/ServerConnection.h"

#include "lists/ListDefinition.h"
#include "lists/ListTransportSink.h"
#include "net/ImageClientRequestMessage.h"
#include "net/ImageStatusMessage.h"
#include "net/ImageUpdateMessage.h"
#include "net/MessageTypes.h"
#include "net/PersistentObjectRequestMessage.h"
#include "platform/Clock.h"
#include "platform/ThreadTaskQueue.h"
#include "session/AsyncCommand.h"
#include "session/ServerConversationRestore.h"
#include "session/ServerImageSink.h"
#include "session/SessionWindow.h"
#include "util/KQException.h"
#include "util/Logger.h"
#include "util/Profile.h"
#include "util/SystemClock.h"

namespace TheTovrik {

namespace {

// The first message type of the application; types below it are the framework's own notices.
constexpr int32_t kFirstApplicationType = 999;

// Commands of the logon conversation as the log names them.
const char* LogonCommandName(int32_t command) {
    switch (command) {
    case 0:
        return "LogonAccepted";
    case 1:
        return "LogonRefused";
    case 2:
        return "LogonPrompt";
    case 3:
        return "LogonRequest";
    default:
        return "Unknown";
    }
}

const char* ChangePasswordCommandName(int32_t command, bool outgoing) {
    if (outgoing)
        return "ChangePasswordRequest";
    switch (command) {
    case 0:
        return "PasswordChanged";
    case 1:
        return "PasswordRefused";
    default:
        return "Unknown";
    }
}

// The process's own notices (a stack connected or lost, a send that failed, a timed-out
// transaction) pass through the same queue as the server's messages but never crossed the wire.
bool IsLocalNotice(int32_t type) {
    return (type < kFirstApplicationType && type != MessageType::kHeartbeat) ||
           type == MessageType::kTransactionTimedOut || type == MessageType::kConnectFailed;
}

// Class text and detail of a message's client-log line; every message the server and the
// session exchange says what it is, so that no line of the log is left blank.
std::pair<std::string, std::string> DescribeForLog(MessageObject& message, bool outgoing) {
    switch (message.GetType()) {
    case MessageType::kLogon:
        return {"LogonMessage::", LogonCommandName(message.GetCmd())};
    case MessageType::kChangePassword:
        return {"ChangePasswordMessage::", ChangePasswordCommandName(message.GetCmd(), outgoing)};
    case MessageType::kListTransport:
        // The command of a list message is the id of the list whose rows it carries.
        return {"ListTransportMessage::", "Update for list " + std::to_string(message.GetCmd())};
    case MessageType::kListRequestNotice:
        return {"ListTransportMessage::", "RequestNotice for list " + std::to_string(message.GetCmd())};
    case MessageType::kHeartbeat:
        return {"HearBeatMessage::", "Received"};
    case MessageType::kImageUpdate:
        if (auto* update = dynamic_cast<ImageUpdateMessage*>(&message))
            return {"ImageUpdateMessage::",
                    std::string(update->GetCommandName()) + " for iid " + update->GetImageGuid().GetText()};
        break;
    case MessageType::kImageClientRequest:
        if (auto* request = dynamic_cast<ImageClientRequestMessage*>(&message)) {
            const int32_t code = request->GetCmd();
            if (code == ImageRequestCode::CreateImage || code == ImageRequestCode::RestoreImage ||
                code == ImageRequestCode::ReviveImage) {
                ImageRecord record;
                request->ReadImageRecord(record);
                request->SeekToBody();
                // The record's first 32-bit number is the screen id.
                return {"ImageClientRequestMessage::", request->GetCommandName() + " for sid " +
                                                           std::to_string(record.value1) + ", guid " +
                                                           record.imageGuid.GetText()};
            }
            return {"ImageClientRequestMessage::",
                    request->GetCommandName() + " for iid " + request->GetImageGuid().GetText()};
        }
        break;
    case MessageType::kPersistentObjectRequest:
        if (auto* request = dynamic_cast<PersistentObjectRequestMessage*>(&message))
            return {"PersistentObjectRequestMessage::", std::string(request->GetOperationName()) +
                                                            " for uid " + request->GetObjectGuid().GetText()};
        break;
    case MessageType::kImageStatus:
        if (auto* status = dynamic_cast<ImageStatusMessage*>(&message))
            return {"ImageStatusMessage::",
                    std::string(status->GetCommandName()) + " for iid " + status->GetImageGuid().GetText()};
        break;
    default:
        break;
    }
    return {"MessageObject::",
            "type " + std::to_string(message.GetType()) + ", command " + std::to_string(message.GetCmd())};
}

} // namespace

bool ServerConnection::DispatchPosted(MessageObject* message) {
    RunWriteCompletions();
    // Posted messages of a closed connection are dropped; the framework's notices and our own
    // connection-failed notice carry no open connection and always pass.
    if (message->GetType() >= kFirstApplicationType && message->GetType() != MessageType::kConnectFailed &&
        !HasConnection(message->GetConnectionId()))
        return true;
    lastReceiveClock_ = platform::GetClock().NowMs();
    bytesIn_ += message->GetSize();
    LogMessage(*message, false);
    GetDispatcher().Dispatch(message);
    return false;
}

void ServerConnection::LogMessage(MessageObject& message, bool outgoing) {
    if (outgoing)
        bytesOut_ += message.GetSize();
    if (!clientLog_ || IsLocalNotice(message.GetType()))
        return;
    if (message.GetType() == MessageType::kHeartbeat && !writeHeartBeatMessages_)
        return;
    if (message.GetType() == MessageType::kImageUpdate &&
        message.GetCmd() == ImageUpdateMessage::kIncrementalUpdate && !writeImageUpdateMessages_)
        return;
    // Asked last: reading the setting looks at the settings file, and a live screen's updates
    // come a thousand a second.
    if (GetProfileInt("", kLogToFile, 1) == 0 || !clientLog_->TakesNetworkMessages())
        return;
    const auto [classText, detail] = DescribeForLog(message, outgoing);
    clientLog_->AddEntry("server message: " + classText + " " + detail,
                         outgoing ? ClientLogWriter::kOutgoing : ClientLogWriter::kIncoming);
}

void ServerConnection::LogIfWindowless(MessageObject* message) {
    if (!HasWindow())
        LogMessage(*message, false);
}

bool ServerConnection::SendTransaction(MessageObject* message, ConnectionId id,
                                       std::unique_ptr<DispatchEntry>&& entry, int32_t timeoutSeconds) {
    // A connection carries the logon first, and the password change a refusal asks for: anything
    // else before the logon is accepted would reach a server that does not know the user yet (a
    // screen closed while the session connects again). It fails as unsent.
    const int32_t type = message->GetType();
    if (type != MessageType::kLogon && type != MessageType::kChangePassword &&
        GetLinkStatus().GetState() != LinkStatus::kStateLoggedOn) {
        KQ_LOG(LogId::MessagingTrace, "SESSION: request of type " + std::to_string(type) + ", command " +
                                          std::to_string(message->GetCmd()) + " not sent: not logged on");
        return false;
    }
    const bool sent = BasicConnection::SendTransaction(message, id, std::move(entry), timeoutSeconds);
    RunWriteCompletions();
    return sent;
}

void ServerConnection::RunWriteCompletions() {
    // The window thread issues the writes of its requests, and their completions come back
    // through its own task queue; run, they free their buffers and let the next writes go.
    platform::ThreadTaskQueue::Current().RunPending();
}

bool ServerConnection::AddTransaction(const ObjectId& id, std::unique_ptr<DispatchEntry>&& entry,
                                      int32_t timeoutSeconds) {
    return GetDispatcher().AddTransaction(id, std::move(entry), timeoutSeconds, 0);
}

void ServerConnection::RegisterCommand(uint32_t transactionNumber, AsyncCommand* command) {
    pendingCommands_.emplace(transactionNumber, command);
}

bool ServerConnection::OnCommandReply(MessageObject* message) {
    LogIfWindowless(message);
    auto* reply = dynamic_cast<TransactionalMessageBase*>(message);
    if (!reply)
        return false;
    const GuidString origin = ObjectId::GetProcessOrigin().GetGuid();
    if (reply->GetCmd() != ImageRequestCode::ResultPending) {
        const ObjectId& id = reply->GetTransactionId();
        const auto found = pendingCommands_.find(id.GetNumber());
        if (!(id.GetGuid() == origin) || found == pendingCommands_.end())
            return false;
        AsyncCommand* command = found->second;
        const int64_t elapsed = lastReceiveClock_ - command->GetSendTime();
        replyLast_ = elapsed;
        replyMin_ = std::min(replyMin_, elapsed);
        replyMax_ = std::max(replyMax_, elapsed);
        replySum_ += elapsed;
        ++replyCount_;
        pendingCommands_.erase(found);
        command->OnResponse(reply);
        return false;
    }
    // A pending result names the request it is about in its body.
    ObjectId pending;
    try {
        reply->SeekToBody();
        pending.Read(*reply);
    } catch (const KQException&) {
        return false;
    }
    const auto found = pendingCommands_.find(pending.GetNumber());
    if (pending.GetGuid() == origin && found != pendingCommands_.end())
        found->second->OnResponse(reply);
    return false;
}

bool ServerConnection::OnImageUpdate(MessageObject* message) {
    LogIfWindowless(message);
    if (imageSink_)
        imageSink_->OnImageUpdate(*message);
    return false;
}

bool ServerConnection::OnImageStatus(MessageObject* message) {
    LogIfWindowless(message);
    if (imageSink_)
        imageSink_->OnImageStatus(*message);
    return false;
}

bool ServerConnection::OnImageCreateRequest(MessageObject* message) {
    auto* request = dynamic_cast<ImageClientRequestMessage*>(message);
    ImageCreateRecord record;
    if (request && request->ReadImageCreateRecord(record) && imageSink_)
        imageSink_->OnImageCreateRequest(record);
    return false;
}

bool ServerConnection::OnListTransport(MessageObject* message) {
    const auto found = listSinks_.find(message->GetCmd());
    if (found == listSinks_.end())
        return false;
    try {
        found->second->ReadUpdate(message, true);
    } catch (const KQException& error) {
        KQ_LOG(LogId::ErrorDetail, "ServerConnection: list update " + std::to_string(message->GetCmd()) +
                                       " not applied: " + FormatException(error));
    }
    return false;
}

bool ServerConnection::OnListRequestNotice(MessageObject* message) {
    try {
        requestListNotifier_.GetSink().ReadUpdate(message, true);
    } catch (const KQException& error) {
        KQ_LOG(LogId::ErrorDetail,
               std::string("ServerConnection: list request notice not applied: ") + FormatException(error));
    }
    return false;
}

bool ServerConnection::OnHeartbeatMessage(MessageObject* message) {
    try {
        message->SeekToBody();
        const uint32_t serverTime = message->ReadU32();
        SystemClock::SetServerTime(serverTime);
        Notify(SessionNotice::kServerTime, serverTime, 0);
    } catch (const KQException&) {
        // A heartbeat without a readable time only says the server is there.
    }
    return false;
}

void ServerConnection::CancelCommandsOf(const void* owner) {
    std::vector<AsyncCommand*> cancelled;
    for (auto it = pendingCommands_.begin(); it != pendingCommands_.end();) {
        if (it->second->GetOwnerKey() != owner) {
            ++it;
            continue;
        }
        GetDispatcher().CancelTransaction(it->second->GetTransactionId(), true, 0);
        cancelled.push_back(it->second);
        it = pendingCommands_.erase(it);
    }
    for (AsyncCommand* command : cancelled)
        command->DeleteOutermost();
}

void ServerConnection::FailCommand(uint32_t transactionNumber) {
    const auto found = pendingCommands_.find(transactionNumber);
    if (found == pendingCommands_.end())
        return;
    AsyncCommand* command = found->second;
    pendingCommands_.erase(found);
    // The command may be gone after OnFailed: its transaction must not reach it later.
    GetDispatcher().CancelTransaction(command->GetTransactionId(), true, 0);
    KQ_LOG(LogId::Error, std::string(kRequestTimedOutText) + ": " + command->GetName() + " (transaction " +
                             std::to_string(transactionNumber) + ") had no answer within its time-out of " +
                             std::to_string(command->GetTimeout()) + " s");
    command->SetState(AsyncCommandState::Failed);
    command->SetErrorText(kRequestTimedOutText);
    command->SetTimedOut();
    command->OnFailed(nullptr);
}

void ServerConnection::FailTimedOut(uint32_t transactionNumber) {
    // With a window the commands live on its thread, and the lapse was seen on the dispatcher's.
    if (HasWindow())
        PostToWindow({SessionNotice::kCommandTimedOut, transactionNumber, 0, {}});
    else
        FailCommand(transactionNumber);
}

std::vector<AsyncCommand*> ServerConnection::TakePendingCommands() {
    std::vector<AsyncCommand*> taken;
    for (auto& [number, command] : pendingCommands_) {
        GetDispatcher().CancelTransaction(command->GetTransactionId(), true, 0);
        taken.push_back(command);
    }
    pendingCommands_.clear();
    return taken;
}

void ServerConnection::FailPendingCommands() {
    // One at a time: a failing command's listeners may cancel others still filed.
    while (!pendingCommands_.empty()) {
        const auto first = pendingCommands_.begin();
        AsyncCommand* command = first->second;
        pendingCommands_.erase(first);
        GetDispatcher().CancelTransaction(command->GetTransactionId(), true, 0);
        command->SetState(AsyncCommandState::Failed);
        command->SetErrorText(kConnectionClosedText);
        command->OnFailed(nullptr);
    }
}

void ServerConnection::RegisterListSink(ListDataSubscriber* target, ListDefinition* definition) {
    if (!definition)
        return;
    listSinks_[definition->GetListId()] = std::make_unique<ListTransportSink>(target, definition);
}

void ServerConnection::ResetListSinks() {
    for (auto& [listId, sink] : listSinks_)
        sink->ResetLists();
}

LinkStatistics ServerConnection::GetLinkStatistics() const {
    LinkStatistics statistics;
    statistics.sum = replySum_;
    statistics.count = replyCount_;
    statistics.min = replyCount_ == 0 ? 0 : replyMin_;
    statistics.max = replyMax_;
    statistics.last = replyLast_;
    return statistics;
}

void ServerConnection::SetFlags(uint8_t flags) {
    {
        KQLock_Guard guard(sessionLock_);
        linkStatus_.flags = flags;
    }
    PublishLinkStatus();
}

void ServerConnection::PublishLinkStatus() {
    if (!HasWindow())
        return;
    std::string line;
    int state;
    {
        KQLock_Guard guard(sessionLock_);
        state = linkStatus_.GetState();
        const char* suffix = useTunnel_ ? kTunnelSuffix : "";
        if (state == LinkStatus::kStateLoggedOn)
            line = userName_ + " Connected to " + host_ + " on " + bankName_ + "  " + suffix;
        else if (state == LinkStatus::kStateNegotiating)
            line = "Negotiating with " + host_ + " " + suffix;
        else
            line = kNotConnectedText;
    }
    NotifyText(SessionNotice::kStatusText, SessionNotice::kTextStatusLine, line);
    Notify(SessionNotice::kLinkIndicator, static_cast<uintptr_t>(state), 0, true);
}

bool ServerConnection::HandleDisconnect(MessageObject* notice) {
    {
        KQLock_Guard guard(sessionLock_);
        linkStatus_.connectionId = GetConnectionId();
        linkStatus_.flags &= static_cast<uint8_t>(~LinkStatus::kConnected);
    }
    PublishLinkStatus();
    if (clientLog_)
        clientLog_->AddEntryFromStringId(kDisconnectedStringId, ClientLogWriter::kIncoming);
    SetFlags(0);
    ResetListSinks();
    failingPending_ = true;
    FailPendingCommands();
    failingPending_ = false;
    Notify(SessionNotice::kConnectionLost, 0, 0);
    if (imageSink_)
        imageSink_->OnConnectionLost();
    // The open views come back after the next logon; a restore already waiting only waits longer.
    if (!ServerConversationRestore::Pause())
        ServerConversationRestore::Start();
    Notify(SessionNotice::kLinkIndicator, 3, 0, true);
    return BasicClient::HandleDisconnect(notice);
}

} // namespace TheTovrik
