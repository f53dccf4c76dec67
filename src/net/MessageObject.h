#pragma once

#include "net/ConnectionId.h"
#include "net/MessageTypes.h"
#include "util/AddressSanitizer.h"
#include "util/NetworkStream.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace TheTovrik {

class ObjectId;

// The five values of the 10-byte wire header, each widened to 32 bits.
struct MessageHeader {
    uint32_t size = 0;
    uint32_t type = 0;
    uint32_t version = 0;
    uint32_t cmd = 0;
    uint32_t flags = 0;
};

// Reads the header of any message stream without moving its cursor; false when the stream is
// shorter than a header.
bool ReadMessageHeader(KQStream& stream, MessageHeader& header);
// The header at the start of at least 10 bytes of a frame.
inline MessageHeader ParseMessageHeader(const uint8_t* bytes) {
    MessageHeader header;
    header.size = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                  static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    header.version = bytes[4];
    header.flags = bytes[5];
    header.type = static_cast<uint32_t>(bytes[6]) << 8 | bytes[7];
    header.cmd = static_cast<uint32_t>(bytes[8]) << 8 | bytes[9];
    return header;
}

// A received frame in a heap block of its own, lent while a message is made from it: the one
// message this thread constructs from exactly these bytes meanwhile takes the block as its
// storage instead of copying it (and frees it later). Large frames are then copied only once,
// from the socket's buffer into the block.
class ReceivedFrameLease {
public:
    ReceivedFrameLease(uint8_t* block, int32_t length);
    ~ReceivedFrameLease();
    ReceivedFrameLease(const ReceivedFrameLease&) = delete;
    ReceivedFrameLease& operator=(const ReceivedFrameLease&) = delete;

    // A message owns the block now; otherwise it is still the lender's.
    bool Taken() const { return taken_; }
    // For the constructor of a received message: true when it may keep bytes without copying.
    static bool Take(const void* bytes, int32_t length);

private:
    uint8_t* const block_;
    const int32_t length_;
    bool taken_ = false;
    ReceivedFrameLease* const outer_;
};

// Free message blocks of one thread, by size in steps of 64 bytes: messages are made and dropped
// at the rate frames arrive, so each thread keeps a few blocks of the sizes it freed last for the
// next ones instead of going to the heap every time. A block is kept at most once, and only while
// no message lives in it. Each kept block is named in the thread's shelf (no links through the
// blocks themselves), so the leak checker sees them all; under AddressSanitizer they are poisoned
// meanwhile, so a use of a dropped message is still caught. Taking and giving are inline, so that
// the size class of a message's own size is known where it is made and dropped.
class MessageBlockCache {
public:
    static constexpr size_t kStep = 64;
    static constexpr size_t kClasses = 32; // messages up to 2 KB; larger ones go to the heap
    static constexpr uint32_t kPerClass = 16;

    static constexpr size_t ClassOf(size_t size) { return (size + kStep - 1) / kStep - 1; }
    static constexpr size_t SizeOf(size_t sizeClass) { return (sizeClass + 1) * kStep; }

    static void* Take(size_t size) {
        const size_t sizeClass = ClassOf(size);
        if (sizeClass < kClasses) {
            Shelf& shelf = shelf_;
            if (const uint32_t count = shelf.counts[sizeClass]) {
                shelf.counts[sizeClass] = count - 1;
                void* block = shelf.blocks[sizeClass][count - 1];
                Unpoison(block, SizeOf(sizeClass));
                return block;
            }
        }
        return TakeFromHeap(size);
    }
    static void Give(void* block, size_t size) {
        const size_t sizeClass = ClassOf(size);
        if (sizeClass < kClasses) {
            Shelf& shelf = shelf_;
            const uint32_t count = shelf.counts[sizeClass];
            if (count < shelf.room) {
                Poison(block, SizeOf(sizeClass));
                shelf.blocks[sizeClass][count] = block;
                shelf.counts[sizeClass] = count + 1;
                return;
            }
        }
        GiveSlowly(block, size);
    }

private:
    friend struct MessageShelfSweeper;

