#include "net/MessageObject.h"

#include "net/ObjectId.h"
#include "util/KQException.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace TheTovrik {

namespace {

// The copying constructors take the caller's bytes as read-only.
void* Frame(const void* bytes, int32_t length) {
    if (!bytes || length < MessageObject::kHeaderSize)
        KQ_THROW_STREAM(kStreamBadFormat);
    return const_cast<void*>(bytes);
}

thread_local ReceivedFrameLease* currentLease = nullptr;

} // namespace

ReceivedFrameLease::ReceivedFrameLease(uint8_t* block, int32_t length)
    : block_(block), length_(length), outer_(currentLease) {
    currentLease = this;
}

ReceivedFrameLease::~ReceivedFrameLease() {
    currentLease = outer_;
}

bool ReceivedFrameLease::Take(const void* bytes, int32_t length) {
    ReceivedFrameLease* lease = currentLease;
    if (!lease || lease->taken_ || bytes != lease->block_ || length != lease->length_ ||
        length < MessageObject::kHeaderSize)
        return false;
    lease->taken_ = true;
    return true;
}

bool ReadMessageHeader(KQStream& stream, MessageHeader& header) {
    if (stream.GetSize() < MessageObject::kHeaderSize)
        return false;
    const int32_t position = stream.Tell();
    stream.Rewind();
    uint8_t bytes[MessageObject::kHeaderSize];
    stream.Read(bytes, sizeof bytes);
    stream.Seek(position);
    header.size = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                  static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    header.version = bytes[4];
    header.flags = bytes[5];
    header.type = static_cast<uint32_t>(bytes[6]) << 8 | bytes[7];
    header.cmd = static_cast<uint32_t>(bytes[8]) << 8 | bytes[9];
    return true;
}

MessageObject::MessageObject() {
    SetSender(kInternalSender);
}

MessageObject::MessageObject(int32_t type, int32_t cmd, int32_t version, bool writeHeader)
    : type_(type), version_(version), cmd_(cmd) {
    SetSender(kInternalSender);
    if (writeHeader) {
        SetSize(kHeaderSize);
        MessageObject::Pack();
    }
    Seek(GetSize());
}

MessageObject::MessageObject(const void* bytes, int32_t length)
    : NetworkStream(Frame(bytes, length), length, !ReceivedFrameLease::Take(bytes, length), true) {
    MessageHeader header;
    ReadMessageHeader(*this, header);
    if (header.size != static_cast<uint32_t>(length))
        KQ_THROW_STREAM(kStreamBadFormat);
    MessageObject::SeekToBody();
    type_ = static_cast<int32_t>(header.type);
    version_ = static_cast<int32_t>(header.version);
    cmd_ = static_cast<int32_t>(header.cmd);
    flags_ = static_cast<int32_t>(header.flags);
}

MessageObject::MessageObject(const MessageObject& other)
    : NetworkStream(), type_(other.type_), version_(other.version_), connectionId_(other.connectionId_),
      protocolServer_(other.protocolServer_), kind_(other.kind_), cmd_(other.cmd_),
      failedType_(other.failedType_), flags_(other.flags_), contentsWithheld_(other.contentsWithheld_) {
    std::memcpy(sender_, other.sender_, sizeof sender_);
    const int32_t size = other.GetSize();
    if (size > 0)
        Write(const_cast<MessageObject&>(other).GetBuffer(), size);
    Seek(other.Tell());
}

void MessageObject::SeekToBody() {
    Seek(GetHeaderSize());
}

int32_t MessageObject::GetBodyLength() {
    return std::max(0, GetSize() - GetHeaderSize());
}

const ObjectId& MessageObject::GetTransactionId() {
    return ObjectId::Empty();
}

std::unique_ptr<MessageObject> MessageObject::Create(const void* bytes, int32_t length) const {
    return std::make_unique<MessageObject>(bytes, length);
}

void MessageObject::Pack() {
    const int32_t position = Tell();
    const int32_t size = GetSize();
    if (size > kMaxPackedSize)
        KQ_THROW_STREAM(kStreamBadFormat);
    Rewind();
    WriteU32(static_cast<uint32_t>(size));
    WriteU8(static_cast<uint8_t>(version_));
    WriteU8(static_cast<uint8_t>(flags_));
    WriteU16(static_cast<uint16_t>(type_));
    WriteU16(static_cast<uint16_t>(cmd_));
    Seek(position);
}

std::string MessageObject::Describe() {
    char head[64];
    std::snprintf(head, sizeof head, "MessageObject Type=%d CMD=%d", type_, cmd_);
    if (CarriesCredentials())
        return std::string(head) + " (contents withheld)";
    static constexpr int32_t kPerRow = 16;
    const int32_t rows = (GetSize() + kPerRow - 1) / kPerRow;
    return head + Dump(rows * kPerRow, kPerRow);
}

// Logon and password frames are withheld by their type too: a frame that arrives as a plain
// message, or a send-failure notice made of one, holds the same digest.
bool MessageObject::CarriesCredentials() const {
    const auto credentials = [](int32_t type) {
        return type == MessageType::kLogon || type == MessageType::kChangePassword;
    };
    return contentsWithheld_ || credentials(type_) || (type_ == MessageType::kSendFailed && credentials(failedType_));
}

MessageObject& MessageObject::SetType(int32_t type) {
    type_ = type;
    return *this;
}

MessageObject& MessageObject::SetCmd(int32_t cmd) {
    cmd_ = cmd;
    return *this;
}

MessageObject& MessageObject::SetVersion(int32_t version) {
    version_ = version;
    return *this;
}

MessageObject& MessageObject::SetFlags(int32_t flags) {
    flags_ = flags;
    return *this;
}

MessageObject& MessageObject::SetConnectionId(uint32_t lowWord, uint32_t highWord) {
    connectionId_ = ConnectionId(lowWord, highWord);
    return *this;
}

MessageObject& MessageObject::SetConnectionId(ConnectionId id) {
    connectionId_ = id;
    return *this;
}

MessageObject& MessageObject::SetProtocolServer(uint32_t value) {
    protocolServer_ = value;
    return *this;
}

MessageObject& MessageObject::SetKind(MessageKind kind) {
    kind_ = kind;
    return *this;
}

MessageObject& MessageObject::SetFailedType(int32_t type) {
    failedType_ = type;
    return *this;
}

MessageObject& MessageObject::SetSender(const char* name) {
    if (!name)
        name = "";
    const size_t n = strnlen(name, kSenderSize - 1);
    std::memcpy(sender_, name, n);
    sender_[n] = '\0';
    return *this;
}

void MessageObject::WriteU32(uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    Write(bytes, sizeof bytes);
}

void MessageObject::WriteU16(uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    Write(bytes, sizeof bytes);
}

void MessageObject::WriteU8(uint8_t value) {
    WriteByte(value);
}

uint32_t MessageObject::ReadU32() {
    uint8_t bytes[4];
    Read(bytes, sizeof bytes);
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

uint16_t MessageObject::ReadU16() {
    uint8_t bytes[2];
    Read(bytes, sizeof bytes);
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

uint8_t MessageObject::ReadU8() {
    return ReadByte();
}

void MessageObject::SeekClamped(int64_t position) {
    Seek(static_cast<int32_t>(std::clamp<int64_t>(position, 0, GetSize())));
}

} // namespace TheTovrik
