#pragma once

#include "net/MessageObject.h"
#include "net/MessageTypes.h"
#include "net/TransactionalMessageBase.h"
#include "session/AsyncCommand.h"

#include <cstdint>

namespace TheTovrik {

class ChangePasswordMessage;
class ImageClientRequestMessage;
class LogonMessage;
class PersistentObjectRequestMessage;

// The message type of the replies a command of reply class T accepts.
template <class T> struct ReplyMessageType;
template <> struct ReplyMessageType<ImageClientRequestMessage> {
    static constexpr int32_t kValue = MessageType::kImageClientRequest;
};
template <> struct ReplyMessageType<PersistentObjectRequestMessage> {
    static constexpr int32_t kValue = MessageType::kPersistentObjectRequest;
};
template <> struct ReplyMessageType<LogonMessage> { static constexpr int32_t kValue = MessageType::kLogon; };
template <> struct ReplyMessageType<ChangePasswordMessage> {
    static constexpr int32_t kValue = MessageType::kChangePassword;
};

// A command whose reply is a message of class T: the reply's command code decides the outcome,
// 0 succeeded, 1 failed; any other code (51 "Result Pending" among them) keeps it waiting.
template <class T> class AsyncCommandType : public AsyncCommand {
public:
    using AsyncCommand::AsyncCommand;

    void OnResponse(MessageObject* reply) override {
        if (!reply || reply->GetType() != ReplyMessageType<T>::kValue) {
            return;
        }
        switch (reply->GetCmd()) {
        case TransactionResult::Succeeded:
            SetState(AsyncCommandState::Succeeded);
            OnSucceeded(reply);
            break;
        case TransactionResult::Failed:
            TakeFailure(*reply);
            OnFailed(reply);
            break;
        default:
            break;
        }
    }

protected:
    // Takes the state, code and text of a refusal. A reply built without its transaction header
    // carries no details to report.
    virtual void TakeFailure(MessageObject& reply) {
        SetState(AsyncCommandState::Failed);
        auto* transactional = dynamic_cast<TransactionalMessageBase*>(&reply);
        if (!transactional) {
            SetErrorCode(0);
            SetErrorText(kNoErrorDetails);
            return;
        }
        SetErrorCode(static_cast<int32_t>(transactional->GetErrorCode()));
        SetErrorText(transactional->GetText1());
    }
};

} // namespace TheTovrik
