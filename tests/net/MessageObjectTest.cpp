/*
 * Checks the message base class from its wire format to its storage. The first tests build
 * messages, pack them and compare the ten-byte big-endian header, then go the other way and
 * construct from received frames, good and bad. The middle ones cover what surrounds the bytes:
 * cursor, sender, copies and telling a message from a plain stream. The last ones look at
 * addresses, because a destroyed message's block is used again and must never serve two live
 * messages at once.
 */
#include "net/MessageObject.h"

#include "WireBytes.h"
#include "net/GuidString.h"
#include "net/ImageUpdateMessage.h"
#include "net/ObjectId.h"
#include "util/AddressSanitizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace TheTovrik {
namespace {

using testing::Bytes;
using testing::Hex;

// Checks the id as well as the exception type, since StreamException alone does not say which
// error was raised.
void ExpectBadFormat(const std::vector<uint8_t>& frame) {
    try {
        MessageObject message(frame.data(), static_cast<int32_t>(frame.size()));
        ADD_FAILURE() << "no exception for " << testing::ToHex(frame);
    } catch (const StreamException& e) {
        EXPECT_EQ(e.GetExceptionId(), kStreamBadFormat);
    }
}

TEST(MessageObjectTest, EmptyHandshakePacksToTenBytes) {
    MessageObject message(109, 0, 0, true);
    EXPECT_EQ(message.Tell(), 10);
    message.Pack();
    // The size field counts the header too: four bytes of size, one each of version and flags, two
    // each of type and cmd make 10, or 0A. Type 109 is 6D.
    EXPECT_EQ(Bytes(message), Hex("00 00 00 0A 00 00 00 6D 00 00"));
    EXPECT_EQ(message.Tell(), 10);
}

// A raw message reads back its own type before anyone packs it.
TEST(MessageObjectTest, TheHeaderIsWrittenAtConstructionWhenAsked) {
    MessageObject message(0x0102, 0x0304, 5, true);
    EXPECT_EQ(Bytes(message), Hex("00 00 00 0A 05 00 01 02 03 04"));
    MessageHeader header;
    ASSERT_TRUE(ReadMessageHeader(message, header));
    EXPECT_EQ(header.type, 0x0102u);
    EXPECT_EQ(header.cmd, 0x0304u);
    // Built from the bytes before any Pack, which works only because the constructor already wrote
    // a size of 10 that matches the buffer.
    MessageObject readBack(message.GetBuffer(), message.GetSize());
    EXPECT_EQ(readBack.GetType(), 0x0102);
    EXPECT_EQ(message.Tell(), 10);
    // Without the flag nothing is written, so the stream starts empty and not at ten bytes.
    MessageObject bare(0x0102, 0x0304, 5, false);
    EXPECT_EQ(bare.GetSize(), 0);
}

TEST(MessageObjectTest, HeaderIsBigEndianInFieldOrder) {
    MessageObject message(0x0102, 0x0304, 5, true);
    // The constructor wrote a flags byte of 0, so the 0F expected below shows that Pack writes the
    // header again from the fields.
    message.SetFlags(0x0F);
    message.WriteU32(0xA1A2A3A4);
    message.WriteU16(0xB1B2);
    message.WriteU8(0xC1);
    message.Pack();
    // The body is 4 + 2 + 1 bytes, so the size is 17, or 0x11.
    EXPECT_EQ(Bytes(message), Hex("00 00 00 11 05 0F 01 02 03 04 A1 A2 A3 A4 B1 B2 C1"));
}

TEST(MessageObjectTest, WireCarriesTheLowBitsOnly) {
    MessageObject message(70000, 0x12345, 0x1FF, true);
    message.Pack();
    // Each field is cut to its width: type 70000 - 65536 = 4464 = 0x1170, cmd 0x12345 gives 2345
    // and version 0x1FF gives FF.
    EXPECT_EQ(Bytes(message), Hex("00 00 00 0A FF 00 11 70 23 45"));
    EXPECT_EQ(70000 & 0xFFFF, 4464);
}

TEST(MessageObjectTest, LargestMessagePacksAndOneMoreByteThrows) {
    MessageObject message(1, 2, 3, true);
    message.SetSize(MessageObject::kMaxPackedSize);
    message.Pack();
    // The limit is 0xFFFFFF, so the top byte of the size field stays zero even in the largest
    // message.
    EXPECT_EQ(std::vector<uint8_t>(message.GetBuffer(), message.GetBuffer() + 10),
              Hex("00 FF FF FF 03 00 00 01 00 02"));

    MessageObject tooLarge(1, 2, 3, true);
    tooLarge.SetSize(MessageObject::kMaxPackedSize + 1);
    // An unusual position, so that a Pack which moves the cursor before it throws would be
    // noticed.
    tooLarge.Seek(12345);
    try {
        tooLarge.Pack();
        ADD_FAILURE() << "no exception";
    } catch (const StreamException& e) {
        EXPECT_EQ(e.GetExceptionId(), kStreamBadFormat);
    }
    // A refused Pack changes nothing: size, cursor and header are as they were before the call.
    EXPECT_EQ(tooLarge.GetSize(), MessageObject::kMaxPackedSize + 1);
    EXPECT_EQ(tooLarge.Tell(), 12345);
    // The header stays as the constructor wrote it.
    EXPECT_EQ(std::vector<uint8_t>(tooLarge.GetBuffer(), tooLarge.GetBuffer() + 10),
              Hex("00 00 00 0A 03 00 00 01 00 02"));
}

TEST(MessageObjectTest, ReceivedFrameTakesTheHeader) {
    // The size 0D is 13, ten bytes of header and three of body. 03 E9 is 1001.
    auto frame = Hex("00 00 00 0D 02 07 03 E9 00 01 AA BB CC");
    MessageObject message(frame.data(), static_cast<int32_t>(frame.size()));
    EXPECT_EQ(message.GetType(), 1001);
    EXPECT_EQ(message.GetCmd(), 1);
    EXPECT_EQ(message.GetVersion(), 2);
    EXPECT_EQ(message.GetFlags(), 7);
    // The cursor already stands behind the header, so a handler can read the body straight away.
    EXPECT_EQ(message.Tell(), 10);
    EXPECT_EQ(message.GetBodyLength(), 3);
    // A received message starts with an empty sender, unlike a default-built one, which says
    // INTERNAL.
    EXPECT_STREQ(message.GetSender(), "");
    EXPECT_EQ(message.GetKind(), MessageKind::Local);
    EXPECT_EQ(message.ReadU8(), 0xAA);
    EXPECT_EQ(message.ReadU16(), 0xBBCC);
    EXPECT_TRUE(message.AtEnd());
}

TEST(MessageObjectTest, ShortOrMismatchedFramesThrowBadFormat) {
    // The size field agrees with the nine bytes given, so this one fails only for being shorter
    // than a header.
    ExpectBadFormat(Hex("00 00 00 09 00 00 00 6D 00"));
    ExpectBadFormat({});
    ExpectBadFormat(Hex("00 00 00 14 00 00 00 6D 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    // This size would be -1 as a signed number, so it must not slip past a comparison with the
    // frame's length.
    ExpectBadFormat(Hex("FF FF FF FF 00 00 00 6D 00 00"));
    try {
        MessageObject message(nullptr, 10);
        ADD_FAILURE();
    } catch (const StreamException& e) {
        EXPECT_EQ(e.GetExceptionId(), kStreamBadFormat);
    }
}

TEST(MessageObjectTest, ReadMessageHeaderLeavesTheCursor) {
    MessageObject message(300, 7, 1, true);
    message.WriteU32(1);
    message.Pack();
    // Inside the body, so that a header read which leaves the cursor at 0 or 10 would show.
    message.Seek(12);
    MessageHeader header;
    ASSERT_TRUE(ReadMessageHeader(message, header));
    EXPECT_EQ(header.size, 14u);
    EXPECT_EQ(header.type, 300u);
    EXPECT_EQ(header.cmd, 7u);
    EXPECT_EQ(header.version, 1u);
    EXPECT_EQ(header.flags, 0u);
    EXPECT_EQ(message.Tell(), 12);

    MessageObject empty;
    // An empty stream has no header to read. This is reported by the return value and not by an
    // exception.
    EXPECT_FALSE(ReadMessageHeader(empty, header));
}

TEST(MessageObjectTest, DescribeShowsHeaderAndDump) {
    MessageObject message(109, 0, 0, true);
    message.Pack();
    // A dump row is padded to 16 bytes in both columns. Bytes that cannot be printed appear as
    // dots, 0A among them, so it does not break the line; 6D appears as m.
    EXPECT_EQ(message.Describe(), "MessageObject Type=109 CMD=0\r\n"
                                  "00 00 00 0A 00 00 00 6D 00 00                   \t.......m..      ");
}

TEST(MessageObjectTest, SenderIsCutTo127Characters) {
    MessageObject message;
    EXPECT_STREQ(message.GetSender(), "INTERNAL");
    const std::string longName(200, 'x');
    message.SetSender(longName.c_str());
    EXPECT_EQ(std::string(message.GetSender()), longName.substr(0, 127));
    // Null is accepted and clears the sender.
    message.SetSender(nullptr);
    EXPECT_STREQ(message.GetSender(), "");
}

TEST(MessageObjectTest, BodyLengthIsNeverNegative) {
    MessageObject headerOnly(1, 0, 0, true);
    EXPECT_EQ(headerOnly.GetBodyLength(), 0);
    MessageObject empty;
    // Taking ten header bytes from an empty stream would give -10, so the result is held at 0.
    EXPECT_EQ(empty.GetBodyLength(), 0);
    EXPECT_EQ(empty.GetTransactionId(), ObjectId::Empty());
}

TEST(MessageObjectTest, CopyTakesBytesFieldsAndCursor) {
    MessageObject message(1002, 4, 0, true);
    message.WriteU32(0xDEADBEEF);
    message.Pack();
    message.Seek(12);
    // These fields are not in the packed bytes, so the copy must take them over separately. The
    // setters return the message, which allows the chain.
    message.SetConnectionId(5, 6).SetProtocolServer(77).SetKind(MessageKind::Inbound).SetFailedType(3);
    message.SetSender("stack");
    MessageObject copy(message);
    EXPECT_EQ(Bytes(copy), Bytes(message));
    EXPECT_EQ(copy.Tell(), 12);
    EXPECT_EQ(copy.GetType(), 1002);
    EXPECT_EQ(copy.GetCmd(), 4);
    EXPECT_EQ(copy.GetConnectionId(), ConnectionId(5, 6));
    EXPECT_EQ(copy.GetConnectionId().HighWord(), 6u);
    EXPECT_EQ(copy.GetProtocolServer(), 77u);
    EXPECT_EQ(copy.GetKind(), MessageKind::Inbound);
    EXPECT_EQ(copy.GetFailedType(), 3);
    EXPECT_STREQ(copy.GetSender(), "stack");
    // The copy's cursor is at 12, so this overwrites its BE, the third byte of DE AD BE EF. The
    // original still has it, so the buffers are separate.
    copy.WriteU8(0);
    EXPECT_EQ(message.GetBuffer()[12], 0xBE);
}

TEST(MessageObjectTest, CreateMakesThePrototypesClass) {
    MessageObject prototype(108, 0, 0, true);
    // 6C is type 108, the prototype's own, and 0E is the size of 14. The new message takes its
    // content from the frame, not from the prototype.
    auto frame = Hex("00 00 00 0E 00 00 00 6C 00 00 65 43 21 0F");
    auto made = prototype.Create(frame.data(), static_cast<int32_t>(frame.size()));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetType(), 108);
    EXPECT_EQ(made->ReadU32(), 0x6543210Fu);
}

TEST(MessageObjectTest, AsMessageTellsMessagesFromOtherStreams) {
    NetworkStream plain;
    MessageObject message(2000, 0, 0, true);
    ImageUpdateMessage update(1, GuidString(3));
    EXPECT_EQ(AsMessage(&plain), nullptr);
    EXPECT_EQ(AsMessage(nullptr), nullptr);
    // The casts hide the real class, so AsMessage has to find it from the object and not from the
    // pointer's type.
    EXPECT_EQ(AsMessage(static_cast<NetworkStream*>(&message)), &message);
    EXPECT_EQ(AsMessage(static_cast<NetworkStream*>(&update)), static_cast<MessageObject*>(&update));
    // Copies are built by another constructor, so they are checked for being recognised too.
    MessageObject copy(message);
    EXPECT_EQ(AsMessage(static_cast<NetworkStream*>(&copy)), &copy);
}

// The blocks of live messages, each [start, start + size).
using Spans = std::vector<std::pair<uintptr_t, uintptr_t>>;

// T must be the object's exact class. An ImageUpdateMessage noted through a MessageObject pointer
// could be recorded too short, and an overlap at its end missed.
template <class T> void Note(Spans& spans, const T* message) {
    const auto start = reinterpret_cast<uintptr_t>(message);
    spans.emplace_back(start, start + sizeof(T));
}

// Takes a copy because it sorts. Once ordered by start, comparing neighbours is enough: [0, 64)
// and [64, 128) may touch, but [0, 64) and [32, 96) fail because 64 is greater than 32.
void ExpectDisjoint(Spans spans) {
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        EXPECT_LE(spans[i - 1].second, spans[i].first) << "two live messages share storage";
}

TEST(MessageObjectTest, LiveMessagesNeverShareStorage) {
    // The classes are kept in separate vectors so that each is noted with its own size, then
    // compared together.
    std::vector<std::unique_ptr<MessageObject>> plain;
    std::vector<std::unique_ptr<ImageUpdateMessage>> updates;
    // Each round adds 40 of a class and drops half: 20 remain, then 30, then 35, so old and reused
    // blocks are live side by side.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 40; ++i) {
            plain.push_back(std::make_unique<MessageObject>(2000, i, 0, true));
            updates.push_back(std::make_unique<ImageUpdateMessage>(0, GuidString(i)));
        }
        // Drop every other one: the next round takes their blocks again.
        for (size_t i = 0; i < plain.size(); i += 2) {
            plain[i].reset();
            updates[i].reset();
        }
        // The emptied pointers must go before the spans are noted, or each null would count as a
        // block at address zero.
        std::erase(plain, nullptr);
        std::erase(updates, nullptr);
        Spans spans;
        for (const auto& message : plain)
            Note(spans, message.get());
        for (const auto& message : updates)
            Note(spans, message.get());
        ExpectDisjoint(spans);
    }
    // Every message still holds what it was made with.
    for (const auto& message : plain)
        EXPECT_EQ(message->GetType(), 2000);
}