    // Trivial, so that reaching it costs no guard: room is 0 until the thread's first block is
    // given (which arranges for the shelf to be emptied when the thread ends) and again after.
    struct Shelf {
        void* blocks[kClasses][kPerClass];
        uint32_t counts[kClasses];
        uint32_t room;
        bool swept;
    };

    // Whole steps, so that the block can serve any message of its class later.
    static void* TakeFromHeap(size_t size);
    static void GiveSlowly(void* block, size_t size);
    static void Sweep();

    static void Poison([[maybe_unused]] void* block, [[maybe_unused]] size_t size) {
#if TOVRIK_ASAN
        ASAN_POISON_MEMORY_REGION(block, size);
#endif
    }
    static void Unpoison([[maybe_unused]] void* block, [[maybe_unused]] size_t size) {
#if TOVRIK_ASAN
        ASAN_UNPOISON_MEMORY_REGION(block, size);
#endif
    }

    static inline thread_local constinit Shelf shelf_{};
};

// One protocol message: the 10-byte big-endian header (size, version, flags, type, command)
// followed by the body, plus what never goes on the wire: where it came from or goes to, its
// kind and its sender's name. Also serves as the prototype that makes typed messages from frames.
class MessageObject : public NetworkStream {
public:
    static constexpr int32_t kHeaderSize = 10;
    // The largest message a sender packs.
    static constexpr int32_t kMaxPackedSize = 0xFFFFFF;
    static constexpr size_t kSenderSize = 128;
    static constexpr const char* kInternalSender = "INTERNAL";

    // Empty stream without header.
    MessageObject();
    // With writeHeader the header is written at once (its size field 10 until Pack) and the
    // cursor stands behind it. Inline, as every message sent is made here.
    MessageObject(int32_t type, int32_t cmd, int32_t version, bool writeHeader)
        : type_(type), version_(version), cmd_(cmd) {
        MarkAsMessage();
        SetInternalSender();
        if (writeHeader)
            EncodeHeader(WriteInPlace(kHeaderSize), kHeaderSize);
    }
    // A received frame: copies the bytes and takes the header's values. Throws StreamException 7
    // when the frame is shorter than a header or its size field is not length.
    MessageObject(const void* bytes, int32_t length);
    // Copies the bytes and every field; the cursor stands at the same offset.
    MessageObject(const MessageObject& other);
    MessageObject& operator=(const MessageObject&) = delete;
    ~MessageObject() override = default;

    // From the thread's block cache.
    static void* operator new(size_t size) { return MessageBlockCache::Take(size); }
    static void operator delete(void* block, size_t size) {
        if (block)
            MessageBlockCache::Give(block, size);
    }

    virtual void SeekToBody();
    virtual int32_t GetBodyLength();
    virtual const ObjectId& GetTransactionId();
    // A new object of this class made from a received frame; the caller owns it.
    virtual std::unique_ptr<MessageObject> Create(const void* bytes, int32_t length) const;
    // Writes the header over the first 10 bytes. Throws StreamException 7, changing nothing,
    // when the message is over kMaxPackedSize bytes.
    virtual void Pack();
    // "MessageObject Type=%d CMD=%d" and a dump of the bytes; the header text alone for a message
    // that carries credentials, whatever its class.
    virtual std::string Describe();
    bool CarriesCredentials() const;
    virtual int32_t GetHeaderSize() const { return kHeaderSize; }

