/*
 * Carries a command from sending its request to its end. Send notes the transaction and server,
 * hands the request to the session's connection and registers the command there; a request that
 * cannot go out fails on the spot. A lapse without a reply either files the transaction once more
 * or has the session fail the command. Both endings tell the notification first, then pass control
 * to the chain or delete the command.
 */
#include "session/AsyncCommand.h"

#include "net/RegularDispatchEntry.h"
#include "net/TransactionalMessageBase.h"
#include "platform/Clock.h"
#include "session/CommandConnection.h"
#include "session/ServerConnectionDirectory.h"
#include "views/ImageUI.h"

namespace TheTovrik {

AsyncCommand::AsyncCommand(ImageUI* owner) {
    SetOwner(owner);
}

void AsyncCommand::SetOwner(ImageUI* owner) {
    owner_.Reset(owner);
    ownerKey_ = owner;
}

AsyncCommand::~AsyncCommand() = default;

void AsyncCommand::OnSucceeded(MessageObject*) {
    if (notification_) {
        notification_->Notify(this);
    }
    if (chain_) {
        // The chain may finish here and delete itself with its steps, this one included, so no
        // member may be used after the call.
        chain_->NextStep();
        return;
    }
    delete this;
}

// The state must already differ from Succeeded when a step gets here, since the chain's Evaluate
// finds the failure by state. Calling Evaluate instead of NextStep keeps the later steps from
// starting.
void AsyncCommand::OnFailed(MessageObject*) {
    if (notification_) {
        notification_->Notify(this);
    }
    if (chain_) {
        chain_->Evaluate();
        return;
    }
    delete this;
}

bool AsyncCommand::IsRetrying() const {
    return false;
}

void AsyncCommand::OnResponse(MessageObject*) {}

bool AsyncCommand::Send(TransactionalMessageBase& request) {
    const ObjectId& id = request.GetTransactionId();
    transactionNumber_ = id.GetNumber();
    transactionId_ = id;
    const ConnectionId key = request.GetConnectionId();
    serverKey_ = ServerKey(static_cast<int32_t>(key.LowWord()), static_cast<int32_t>(key.HighWord()));

    // Without a session the request cannot go out either: the command fails like any unsent
    // request, so that no command or chain waits for ever.
    CommandConnection* connection = ServerConnectionDirectory::Find(serverKey_);
    if (connection) {
        connection->LogMessage(request, true);
        // The session's value is stored, not just passed on, because a refiled transaction uses
        // timeout_ again.
        if (timeout_ == 0) {
            timeout_ = connection->GetRequestTimeOut();
        }
        if (connection->SendTransaction(&request, connection->GetConnectionId(), NewDispatchEntry(),
                                        timeout_)) {
            sendTime_ = platform::GetClock().NowMs();
            state_ = AsyncCommandState::InProgress;
            connection->RegisterCommand(transactionNumber_, this);
            return true;
        }
    }
    state_ = AsyncCommandState::Failed;
    errorCode_ = kSendFailedCode;
    errorText_ = kSendFailedText;
    // May delete this command: nothing touches it afterwards.
    OnFailed(nullptr);
    return false;
}

bool AsyncCommand::OnTransactionEvent(MessageObject* message) {
    if (message) {
        return false;
    }
    CommandConnection* connection = ServerConnectionDirectory::Find(serverKey_);
    // Refiling enters the same transaction id again without resending the request. The flag is
    // cleared, so with a time-out of 30 seconds the command fails at the second lapse, after about
    // 60.
    if (refile_ && connection) {
        connection->AddTransaction(transactionId_, NewDispatchEntry(), timeout_);
        refile_ = false;
    } else if (connection) {
        connection->FailTimedOut(transactionNumber_);
    }
    return true;
}

std::unique_ptr<DispatchEntry> AsyncCommand::NewDispatchEntry() {
    return std::make_unique<RegularDispatchEntry<AsyncCommand, MessageObject*>>(
        this, &AsyncCommand::OnTransactionEvent);
}

void AsyncCommand::AddressToServer(MessageObject& message) const {
    message.SetConnectionId(static_cast<uint32_t>(serverKey_.GetHostId()),
                            static_cast<uint32_t>(serverKey_.GetIndex()));
}

void AsyncCommand::DeleteOutermost() {
    AsyncCommand* outermost = this;
    // A chain is itself a command and may be a step of another chain. Deleting an inner one
    // directly would leave its owner with a dangling pointer.
    while (Chain* chain = outermost->chain_) {
        outermost = &chain->GetCommand();
    }
    delete outermost;
}

} // namespace TheTovrik
