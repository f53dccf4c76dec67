#pragma once

#include "net/GuidString.h"
#include "net/TransactionalMessageBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {

namespace ImageRequestCode {
inline constexpr int32_t ResultPending = 51;
inline constexpr int32_t CreateImage = 100;
inline constexpr int32_t DeleteImage = 101;
inline constexpr int32_t OpenImage = 102;
inline constexpr int32_t CloseImage = 103;
inline constexpr int32_t SaveImage = 104;
inline constexpr int32_t SaveAllImages = 105;
inline constexpr int32_t RestoreImage = 106;
inline constexpr int32_t ManualUpdate = 107;
inline constexpr int32_t RequestFullUpdate = 108;
inline constexpr int32_t RequestSaveInfo = 109;
inline constexpr int32_t TakeOwnership = 110;
inline constexpr int32_t ReleaseOwnership = 111;
inline constexpr int32_t AddReference = 112;
inline constexpr int32_t ReviveImage = 113;
inline constexpr int32_t KillImage = 114;
inline constexpr int32_t ListRequest = 115;
inline constexpr int32_t ImageCreateRequest = 116;
inline constexpr int32_t RequestInterfaceFile = 1000;
} // namespace ImageRequestCode

// The image a request is about. What value1, value2 and the text mean is the server's affair.
struct ImageRecord {
    uint16_t screenId = 0;
    uint16_t version = 0;
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    std::string text;
    GuidString imageGuid{0};
};

// What the server sends with an "Image Create Request".
struct ImageCreateRecord : ImageRecord {
    std::string text2;
};

// What a "Restore Image" request carries: the image, four values, the view's saved state and
// two more values.
struct RestoreRecord : ImageRecord {
    uint32_t values[4] = {};
    std::vector<uint8_t> savedState;
    uint32_t trailingValues[2] = {};
};

// A request about one image, and its reply. The body starts with the image's GUID and the
// request flags; the request's own record follows.
class ImageClientRequestMessage : public TransactionalMessageBase {
public:
    static constexpr int32_t kRecordLength = 20;

    ImageClientRequestMessage(int32_t requestCode, const GuidString& imageGuid, uint32_t errorCode = 0,
                              int32_t version = 0);
    ImageClientRequestMessage(const void* bytes, int32_t length);

    void SeekToBody() override;
    int32_t GetBodyLength() override;
    std::unique_ptr<MessageObject> Create(const void* bytes, int32_t length) const override;
    void Pack() override;
    std::string GetCommandName() override;

    // Each starts at the body; the readers give false when the message runs short.
    bool ReadImageRecord(ImageRecord& record);
    bool ReadImageCreateRecord(ImageCreateRecord& record);
    bool WriteImageRecord(const ImageRecord& record);
    bool WriteRestoreRecord(const RestoreRecord& record);

    const GuidString& GetImageGuid() const { return imageGuid_; }
    void SetImageGuid(const GuidString& guid) { imageGuid_ = guid; }
    uint32_t GetFlags() const { return flags_; }
    void SetFlags(uint32_t flags) { flags_ = flags; }

private:
    // Reads the fields of an ImageRecord at the cursor; the GUID only when 16 bytes remain.
    void ReadImageFields(ImageRecord& record);
    void WriteImageFields(const ImageRecord& record);

    uint32_t flags_ = 0;
    GuidString imageGuid_{0};
};

} // namespace TheTovrik
