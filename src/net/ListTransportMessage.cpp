/*
 * Wraps the rows of a server list in a message, built for a list id, read from the bytes of a
 * frame, or taken out of a larger stream where its length stands in front.
 */
#include "net/ListTransportMessage.h"

#include "util/KQException.h"

#include <vector>

namespace TheTovrik {

ListTransportMessage::ListTransportMessage(int32_t listId, int32_t type)
    : MessageObject(type, listId, kVersion, true) {}

ListTransportMessage::ListTransportMessage(const void* bytes, int32_t length)
    : MessageObject(bytes, length) {}

std::unique_ptr<MessageObject> ListTransportMessage::Create(const void* bytes, int32_t length) const {
    return std::make_unique<ListTransportMessage>(bytes, length);
}

std::unique_ptr<ListTransportMessage> ListTransportMessage::CreateFromStream(KQStream& stream) {
    uint8_t head[4];
    stream.Read(head, sizeof head);
    // Lowest byte first: 10 02 00 00 in hex is 0x210, 528 bytes.
    const uint32_t length = static_cast<uint32_t>(head[0]) | static_cast<uint32_t>(head[1]) << 8 |
                            static_cast<uint32_t>(head[2]) << 16 | static_cast<uint32_t>(head[3]) << 24;
    const int64_t left = stream.Remaining();
    // Checked before the vector is sized by it. A negative left skips the comparison with the
    // stream's rest, and then the upper bound alone limits the length.
    if (length < static_cast<uint32_t>(kHeaderSize) || (left >= 0 && length > left) ||
        length > static_cast<uint32_t>(kMaxPackedSize))
        KQ_THROW_STREAM(kStreamBadFormat);
    std::vector<uint8_t> frame(length);
    stream.Read(frame.data(), static_cast<int32_t>(length));
    return std::make_unique<ListTransportMessage>(frame.data(), static_cast<int32_t>(length));
}

} // namespace TheTovrik
