/*
 * Carries a persistent-object request or reply as a record in front of the message body. Parsing
 * copies the record into members and leaves the cursor behind it; for sending, the setters fill
 * the members and Pack writes them into the stream. SeekToBody and GetBodyLength both rely on
 * RecordLength to step over the record, so it has to agree with what the stream holds.
 */
#include "net/PersistentObjectRequestMessage.h"

#include "util/KQException.h"

#include <algorithm>

namespace TheTovrik {

PersistentObjectRequestMessage::PersistentObjectRequestMessage(const platform::GUID& objectGuid,
                                                               uint32_t objectClass, int32_t command,
                                                               uint32_t selector, uint32_t errorCode)
    : PersistentObjectRequestMessage(GuidString(objectGuid), objectClass, command, selector, errorCode) {}

PersistentObjectRequestMessage::PersistentObjectRequestMessage(const GuidString& objectGuid,
                                                               uint32_t objectClass, int32_t command,
                                                               uint32_t selector, uint32_t errorCode)
    : TransactionalMessageBase(MessageType::kPersistentObjectRequest, command, errorCode, 0),
      objectClass_(objectClass), objectGuid_(objectGuid), selector_(selector) {
    // Sets aside the record's 40 bytes, which Pack fills in later, and leaves the cursor behind
    // them.
    SetSize(GetSize() + kFixedRecordLength);
    Seek(GetSize());
}

PersistentObjectRequestMessage::PersistentObjectRequestMessage(const void* bytes, int32_t length)
    : TransactionalMessageBase(bytes, length) {
    objectClass_ = ReadU32();
    objectGuid_.Read(*this);
    selector_ = ReadU32();
    value3_ = ReadU32();
    value4_ = ReadU32();
    const uint32_t textLength = ReadU32();
    const uint32_t dataLength = ReadU32();
    const auto left = static_cast<uint32_t>(GetSize() - Tell());
    // Subtracting instead of adding the two lengths avoids wrap-around: 0xFFFFFFFF + 2 would come
    // to 1 and pass. With 100 bytes left, a text of 60 and data of 50 fail because 50 > 40. Past
    // this check both lengths fit in int32_t.
    if (textLength > left || dataLength > left - textLength)
        KQ_THROW_STREAM(kStreamBadFormat);
    const auto kept = static_cast<int32_t>(std::min<uint32_t>(textLength, kMaxTextLength));
    text_.resize(static_cast<size_t>(kept));
    Read(text_.data(), kept);
    // The rest of an over-long text is skipped so that the data that follows stays in step.
    Read(nullptr, static_cast<int32_t>(textLength) - kept);
    // Keeps the length from the wire, not the kept one. Of a 1500-byte text, 1023 bytes are kept
    // and 477 skipped, yet the body still starts 1500 bytes after the fixed part.
    recordTextLength_ = static_cast<int32_t>(textLength);
    if (dataLength > 0) {
        const int32_t start = Tell();
        data_->Write(GetBuffer() + start, static_cast<int32_t>(dataLength));
        data_->Rewind();
        // The data was copied straight from the buffer, which does not move this message's cursor,
        // so it is moved past the data here.
        Seek(start + static_cast<int32_t>(dataLength));
    }
}

// A text of 10 bytes and data of 20 give 70. The data size is the current one, so bytes added
// through GetData() count even before Pack writes them.
int32_t PersistentObjectRequestMessage::RecordLength() const {
    return kFixedRecordLength + recordTextLength_ + data_->GetSize();
}

void PersistentObjectRequestMessage::SeekToBody() {
    TransactionalMessageBase::SeekToBody();
    SeekClamped(static_cast<int64_t>(GetTransactionBodyOffset()) + RecordLength());
}

// The result stays at 0 when the members describe a longer record than the stream holds so far.
int32_t PersistentObjectRequestMessage::GetBodyLength() {
    return std::max(0, TransactionalMessageBase::GetBodyLength() - RecordLength());
}

std::unique_ptr<MessageObject> PersistentObjectRequestMessage::Create(const void* bytes,
                                                                      int32_t length) const {
    return std::make_unique<PersistentObjectRequestMessage>(bytes, length);
}

void PersistentObjectRequestMessage::SetText(std::string_view text) {
    text_.assign(text.substr(0, kMaxTextLength));
    recordTextLength_ = static_cast<int32_t>(text_.size());
}

void PersistentObjectRequestMessage::Pack() {
    TransactionalMessageBase::Pack();
    const int32_t position = Tell();
    // The base version is called by name because the override would skip the very record that is
    // to be written.
    TransactionalMessageBase::SeekToBody();
    const auto textLength = static_cast<int32_t>(std::min<size_t>(text_.size(), kMaxTextLength));
    const int32_t dataLength = data_->GetSize();
    WriteU32(objectClass_);
    objectGuid_.Write(*this);
    WriteU32(selector_);
    WriteU32(value3_);
    WriteU32(value4_);
    WriteU32(static_cast<uint32_t>(textLength));
    WriteU32(static_cast<uint32_t>(dataLength));
    Write(text_.data(), textLength);
    if (dataLength > 0)
        Write(data_->GetBuffer(), dataLength);
    // RecordLength leaves these bytes out, so after packing they stand at the start of what
    // SeekToBody and GetBodyLength treat as the body.
    if (extra_ && extra_->GetSize() > 0)
        Write(extra_->GetBuffer(), extra_->GetSize());
    // A received text that was cut to 1023 bytes is also sent with that length, so the count must
    // follow before the body is located again.
    recordTextLength_ = textLength;
    SeekClamped(position);
    MessageObject::Pack();
}

// Reading starts at the present cursor, not at the body's start, so the cursor must already be on
// the list, as it is right after parsing.
bool PersistentObjectRequestMessage::ReadResultList(const std::function<void(ListTransportMessage&)>& apply) {
    if (GetCmd() != PersistentObjectOp::ResultIsList)
        return false;
    bool applied = true;
    try {
        std::unique_ptr<ListTransportMessage> list = ListTransportMessage::CreateFromStream(*this);
        apply(*list);
    } catch (const KQException&) {
        applied = false;
    }
    SeekToBody();
    return applied;
}

const char* PersistentObjectRequestMessage::GetOperationName() const {
    switch (GetCmd()) {
    case PersistentObjectOp::ResultIsList:
        return "ResultIsList";
    case PersistentObjectOp::StoreObject:
        return "StoreObject";
    case PersistentObjectOp::RetrieveObject:
        return "RetrieveObject";
    case PersistentObjectOp::UpdateObject:
        return "UpdateObject";
    case PersistentObjectOp::SQLQuery:
        return "SQLQuery";
    case PersistentObjectOp::RemoveObject:
        return "RemoveObject";
    default:
        return GetResultName(GetCmd());
    }
}

} // namespace TheTovrik
