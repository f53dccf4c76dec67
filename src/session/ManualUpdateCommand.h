#pragma once

#include "net/ImageClientRequestMessage.h"
#include "session/AsyncCommandType.h"

#include <memory>
#include <string>

namespace TheTovrik {

class NetworkStream;

// Sends the values the user changed in an image; the owner is told when it has finished.
class ManualUpdateCommand final : public AsyncCommandType<ImageClientRequestMessage> {
public:
    static constexpr const char* kName = "Manual Update";

    // The message is built at once, with every byte of the values.
    ManualUpdateCommand(ImageUI* owner, NetworkStream& values, const ServerKey& key);

    bool Execute() override;
    std::string GetName() override { return kName; }
    void OnSucceeded(MessageObject* reply) override;
    void OnFailed(MessageObject* reply) override;

private:
    std::unique_ptr<ImageClientRequestMessage> request_;
};

} // namespace TheTovrik
