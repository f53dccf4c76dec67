/*
 * Carries two password buffers behind the transaction header, each written as a u32 length and its
 * bytes. The receiving constructor reads them in the order Pack writes them. The transform methods
 * work on the caller's data and leave the stored buffers alone, so data is transformed before it
 * is set or after it is fetched.
 */
#include "net/ChangePasswordMessage.h"

#include "net/PasswordTransform.h"
#include "util/KQException.h"

namespace TheTovrik {

namespace {

void CopyInto(std::vector<uint8_t>& buffer, const uint8_t* bytes, size_t length) {
    if (!bytes || length == 0) {
        buffer.clear();
        return;
    }
    buffer.assign(bytes, bytes + length);
}

} // namespace

ChangePasswordMessage::ChangePasswordMessage(int32_t command)
    : TransactionalMessageBase(MessageType::kChangePassword, command, 0, 0) {
    WithholdContents();
}

ChangePasswordMessage::ChangePasswordMessage(const void* bytes, int32_t length)
    : TransactionalMessageBase(bytes, length) {
    WithholdContents();
    // The order of these two reads is the wire format: Pack has to write the buffers in the same
    // order.
    password1_ = ReadBuffer();
    password2_ = ReadBuffer();
}

std::vector<uint8_t> ChangePasswordMessage::ReadBuffer() {
    const uint32_t length = ReadU32();
    // Checked before the allocation, so a false length cannot ask for more memory than the frame
    // holds. A length of 100 with 40 bytes left throws.
    if (length > static_cast<uint32_t>(GetSize() - Tell()))
        KQ_THROW_STREAM(kStreamBadFormat);
    std::vector<uint8_t> buffer(length);
    if (length > 0)
        Read(buffer.data(), static_cast<int32_t>(length));
    return buffer;
}

void ChangePasswordMessage::WriteBuffer(const std::vector<uint8_t>& buffer) {
    WriteU32(static_cast<uint32_t>(buffer.size()));
    if (!buffer.empty())
        Write(buffer.data(), static_cast<int32_t>(buffer.size()));
}

std::unique_ptr<MessageObject> ChangePasswordMessage::Create(const void* bytes, int32_t length) const {
    return std::make_unique<ChangePasswordMessage>(bytes, length);
}

void ChangePasswordMessage::Pack() {
    // Refused before anything is written, and it bounds the sizes that WriteBuffer casts to 32
    // bits.
    if (password1_.size() + password2_.size() > static_cast<size_t>(kMaxPackedSize))
        KQ_THROW_STREAM(kStreamBadFormat);
    TransactionalMessageBase::Pack();
    // The position the base class left is kept, as writing the body moves it, and is restored
    // before MessageObject::Pack runs with both buffers in place.
    const int32_t position = Tell();
    TransactionalMessageBase::SeekToBody();
    WriteBuffer(password1_);
    WriteBuffer(password2_);
    SeekClamped(position);
    MessageObject::Pack();
}

bool ChangePasswordMessage::ApplyInverseToBuffer(uint8_t* buffer, size_t length) {
    PasswordTransform::Apply(PasswordTransform::kInverse, buffer, length);
    return true;
}

std::string ChangePasswordMessage::EncodeUserText(std::string_view text) {
    return std::string(text);
}

bool ChangePasswordMessage::ApplyToBuffer(uint8_t* buffer, size_t length) {
    PasswordTransform::Apply(PasswordTransform::kForward, buffer, length);
    return true;
}

std::string ChangePasswordMessage::ApplyToText(std::string_view text) {
    return PasswordTransform::Apply(PasswordTransform::kForward, text);
}

void ChangePasswordMessage::SetPasswordData1(const uint8_t* bytes, size_t length) {
    CopyInto(password1_, bytes, length);
}

void ChangePasswordMessage::SetPasswordData2(const uint8_t* bytes, size_t length) {
    CopyInto(password2_, bytes, length);
}

} // namespace TheTovrik
