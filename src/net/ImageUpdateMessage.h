#pragma once

#include "net/GuidString.h"
#include "net/MessageObject.h"

#include <cstdint>

namespace TheTovrik {

// Field values of one image pushed by the server. The body starts with the image's GUID and a
// 32-bit value; the field data behind them belongs to the field peers.
class ImageUpdateMessage : public MessageObject {
public:
    static constexpr int32_t kRecordLength = 20;
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kFullUpdate = 0;
    static constexpr int32_t kIncrementalUpdate = 1;

    ImageUpdateMessage(int32_t cmd, const GuidString& imageGuid, int32_t type = MessageType::kImageUpdate);
    // Throws StreamException when the frame is too short for the record.
    ImageUpdateMessage(const void* bytes, int32_t length);

    void SeekToBody() override;
    int32_t GetBodyLength() override;
    std::unique_ptr<MessageObject> Create(const void* bytes, int32_t length) const override;
    void Pack() override;

    // "FullImageUpdate", "ImageUpdate" or "Unknown".
    const char* GetCommandName() const;

    const GuidString& GetImageGuid() const { return imageGuid_; }
    void SetImageGuid(const GuidString& guid) { imageGuid_ = guid; }
    uint32_t GetValue() const { return value_; }
    void SetValue(uint32_t value) { value_ = value; }

private:
    void WriteRecord();

    GuidString imageGuid_{0};
    uint32_t value_ = 0;
};

} // namespace TheTovrik
