/*
 * Pins the wire format and repacking of a transactional message: texts and id are held as settings
 * until Pack writes them into the header ahead of the body. Most tests build a message, call Pack,
 * then compare raw bytes, sizes and the stream position. Two feed byte frames to the receiving
 * constructor, which parses the header at once. Every size rests on the 38 bytes of a message with
 * empty texts.
 */
#include "net/TransactionalMessageBase.h"

#include "WireBytes.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using testing::Bytes;
using testing::Concat;
using testing::Hex;

// The id differs between runs, so the expected bytes come from the id's own serializer instead of
// a literal.
std::vector<uint8_t> IdBytes(const ObjectId& id) {
    NetworkStream stream;
    id.Write(stream);
    return Bytes(stream);
}

// The 38 bytes are a 10-byte message header, a 20-byte id, a 4-byte error code and two 2-byte text
// lengths. The constructor already reserves them, but the id is assigned only by Pack.
TEST(TransactionalMessageBaseTest, EmptyTextsMakeA38ByteMessage) {
    TransactionalMessageBase message(1005, 0, 0, 0);
    EXPECT_EQ(message.Tell(), 38);
    EXPECT_FALSE(message.HasTransactionId());
    message.Pack();
    ASSERT_TRUE(message.HasTransactionId());
    const ObjectId& id = message.GetTransactionId();
    EXPECT_EQ(id.GetGuid(), ObjectId::GetProcessOrigin().GetGuid());
    EXPECT_EQ(Bytes(message),
              Concat({Hex("00 00 00 26 00 00 03 ED 00 00"), IdBytes(id), Hex("00 00 00 00 00 00 00 00")}));
    EXPECT_EQ(message.GetBodyLength(), 0);
}

TEST(TransactionalMessageBaseTest, HeaderLayoutWithTextsAndErrorCode) {
    TransactionalMessageBase message(1003, TransactionResult::Failed, 0x01020304, 2);
    // A preset id survives Pack, which makes the whole frame predictable. Its number is written
    // low byte first (02 00 00 00), unlike the big-endian size, type and error code.
    ObjectId id;
    id.SetNumber(2);
    message.SetTransactionId(id);
    message.SetText1("ab");
    message.SetText2("c");
    message.Pack();
    // Counts what follows the 10-byte message header: 20 + 4 + (2 + 2) + (2 + 1) = 31, giving a
    // frame of 41, or 0x29.
    EXPECT_EQ(message.GetTransactionHeaderLength(), 31);
    EXPECT_EQ(Bytes(message), Concat({Hex("00 00 00 29 02 00 03 EB 00 01"), Hex("00 00 00 00 00 00 00 00"),
                                      Hex("00 00 00 00 00 00 00 00 02 00 00 00"), Hex("01 02 03 04"),
                                      Hex("00 02 61 62 00 01 63")}));
}

TEST(TransactionalMessageBaseTest, TextSetAfterTheBodyMovesTheBody) {
    TransactionalMessageBase message(1005, 0, 0, 0);
    message.WriteU32(0xCAFEF00D);
    message.Pack();
    const ObjectId id = message.GetTransactionId();
    message.SetText1("abc");
    message.Pack();
    // 38 + 3 text bytes + 4 body bytes = 45. The write position moves with the body, from 42 to
    // 45, and the second Pack keeps the id.
    EXPECT_EQ(message.GetSize(), 45);
    EXPECT_EQ(message.Tell(), 45);
    EXPECT_EQ(message.GetTransactionId(), id);
    message.SeekToBody();
    EXPECT_EQ(message.Tell(), 41);
    EXPECT_EQ(message.ReadU32(), 0xCAFEF00Du);
    EXPECT_EQ(message.GetBuffer()[3], 45);

    message.SetText1("");
    // The old body began at 41, so position 39 is not shifted. The body now begins at 38, hence
    // the SeekToBody before reading.
    message.Seek(39); // inside the old text: stays put
    message.Pack();
    EXPECT_EQ(message.GetSize(), 42);
    EXPECT_EQ(message.Tell(), 39);
    message.SeekToBody();
    EXPECT_EQ(message.ReadU32(), 0xCAFEF00Du);
}