TEST(MessageObjectTest, ADroppedMessagesBlockServesTheNextOneOfItsSize) {
    auto first = std::make_unique<MessageObject>(2000, 1, 0, true);
    // Only the address is kept, for comparison; nothing is read through it once the message is
    // gone.
    const void* block = first.get();
    first.reset();
#if TOVRIK_ASAN
    // Kept for reuse, but still out of bounds for anyone holding the old pointer.
    EXPECT_TRUE(__asan_address_is_poisoned(block));
#endif
    auto second = std::make_unique<MessageObject>(2001, 2, 0, true);
    // The same thread asks for the same size next, so it gets the block just given back.
    EXPECT_EQ(static_cast<const void*>(second.get()), block);
    EXPECT_EQ(second->GetType(), 2001);
    // The constructor sets the fields anew, so nothing of the former message shows through.
    EXPECT_STREQ(second->GetSender(), "INTERNAL");
}

TEST(MessageObjectTest, MessagesDroppedOnAnotherThreadAreNotSharedEither) {
    std::vector<std::unique_ptr<MessageObject>> made;
    for (int i = 0; i < 50; ++i)
        made.push_back(std::make_unique<MessageObject>(2000, i, 0, true));
    Spans otherThread;
    // The main thread does not touch the vector while the consumer runs, so no lock is needed.
    std::thread consumer([&] {
        // Drops what it was handed and makes its own from the blocks it now holds.
        made.resize(25);
        std::vector<std::unique_ptr<MessageObject>> own;
        // 50 messages against 25 dropped ones, so the freed blocks cannot be enough and others
        // must come in as well.
        for (int i = 0; i < 50; ++i)
            own.push_back(std::make_unique<MessageObject>(2002, i, 0, true));
        for (const auto& message : own)
            Note(otherThread, message.get());
        // Holds 75 spans, the consumer's 50 and the 25 survivors, so a block handed out twice
        // across the threads would overlap.
        Spans all = otherThread;
        for (const auto& message : made)
            Note(all, message.get());
        ExpectDisjoint(all);
    });
    // Must come before the survivors are read again, since it ends the consumer's use of the
    // vector.
    consumer.join();
    // The resize dropped the tail, so numbers 0 to 24 remain in order. A cmd that differs would
    // mean a survivor had been overwritten.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(made[static_cast<size_t>(i)]->GetCmd(), i);
}

} // namespace
} // namespace TheTovrik
