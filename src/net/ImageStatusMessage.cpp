/*
 * Builds image status messages on the update message's layout, with a message type of their own
 * for new ones, and turns the status code they carry as their command into a name.
 */
#include "net/ImageStatusMessage.h"

#include <iterator>

namespace TheTovrik {

ImageStatusMessage::ImageStatusMessage(int32_t statusCode, const GuidString& imageGuid)
    : ImageUpdateMessage(statusCode, imageGuid, MessageType::kImageStatus) {}

ImageStatusMessage::ImageStatusMessage(const void* bytes, int32_t length)
    : ImageUpdateMessage(bytes, length) {}

std::unique_ptr<MessageObject> ImageStatusMessage::Create(const void* bytes, int32_t length) const {
    return std::make_unique<ImageStatusMessage>(bytes, length);
}

const char* ImageStatusMessage::GetCommandName() const {
    static constexpr const char* kNames[] = {
        "ImageDied",           "ImageStale",           "ImageMoved",           "ImageRevived",
        "FailedToReviveImage", "FailedToRestoreImage", "ImageRestored",        "MaximumLoad",
        "RequestTimedOut",     "TransactionTimedOut",  "DataPermissionDenied", "DataPermissionAllowed",
    };
    const int32_t code = GetCmd();
    // The code is the index into the table, so 7 gives "MaximumLoad"; the last entry is 11, and a
    // negative code or 12 is turned away before the lookup.
    if (code < 0 || code >= static_cast<int32_t>(std::size(kNames)))
        return "Unknown";
    return kNames[code];
}

} // namespace TheTovrik
