#pragma once

#include "net/MessageObject.h"
#include "net/StackElement.h"

#include <memory>

namespace TheTovrik {

// The builder of stacks that carry unframed bytes: every received block becomes one raw-data
// message, and of an outgoing raw-data message only the body is sent.
class RawMessageBuilder : public StackElement {
public:
    explicit RawMessageBuilder(std::unique_ptr<StackElement> upper);
    ~RawMessageBuilder() override = default;

    bool DataForward(std::unique_ptr<NetworkStream> block, bool synch) override;
    bool DataBack(StreamPtr stream, bool synch) override;
    bool DataBack(std::unique_ptr<NetworkStream> stream, bool synch) override;

private:
    // The outgoing raw-data message, packed, its cursor at the body; null (after a log) when the
    // stream is not one or there is nowhere to send it.
    MessageObject* PrepareOutgoing(NetworkStream* stream, bool synch);
    bool LogRefusal(bool sent, const MessageObject& message, bool synch);
};

} // namespace TheTovrik
