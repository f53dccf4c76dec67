/*
 * Lays out a request about one image as a 20-byte record, the GUID and the flags, behind the
 * transaction's part, with the request's own fields after it. A new message leaves room for the
 * record and Pack writes it from the members, so the setters work until then. A received message
 * reads it back at construction. The methods that read and write the request's fields move to the
 * body first and turn a StreamException into false.
 */
#include "net/ImageClientRequestMessage.h"

#include "util/KQException.h"

#include <algorithm>

namespace TheTovrik {

ImageClientRequestMessage::ImageClientRequestMessage(int32_t requestCode, const GuidString& imageGuid,
                                                     uint32_t errorCode, int32_t version)
    : TransactionalMessageBase(MessageType::kImageClientRequest, requestCode, errorCode, version),
      imageGuid_(imageGuid) {
    // Reserves the 20 bytes (16 of GUID, 4 of flags) and leaves the cursor behind them, so what a
    // caller writes next does not land where Pack puts the record.
    SetSize(GetSize() + kRecordLength);
    Seek(GetSize());
}

ImageClientRequestMessage::ImageClientRequestMessage(const void* bytes, int32_t length)
    : TransactionalMessageBase(bytes, length) {
    imageGuid_.Read(*this);
    flags_ = ReadU32();
}

void ImageClientRequestMessage::SeekToBody() {
    TransactionalMessageBase::SeekToBody();
    // Added in 64 bits, so the sum cannot overflow before it is clamped.
    SeekClamped(static_cast<int64_t>(GetTransactionBodyOffset()) + kRecordLength);
}

int32_t ImageClientRequestMessage::GetBodyLength() {
    // A base body shorter than the record counts as empty: 12 bytes give 0, not -8.
    return std::max(0, TransactionalMessageBase::GetBodyLength() - kRecordLength);
}

std::unique_ptr<MessageObject> ImageClientRequestMessage::Create(const void* bytes, int32_t length) const {
    return std::make_unique<ImageClientRequestMessage>(bytes, length);
}

void ImageClientRequestMessage::Pack() {
    TransactionalMessageBase::Pack();
    const int32_t position = Tell();
    // The base's version stops at the record; this class's own SeekToBody would skip it, and the
    // GUID would overwrite the request's fields.
    TransactionalMessageBase::SeekToBody();
    imageGuid_.Write(*this);
    WriteU32(flags_);
    Seek(position);
    // Runs last, so it sees the message with the record in place; the cursor is back where the
    // base's Pack left it.
    MessageObject::Pack();
}

std::string ImageClientRequestMessage::GetCommandName() {
    switch (GetCmd()) {
    case ImageRequestCode::ResultPending:
        return "Result Pending";
    case ImageRequestCode::CreateImage:
        return "Create Image";
    case ImageRequestCode::DeleteImage:
        return "Delete Image";
    case ImageRequestCode::OpenImage:
        return "Open Image";
    case ImageRequestCode::CloseImage:
        return "Close Image";
    case ImageRequestCode::SaveImage:
        return "Save Image";
    case ImageRequestCode::SaveAllImages:
        return "Save All Images";
    case ImageRequestCode::RestoreImage:
        return "Restore Image";
    case ImageRequestCode::ManualUpdate:
        return "Manual Update";
    case ImageRequestCode::RequestFullUpdate:
        return "Request Full Update";
    case ImageRequestCode::RequestSaveInfo:
        return "Request Save Info";
    case ImageRequestCode::TakeOwnership:
        return "Take Ownership";
    case ImageRequestCode::ReleaseOwnership:
        return "Release Ownership";
    case ImageRequestCode::AddReference:
        return "Add Reference";
    case ImageRequestCode::ReviveImage:
        return "Revive Image";
    case ImageRequestCode::KillImage:
        return "Kill Image";
    case ImageRequestCode::ImageCreateRequest:
        return "Image Create Request";
    case ImageRequestCode::RequestInterfaceFile:
        return "Request InterfaceFile";
    default:
        return GetResultName(GetCmd());
    }
}

void ImageClientRequestMessage::ReadImageFields(ImageRecord& record) {
    record.screenId = ReadU16();
    record.version = ReadU16();
    record.value1 = ReadU32();
    record.value2 = ReadU32();
    ReadNetString(record.text);
    // With fewer than 16 bytes left the GUID keeps the value the caller passed in.
    if (GetSize() - Tell() >= static_cast<int32_t>(platform::kGuidBytes))
        record.imageGuid.Read(*this);
}

void ImageClientRequestMessage::WriteImageFields(const ImageRecord& record) {
    WriteU16(record.screenId);
    WriteU16(record.version);
    WriteU32(record.value1);
    WriteU32(record.value2);
    WriteNetString(record.text);
    record.imageGuid.Write(*this);
}

bool ImageClientRequestMessage::ReadImageRecord(ImageRecord& record) {
    SeekToBody();
    // Reads into a copy, so a message that ends midway leaves the caller's record as it was.
    ImageRecord read = record;
    try {
        ReadImageFields(read);
    } catch (const StreamException&) {
        return false;
    }
    record = std::move(read);
    return true;
}

bool ImageClientRequestMessage::ReadImageCreateRecord(ImageCreateRecord& record) {
    SeekToBody();
    ImageCreateRecord read = record;
    try {
        ReadImageFields(read);
        ReadNetString(read.text2);
    } catch (const StreamException&) {
        return false;
    }
    record = std::move(read);
    return true;
}

bool ImageClientRequestMessage::WriteImageRecord(const ImageRecord& record) {
    SeekToBody();
    try {
        WriteImageFields(record);
    } catch (const StreamException&) {
        return false;
    }
    return true;
}

bool ImageClientRequestMessage::WriteRestoreRecord(const RestoreRecord& record) {
    // Checked before anything is written: the size must fit the signed 32-bit length given to
    // Write, and an oversized state leaves the message untouched.
    if (record.savedState.size() > static_cast<size_t>(kMaxPackedSize))
        return false;
    SeekToBody();
    try {
        WriteImageFields(record);
        for (uint32_t value : record.values)
            WriteU32(value);
        WriteU32(static_cast<uint32_t>(record.savedState.size()));
        if (!record.savedState.empty())
            Write(record.savedState.data(), static_cast<int32_t>(record.savedState.size()));
        for (uint32_t value : record.trailingValues)
            WriteU32(value);
    } catch (const StreamException&) {
        return false;
    }
    return true;
}

} // namespace TheTovrik
