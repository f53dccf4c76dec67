/*
 * Carries a logon record behind the transaction's part: the password bytes with a 32-bit length, a
 * GUID and three strings. Pack writes the record from the members and the receiving constructor
 * reads it in the same order, so the two must change together. The body starts behind the record,
 * at a place that moves with the lengths of the password and the strings. The static helpers run
 * PasswordTransform on the caller's data and touch no message.
 */
#include "net/LogonMessage.h"

#include "net/PasswordTransform.h"
#include "util/KQException.h"

#include <algorithm>

namespace TheTovrik {

namespace {

// u32 password length, the GUID and three string lengths.
constexpr int32_t kLogonRecordFixedLength = 4 + static_cast<int32_t>(platform::kGuidBytes) + 3 * 2;

} // namespace

LogonMessage::LogonMessage(int32_t command) : TransactionalMessageBase(MessageType::kLogon, command, 0, 0) {
    WithholdContents();
    // The fields are still empty, so this reserves 26 bytes, or none for kCommandWithoutRecord.
    SetSize(GetSize() + GetLogonRecordLength());
    Seek(GetSize());
}

LogonMessage::LogonMessage(const void* bytes, int32_t length) : TransactionalMessageBase(bytes, length) {
    WithholdContents();
    const uint32_t passwordLength = ReadU32();
    // Checked before the resize, so a false length cannot make it allocate more than the message
    // holds.
    if (passwordLength > static_cast<uint32_t>(GetSize() - Tell()))
        KQ_THROW_STREAM(kStreamBadFormat);
    password_.resize(passwordLength);
    if (passwordLength > 0)
        Read(password_.data(), static_cast<int32_t>(passwordLength));
    guid_.Read(*this);
    ReadNetString(textA_);
    ReadNetString(textB_);
    ReadNetString(textC_);
}

int32_t LogonMessage::GetLogonRecordLength() const {
    if (GetCmd() == kCommandWithoutRecord)
        return 0;
    // Follows the fields as they stand: a password of 8 bytes and texts of 3, 0 and 5 give 26 + 16
    // = 42. Set them before seeking to the body, or its start moves.
    return kLogonRecordFixedLength +
           static_cast<int32_t>(password_.size() + textA_.size() + textB_.size() + textC_.size());
}

void LogonMessage::SeekToBody() {
    TransactionalMessageBase::SeekToBody();
    SeekClamped(static_cast<int64_t>(GetTransactionBodyOffset()) + GetLogonRecordLength());
}

int32_t LogonMessage::GetBodyLength() {
    return std::max(0, TransactionalMessageBase::GetBodyLength() - GetLogonRecordLength());
}

std::unique_ptr<MessageObject> LogonMessage::Create(const void* bytes, int32_t length) const {
    return std::make_unique<LogonMessage>(bytes, length);
}

void LogonMessage::Pack() {
    // Thrown before anything is written; it also keeps the size within the signed length given to
    // Write.
    if (password_.size() > static_cast<size_t>(kMaxPackedSize))
        KQ_THROW_STREAM(kStreamBadFormat);
    TransactionalMessageBase::Pack();
    const int32_t position = Tell();
    TransactionalMessageBase::SeekToBody();
    WriteU32(static_cast<uint32_t>(password_.size()));
    if (!password_.empty())
        Write(password_.data(), static_cast<int32_t>(password_.size()));
    guid_.Write(*this);
    WriteNetString(textA_);
    WriteNetString(textB_);
    WriteNetString(textC_);
    SeekClamped(position);
    MessageObject::Pack();
}

bool LogonMessage::ApplyInverseToBuffer(uint8_t* buffer, size_t length) {
    PasswordTransform::Apply(PasswordTransform::kInverse, buffer, length);
    return true;
}

std::string LogonMessage::EncodeUserText(std::string_view text) {
    // Encoding uses the inverse direction; ApplyToText runs the forward one.
    return PasswordTransform::Apply(PasswordTransform::kInverse, text);
}

bool LogonMessage::ApplyToBuffer(uint8_t* buffer, size_t length) {
    PasswordTransform::Apply(PasswordTransform::kForward, buffer, length);
    return true;
}

std::string LogonMessage::ApplyToText(std::string_view text) {
    return PasswordTransform::Apply(PasswordTransform::kForward, text);
}

void LogonMessage::SetPasswordData(const uint8_t* bytes, size_t length) {
    if (!bytes || length == 0) {
        password_.clear();
        return;
    }
    password_.assign(bytes, bytes + length);
}

} // namespace TheTovrik
