/*
 * Sends a transaction's time-out through the message queue: CompleteTransaction posts a notice,
 * and Dispatch later unpacks it and has the base class finish the transaction. Messages of other
 * types go straight to the base.
 */
#include "net/MessageDispatcher.h"

#include "net/MessageTypes.h"
#include "net/TransactionalMessageBase.h"

namespace TheTovrik {

// Starting here rather than in the base constructor means virtual calls already reach this class's
// overrides.
MessageDispatcher::MessageDispatcher() : Dispatcher(DeferStart{}) {
    StartDispatcher();
}

MessageDispatcher::MessageDispatcher(DeferStart tag) : Dispatcher(tag) {}

MessageDispatcher::~MessageDispatcher() {
    StopDispatcher();
}

std::unique_ptr<MessageObject> MessageDispatcher::MakeTimeoutNotice(const ObjectId& id, bool call) {
    auto notice = std::make_unique<TransactionalMessageBase>(MessageType::kTransactionTimedOut, 0, 0, 0);
    notice->SetTransactionId(id);
    notice->SeekToBody();
    notice->WriteU32(call ? 1 : 0);
    return notice;
}

void MessageDispatcher::CompleteTransaction(const ObjectId& id, bool call) {
    std::unique_ptr<MessageObject> notice = MakeTimeoutNotice(id, call);
    // A true result means the queue has taken the notice, so the pointer lets go; on false the
    // notice is deleted here.
    if (Post(notice.get(), false))
        notice.release();
}

bool MessageDispatcher::Dispatch(MessageObject* message) {
    if (message->GetType() != MessageType::kTransactionTimedOut)
        return Dispatcher::Dispatch(message);
    // A notice too short to hold its flag completes nothing.
    if (message->GetBodyLength() >= 4) {
        message->SeekToBody();
        const uint32_t call = message->ReadU32();
        // The qualified call matters: the override would post another notice, and the transaction
        // would circle the queue without completing.
        Dispatcher::CompleteTransaction(message->GetTransactionId(), call > 0);
    }
    return false;
}

bool MessageDispatcher::DispatchAnyCommand(MessageObject* message, bool& handled, bool& stop) {
    return DispatchHandlerKey(static_cast<uint32_t>(message->GetType()), kAnyCommand, message, true, handled,
                              stop);
}

} // namespace TheTovrik
