#pragma once

#include "net/MessageObject.h"

#include <memory>

namespace TheTovrik {

// Rows of one server list: the command is the list id and the body a list update stream. List
// request notices (type 1017) carry the same body behind a request id.
class ListTransportMessage : public MessageObject {
public:
    static constexpr int32_t kVersion = 0;

    explicit ListTransportMessage(int32_t listId, int32_t type = MessageType::kListTransport);
    ListTransportMessage(const void* bytes, int32_t length);

    std::unique_ptr<MessageObject> Create(const void* bytes, int32_t length) const override;

    // Reads a little-endian 4-byte length n at the stream's cursor and makes a message of the n
    // bytes behind it, which it skips. A length that is shorter than a header or overruns the
    // stream throws StreamException 7.
    static std::unique_ptr<ListTransportMessage> CreateFromStream(KQStream& stream);
};

} // namespace TheTovrik
