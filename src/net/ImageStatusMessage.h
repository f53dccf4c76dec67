/*
 * Gives the status codes and the message that carries one as its command; GUID, value and packing
 * come from ImageUpdateMessage, so the record keeps that class's layout.
 */
#pragma once

#include "net/ImageUpdateMessage.h"

namespace TheTovrik {

namespace ImageStatusCode {
// The codes are positions in the name table of GetCommandName and run from 0 without a gap; a new
// one goes at the end, with its name at the same place there.
inline constexpr int32_t ImageDied = 0;
inline constexpr int32_t ImageStale = 1;
inline constexpr int32_t ImageMoved = 2;
inline constexpr int32_t ImageRevived = 3;
inline constexpr int32_t FailedToReviveImage = 4;
inline constexpr int32_t FailedToRestoreImage = 5;
inline constexpr int32_t ImageRestored = 6;
inline constexpr int32_t MaximumLoad = 7;
inline constexpr int32_t RequestTimedOut = 8;
inline constexpr int32_t TransactionTimedOut = 9;
inline constexpr int32_t DataPermissionDenied = 10;
inline constexpr int32_t DataPermissionAllowed = 11;
} // namespace ImageStatusCode

// What happened to an image on the server: the command is an ImageStatusCode.
class ImageStatusMessage : public ImageUpdateMessage {
public:
    ImageStatusMessage(int32_t statusCode, const GuidString& imageGuid);
    ImageStatusMessage(const void* bytes, int32_t length);

    std::unique_ptr<MessageObject> Create(const void* bytes, int32_t length) const override;

    const char* GetCommandName() const;
};

} // namespace TheTovrik
