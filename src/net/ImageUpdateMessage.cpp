/*
 * Puts a 20-byte record of GUID and value in front of an update's field data. A new message
 * reserves the room and leaves the cursor behind it; Pack fills it in from the members, so they
 * may change until then. A received message reads it at construction, and the body position and
 * length given to callers leave it out.
 */
#include "net/ImageUpdateMessage.h"

#include <algorithm>

namespace TheTovrik {

ImageUpdateMessage::ImageUpdateMessage(int32_t cmd, const GuidString& imageGuid, int32_t type)
    : MessageObject(type, cmd, kVersion, true), imageGuid_(imageGuid) {
    SetSize(GetSize() + kRecordLength);
    Seek(GetSize());
}

ImageUpdateMessage::ImageUpdateMessage(const void* bytes, int32_t length) : MessageObject(bytes, length) {
    imageGuid_.Read(*this);
    value_ = ReadU32();
}

void ImageUpdateMessage::SeekToBody() {
    MessageObject::SeekToBody();
    SeekClamped(static_cast<int64_t>(Tell()) + kRecordLength);
}

int32_t ImageUpdateMessage::GetBodyLength() {
    return std::max(0, MessageObject::GetBodyLength() - kRecordLength);
}

std::unique_ptr<MessageObject> ImageUpdateMessage::Create(const void* bytes, int32_t length) const {
    return std::make_unique<ImageUpdateMessage>(bytes, length);
}

void ImageUpdateMessage::Pack() {
    WriteRecord();
    MessageObject::Pack();
}

void ImageUpdateMessage::WriteRecord() {
    const int32_t position = Tell();
    // Called on MessageObject, since this class's own version would land behind the record; the
    // caller's cursor is restored afterwards.
    MessageObject::SeekToBody();
    imageGuid_.Write(*this);
    WriteU32(value_);
    Seek(position);
}

const char* ImageUpdateMessage::GetCommandName() const {
    switch (GetCmd()) {
    case kFullUpdate:
        return "FullImageUpdate";
    case kIncrementalUpdate:
        return "ImageUpdate";
    default:
        return "Unknown";
    }
}

} // namespace TheTovrik