TEST(TransactionalMessageBaseTest, TextSetBeforeAnyBodyTrimsTheStream) {
    TransactionalMessageBase message(1005, 0, 0, 0);
    message.SetText2("hello");
    message.Pack();
    EXPECT_EQ(message.GetSize(), 43);
    EXPECT_EQ(message.GetBodyLength(), 0);
    // Shrinking the header must also cut the stream, or five stale bytes would count as body.
    message.SetText2("");
    message.Pack();
    EXPECT_EQ(message.GetSize(), 38);
}

TEST(TransactionalMessageBaseTest, ReceivedMessageKeepsItsId) {
    TransactionalMessageBase sent(1004, 51, 9, 0);
    sent.SetText1("error text");
    sent.SetText2("second");
    sent.WriteU8(0x7E);
    sent.Pack();
    auto frame = Bytes(sent);
    TransactionalMessageBase received(frame.data(), static_cast<int32_t>(frame.size()));
    EXPECT_TRUE(received.HasTransactionId());
    EXPECT_EQ(received.GetTransactionId(), sent.GetTransactionId());
    EXPECT_EQ(received.GetErrorCode(), 9u);
    EXPECT_EQ(received.GetText1(), "error text");
    EXPECT_EQ(received.GetText2(), "second");
    EXPECT_EQ(received.GetCmd(), 51);
    // The constructor leaves the position at the body, past both texts.
    EXPECT_EQ(received.Tell(), 38 + 10 + 6);
    EXPECT_EQ(received.GetBodyLength(), 1);
    EXPECT_EQ(received.ReadU8(), 0x7E);
    received.Pack();
    EXPECT_EQ(Bytes(received), frame);
}

TEST(TransactionalMessageBaseTest, FrameEndingInsideTheHeaderThrows) {
    TransactionalMessageBase sent(1004, 0, 0, 0);
    sent.SetText1("abc");
    sent.Pack();
    auto frame = Bytes(sent);
    for (size_t cut = 10; cut < frame.size(); ++cut) {
        std::vector<uint8_t> part(frame.begin(), frame.begin() + static_cast<long>(cut));
        // The size field is patched to match the cut, so the frame is consistent and only the
        // incomplete header can cause the throw.
        part[3] = static_cast<uint8_t>(cut);
        EXPECT_THROW(TransactionalMessageBase(part.data(), static_cast<int32_t>(part.size())),
                     StreamException)
            << cut;
    }
}

TEST(TransactionalMessageBaseTest, OverlongTextIsRefusedAndChangesNothing) {
    TransactionalMessageBase message(1004, 0, 0, 0);
    message.WriteU8(1);
    message.Pack();
    auto before = Bytes(message);
    // 0x8000 is one more than a signed 16-bit length can hold. The setter accepts it; Pack throws
    // before touching the buffer.
    message.SetText1(std::string(0x8000, 'x'));
    EXPECT_THROW(message.Pack(), StreamException);
    EXPECT_EQ(Bytes(message), before);
}

TEST(TransactionalMessageBaseTest, ResultNames) {
    EXPECT_STREQ(TransactionalMessageBase::GetResultName(0), "Command Succeeded");
    EXPECT_STREQ(TransactionalMessageBase::GetResultName(1), "Command Failed");
    EXPECT_STREQ(TransactionalMessageBase::GetResultName(2), "Command Timed Out");
    EXPECT_STREQ(TransactionalMessageBase::GetResultName(7), "Unknown");
    TransactionalMessageBase message(3000, 2, 0, 0);
    EXPECT_EQ(message.GetCommandName(), "Command Timed Out");
}

} // namespace
} // namespace TheTovrik
