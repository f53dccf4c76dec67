/*
 * Builds the retrieve request once in the constructor and keeps it until Execute addresses and
 * sends it. Derived commands read the reply's data through DataOf.
 */
#include "session/ClientObjectCommand.h"

#include <string>

namespace TheTovrik {

ClientObjectCommand::ClientObjectCommand(const GuidString& object, const ServerKey& key)
    : AsyncCommandType(nullptr),
      request_(std::make_unique<PersistentObjectRequestMessage>(object, kObjectClass,
                                                                PersistentObjectOp::RetrieveObject, 0, 0)) {
    SetServerKey(key);
}

bool ClientObjectCommand::Execute() {
    AddressToServer(*request_);
    return Send(*request_);
}

void ClientObjectCommand::TakeFailure(MessageObject& reply) {
    SetState(AsyncCommandState::Failed);
    // Casting a pointer gives null for another reply type instead of throwing, and the default
    // text is then used.
    auto* transactional = dynamic_cast<TransactionalMessageBase*>(&reply);
    const std::string text = transactional ? transactional->GetText1() : std::string();
    SetErrorText(text.empty() ? kNoErrorDetailsText : text);
}

NetworkStream* ClientObjectCommand::DataOf(MessageObject* reply) {
    // A null reply also casts to null, so callers need only check the result.
    auto* message = dynamic_cast<PersistentObjectRequestMessage*>(reply);
    return message ? &message->GetData() : nullptr;
}

} // namespace TheTovrik