    int32_t GetType() const { return type_; }
    MessageObject& SetType(int32_t type) {
        type_ = type;
        return *this;
    }
    int32_t GetCmd() const { return cmd_; }
    MessageObject& SetCmd(int32_t cmd) {
        cmd_ = cmd;
        return *this;
    }
    int32_t GetVersion() const { return version_; }
    MessageObject& SetVersion(int32_t version) {
        version_ = version;
        return *this;
    }
    int32_t GetFlags() const { return flags_; }
    MessageObject& SetFlags(int32_t flags) {
        flags_ = flags;
        return *this;
    }
    ConnectionId GetConnectionId() const { return connectionId_; }
    MessageObject& SetConnectionId(uint32_t lowWord, uint32_t highWord) {
        connectionId_ = ConnectionId(lowWord, highWord);
        return *this;
    }
    MessageObject& SetConnectionId(ConnectionId id) {
        connectionId_ = id;
        return *this;
    }
    uint32_t GetProtocolServer() const { return protocolServer_; }
    MessageObject& SetProtocolServer(uint32_t value) {
        protocolServer_ = value;
        return *this;
    }
    MessageKind GetKind() const { return kind_; }
    MessageObject& SetKind(MessageKind kind) {
        kind_ = kind;
        return *this;
    }
    int32_t GetFailedType() const { return failedType_; }
    MessageObject& SetFailedType(int32_t type) {
        failedType_ = type;
        return *this;
    }
    const char* GetSender() const { return sender_; }
    // Keeps at most 127 characters; null gives an empty sender.
    MessageObject& SetSender(const char* name);
    // Inline: every received message takes its stack's name.
    MessageObject& SetSender(std::string_view name) {
        const size_t n = std::min(name.size(), kSenderSize - 1);
        if (n <= static_cast<size_t>(kInlineCopy))
            CopyShort(sender_, name.data(), static_cast<int32_t>(n));
        else
            CopyLong(sender_, name.data(), n);
        sender_[n] = '\0';
        return *this;
    }

    // Body helpers; multi-byte values in network order.
    void WriteU32(uint32_t value);
    void WriteU16(uint16_t value);
    void WriteU8(uint8_t value);
    uint32_t ReadU32();
    uint16_t ReadU16();
    uint8_t ReadU8();
    bool AtEnd() const { return Tell() >= GetSize(); }

protected:
    // Marks a message whose bytes must never reach a log. Copies keep the mark, so a plain copy
    // made for sending or a send-failure notice made of it stays withheld too.
    void WithholdContents() { contentsWithheld_ = true; }
    // Moves to `position`, or to the end when the stream is shorter, so that finding the body
    // of a short or half-built message never throws.
    void SeekClamped(int64_t position);

private:
    void SetInternalSender() {
        static constexpr char kText[] = "INTERNAL";
        static_assert(std::string_view(kText) == kInternalSender);
        std::memcpy(sender_, kText, sizeof kText);
    }
    // Pack of a stream too short to hold its header or too long to send.
    [[gnu::cold, gnu::noinline]] void PackOther(int32_t size);
    // The 10 header bytes for a message of `size` bytes: two stores rather than ten, so that the
    // copy of the message that soon follows reads them straight from the store buffer; on a
    // little-endian host the big-endian fields are byte swaps.
    void EncodeHeader(uint8_t* to, uint32_t size) const {
        if constexpr (std::endian::native == std::endian::little) {
            const uint64_t head = uint64_t{__builtin_bswap32(size)} |
                                  uint64_t{static_cast<uint8_t>(version_)} << 32 |
                                  uint64_t{static_cast<uint8_t>(flags_)} << 40 |
                                  uint64_t{__builtin_bswap16(static_cast<uint16_t>(type_))} << 48;
            const uint16_t tail = __builtin_bswap16(static_cast<uint16_t>(cmd_));
            std::memcpy(to, &head, sizeof head);
            std::memcpy(to + sizeof head, &tail, sizeof tail);
        } else {
            const uint8_t bytes[kHeaderSize] = {
                static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 8),
                static_cast<uint8_t>(size),       static_cast<uint8_t>(version_),   static_cast<uint8_t>(flags_),
                static_cast<uint8_t>(type_ >> 8), static_cast<uint8_t>(type_),      static_cast<uint8_t>(cmd_ >> 8),
                static_cast<uint8_t>(cmd_)};
            std::memcpy(to, bytes, sizeof bytes);
        }
    }

    int32_t type_ = 0;
    int32_t version_ = 0;
    ConnectionId connectionId_;
    uint32_t protocolServer_ = 0;
    MessageKind kind_ = MessageKind::Local;
    int32_t cmd_ = 0;
    int32_t failedType_ = 0;
    char sender_[kSenderSize]; // every constructor terminates it
    int32_t flags_ = 0;
    bool contentsWithheld_ = false;
};

// The message a stream is, or null: what a dynamic cast would give, without its cost.
inline MessageObject* AsMessage(NetworkStream* stream) {
    return stream && stream->IsMessage() ? static_cast<MessageObject*>(stream) : nullptr;
}

} // namespace TheTovrik
