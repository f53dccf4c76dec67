#pragma once

#include "net/GuidString.h"
#include "net/PersistentObjectRequestMessage.h"
#include "session/AsyncCommandType.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

// A request for one persistent object of the client class (accepted versions, installer parts);
// a refusal without a text reads "No Error Details" and its code is not taken.
class ClientObjectCommand : public AsyncCommandType<PersistentObjectRequestMessage> {
public:
    static constexpr uint32_t kObjectClass = 200;
    static constexpr const char* kNoErrorDetailsText = "No Error Details";

    ClientObjectCommand(const GuidString& object, const ServerKey& key);

    bool Execute() override;

protected:
    void TakeFailure(MessageObject& reply) override;
    // The object's data; null when the reply is no object reply.
    static NetworkStream* DataOf(MessageObject* reply);

private:
    std::unique_ptr<PersistentObjectRequestMessage> request_;
};

} // namespace TheTovrik
