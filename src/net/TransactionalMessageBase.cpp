/*
 * Keeps a transaction header between the message header and the body, and the body's offset in
 * step with it. Setters change members alone; the bytes and bodyOffset_ follow in Pack, so a
 * changed text takes effect on the wire there. Parsing reads the fields in the order in which Pack
 * writes them.
 */
#include "net/TransactionalMessageBase.h"

#include "util/KQException.h"

#include <algorithm>
#include <vector>

namespace TheTovrik {

TransactionalMessageBase::TransactionalMessageBase(int32_t type, int32_t cmd, uint32_t errorCode,
                                                   int32_t version)
    : MessageObject(type, cmd, version, true), errorCode_(errorCode) {
    SetSize(GetSize() + kEmptyTransactionHeaderLength);
    Seek(bodyOffset_);
}

// The read order is the wire layout; where the reads end is where the body begins, whatever the
// lengths of the two texts.
TransactionalMessageBase::TransactionalMessageBase(const void* bytes, int32_t length)
    : MessageObject(bytes, length) {
    transactionId_.Read(*this);
    hasTransactionId_ = true;
    errorCode_ = ReadU32();
    ReadNetString(text1_);
    ReadNetString(text2_);
    bodyOffset_ = Tell();
}

void TransactionalMessageBase::SeekToBody() {
    MessageObject::SeekToBody();
    SeekClamped(bodyOffset_);
}

int32_t TransactionalMessageBase::GetBodyLength() {
    return std::max(0, GetSize() - bodyOffset_);
}

const ObjectId& TransactionalMessageBase::GetTransactionId() {
    if (!hasTransactionId_) {
        transactionId_.NewTransactionId();
        hasTransactionId_ = true;
    }
    return transactionId_;
}

std::unique_ptr<MessageObject> TransactionalMessageBase::Create(const void* bytes, int32_t length) const {
    return std::make_unique<TransactionalMessageBase>(bytes, length);
}

int32_t TransactionalMessageBase::GetTransactionHeaderLength() const {
    return kEmptyTransactionHeaderLength + static_cast<int32_t>(text1_.size() + text2_.size());
}

// With both texts empty the header takes 28 bytes; setting text1 to "abc" makes it 31, so delta is
// 3 and the body moves up three bytes. With delta 0 the header is overwritten in place and the
// body is not touched.
void TransactionalMessageBase::Pack() {
    // Refuse before anything moves, so that a failed Pack leaves the message as it was.
    if (text1_.size() > static_cast<size_t>(kMaxNetStringLength) ||
        text2_.size() > static_cast<size_t>(kMaxNetStringLength))
        KQ_THROW_STREAM(kStreamBadFormat);
    const int32_t oldBodyOffset = bodyOffset_;
    const int32_t newBodyOffset = kHeaderSize + GetTransactionHeaderLength();
    const int32_t delta = newBodyOffset - oldBodyOffset;
    const int32_t bodyLength = std::max(0, GetSize() - oldBodyOffset);
    if (static_cast<int64_t>(newBodyOffset) + bodyLength > kMaxPackedSize)
        KQ_THROW_STREAM(kStreamBadFormat);

    int32_t position = Tell();
    std::vector<uint8_t> body;
    // The body is copied out first, because a longer header would overwrite its beginning.
    if (delta != 0 && bodyLength > 0) {
        body.resize(static_cast<size_t>(bodyLength));
        Seek(oldBodyOffset);
        Read(body.data(), bodyLength);
    }
    // The base version is called to reach the start of the transaction header; the override would
    // land behind it.
    MessageObject::SeekToBody();
    // Gives the message an id here if it has none yet.
    GetTransactionId().Write(*this);
    WriteU32(errorCode_);
    WriteNetString(text1_);
    WriteNetString(text2_);
    if (delta != 0) {
        bodyOffset_ = Tell();
        if (!body.empty())
            Write(body.data(), bodyLength);
        // Cuts off the old tail when the header became shorter.
        SetSize(Tell());
        // A cursor inside the body keeps pointing at the same body byte; one inside the headers
        // stays where it was.
        if (position >= oldBodyOffset)
            position += delta;
    }
    SeekClamped(position);
    MessageObject::Pack();
}

std::string TransactionalMessageBase::GetCommandName() {
    return GetResultName(GetCmd());
}

const char* TransactionalMessageBase::GetResultName(int32_t code) {
    switch (code) {
    case TransactionResult::Succeeded:
        return "Command Succeeded";
    case TransactionResult::Failed:
        return "Command Failed";
    case TransactionResult::TimedOut:
        return "Command Timed Out";
    default:
        return "Unknown";
    }
}

void TransactionalMessageBase::SetTransactionId(const ObjectId& id) {
    transactionId_ = id;
    hasTransactionId_ = true;
}

} // namespace TheTovrik
