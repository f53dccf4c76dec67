/*
 * Keeps a protocol message as a byte stream plus typed header fields and moves values between the
 * two: the receiving constructor parses the fields out of the bytes, and Pack writes them back.
 * Setters change the fields alone, so Pack must run after the last change for the bytes to match.
 * Two thread-local helpers save work per frame: a lease lets a message adopt the receive block,
 * and a shelf recycles the memory of message objects.
 */
#include "net/MessageObject.h"

#include "net/ObjectId.h"
#include "util/AddressSanitizer.h"
#include "util/KQException.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <new>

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

// Leases nest: each remembers the one it covers and the destructor puts that back, so they must
// end in reverse order on the thread that made them.
ReceivedFrameLease::ReceivedFrameLease(uint8_t* block, int32_t length)
    : block_(block), length_(length), outer_(currentLease) {
    currentLease = this;
}

ReceivedFrameLease::~ReceivedFrameLease() {
    currentLease = outer_;
}

bool ReceivedFrameLease::Take(const void* bytes, int32_t length) {
    ReceivedFrameLease* lease = currentLease;
    // The length is tested here as well as in Frame because the two calls are arguments of one
    // base initialiser and may run in either order. Marking a short frame as taken before Frame
    // throws would leave the block without an owner.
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
    header = ParseMessageHeader(bytes);
    return true;
}

// Empties the thread's shelf when the thread ends; blocks given later go to the heap.
struct MessageShelfSweeper {
    ~MessageShelfSweeper() { MessageBlockCache::Sweep(); }
};

// Rounds up to the class size: 300 bytes fall in class 4 and get 320, so the block can later serve
// any size from 257 to 320.
void* MessageBlockCache::TakeFromHeap(size_t size) {
    const size_t sizeClass = ClassOf(size);
    return ::operator new(sizeClass < kClasses ? SizeOf(sizeClass) : size);
}

// Reached for large blocks, full shelves and a thread's first small block. That first one
// constructs the sweeper, which registers the clean-up at thread exit, and opens the shelf; the
// second Give then finds room and does not come back here.
void MessageBlockCache::GiveSlowly(void* block, size_t size) {
    Shelf& shelf = shelf_;
    if (ClassOf(size) < kClasses && shelf.room == 0 && !shelf.swept) {
        thread_local MessageShelfSweeper sweeper;
        (void)sweeper;
        shelf.room = kPerClass;
        Give(block, size);
        return;
    }
    ::operator delete(block);
}

void MessageBlockCache::Sweep() {
    Shelf& shelf = shelf_;
    // Closed before the loop, so a message dropped later during thread exit goes to the heap
    // instead of onto a shelf that nobody empties again.
    shelf.room = 0;
    shelf.swept = true;
    for (size_t sizeClass = 0; sizeClass < kClasses; ++sizeClass) {
        while (shelf.counts[sizeClass] != 0) {
            void* block = shelf.blocks[sizeClass][--shelf.counts[sizeClass]];
            Unpoison(block, SizeOf(sizeClass));
            ::operator delete(block);
        }
    }
}

MessageObject::MessageObject() {
    MarkAsMessage();
    SetInternalSender();
}

MessageObject::MessageObject(const void* bytes, int32_t length)
    : NetworkStream(Frame(bytes, length), length, !ReceivedFrameLease::Take(bytes, length), true) {
    MarkAsMessage();
    sender_[0] = '\0';
    const MessageHeader header = ParseMessageHeader(static_cast<const uint8_t*>(bytes));
    // A throw here destroys the finished base, which frees a block it adopted. The lease still
    // reads as taken, so the lender must not free it too.
    if (header.size != static_cast<uint32_t>(length))
        KQ_THROW_STREAM(kStreamBadFormat);
    BufferStream::Seek(kHeaderSize);
    type_ = static_cast<int32_t>(header.type);
    version_ = static_cast<int32_t>(header.version);
    cmd_ = static_cast<int32_t>(header.cmd);
    flags_ = static_cast<int32_t>(header.flags);
}

MessageObject::MessageObject(const MessageObject& other)
    : NetworkStream(), type_(other.type_), version_(other.version_), connectionId_(other.connectionId_),
      protocolServer_(other.protocolServer_), kind_(other.kind_), cmd_(other.cmd_),
      failedType_(other.failedType_), flags_(other.flags_), contentsWithheld_(other.contentsWithheld_) {
    MarkAsMessage();
    std::memcpy(sender_, other.sender_, sizeof sender_);
    const int32_t size = other.GetSize();
    if (size > 0)
        Write(const_cast<MessageObject&>(other).GetBuffer(), size);
    // Comes last, because Write has left the cursor at the end of the copied bytes.
    Seek(other.Tell());
}

void MessageObject::SeekToBody() {
    Seek(GetHeaderSize());
}

// A stream still without its full header counts as an empty body, not a negative length.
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
    const int32_t size = GetSize();
    // The usual case overwrites the header in place and leaves the cursor alone.
    if (size >= kHeaderSize && size <= kMaxPackedSize) [[likely]] {
        EncodeHeader(GetBuffer(), static_cast<uint32_t>(size));
        return;
    }
    PackOther(size);
}

void MessageObject::PackOther(int32_t size) {
    if (size > kMaxPackedSize)
        KQ_THROW_STREAM(kStreamBadFormat);
    // A stream without its header yet grows one.
    const int32_t position = Tell();
    uint8_t header[kHeaderSize];
    EncodeHeader(header, static_cast<uint32_t>(size));
    Rewind();
    Write(header, kHeaderSize);
    Seek(position);
}

std::string MessageObject::Describe() {
    char head[64];
    std::snprintf(head, sizeof head, "MessageObject Type=%d CMD=%d", type_, cmd_);
    if (CarriesCredentials())
        return std::string(head) + " (contents withheld)";
    static constexpr int32_t kPerRow = 16;
    // Rounds up to whole rows: 35 bytes give 3 rows, so Dump is asked for 48.
    const int32_t rows = (GetSize() + kPerRow - 1) / kPerRow;
    return head + Dump(rows * kPerRow, kPerRow);
}

// Logon and password frames are withheld by their type too: a frame that arrives as a plain
// message, or a send-failure notice made of one, holds the same digest.
bool MessageObject::CarriesCredentials() const {
    const auto credentials = [](int32_t type) {
        return type == MessageType::kLogon || type == MessageType::kChangePassword;
    };
    return contentsWithheld_ || credentials(type_) ||
           (type_ == MessageType::kSendFailed && credentials(failedType_));
}

MessageObject& MessageObject::SetSender(const char* name) {
    if (!name)
        name = "";
    // The scan stops after 127 characters, so a longer name need not be terminated within reach.
    return SetSender(std::string_view(name, strnlen(name, kSenderSize - 1)));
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
    // Each byte is widened to unsigned before its shift; as a plain int, a first byte of 0x80 or
    // more would be shifted into the sign bit.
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
    // Clamps in 64 bits before narrowing, so a large sum of lengths cannot wrap: in a 40-byte
    // stream, 5000 becomes 40 and -3 becomes 0.
    Seek(static_cast<int32_t>(std::clamp<int64_t>(position, 0, GetSize())));
}

} // namespace TheTovrik
