/*
 * Feeds damaged, cut-off and out-of-range bytes to the memberwise and little-endian readers and
 * checks the id of the StreamException that each read raises. Bytes come from hex literals or from
 * the matching writer, pass through a stream into an unpacker, and are read inside StreamErrorOf,
 * which turns a throw into its id and a clean read into 0. The writers get the same treatment with
 * bad arguments and a full buffer. WriteRecord and ReadRecord are a pair: they must list the same
 * kinds of value in the same order, or the tests that share them fail.
 */
#include "util/LittleEndianPack.h"
#include "util/LittleEndianUnpack.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include "SerialiserTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace TheTovrik {
namespace {

using testing::FromHex;

using testing::StreamErrorOf;

// The order of these values is the row order of the accepted table below, and kReaderCount gives
// both the table's size and the end of the loop over readers.
enum Reader { kShort, kInt, kInt64, kFloat, kDouble, kReaderCount };

// The values read are dropped, since the caller only looks at whether the read throws.
void Read(MemberwiseUnpack& u, Reader reader) {
    int32_t high, low;
    switch (reader) {
    case kShort:
        u.ReadShort();
        break;
    case kInt:
        u.ReadInt();
        break;
    case kInt64:
        u.ReadInt64Parts(high, low);
        break;
    case kFloat:
        u.ReadFloat();
        break;
    case kDouble:
        u.ReadDouble();
        break;
    default:
        break;
    }
}

// Which readers take which lead classes; everything else is StreamException 7.
TEST(SerialiserMalformedTest, EachReaderAcceptsExactlyItsLeadClasses) {
    using C = MemberwiseUnpack::LeadClass;
    // Indexed by Reader, so a new reader needs its row at the same position as its enum value.
    const std::vector<int> accepted[kReaderCount] = {
        {C::kUnsigned7, C::kUnsigned14, C::kSigned8, C::kSigned16},
        {C::kUnsigned7, C::kUnsigned14, C::kUnsigned27, C::kSigned8, C::kSigned16, C::kSigned32},
        {C::kUnsigned7, C::kUnsigned14, C::kUnsigned27, C::kSigned8, C::kSigned16, C::kSigned32, C::kInt64,
         C::kInt64Compact},
        {C::kUnsigned7, C::kUnsigned14, C::kCompactFloat, C::kShortFloat, C::kUnsigned27, C::kSigned8,
         C::kSigned16, C::kSigned32, C::kFloat32},
        {C::kUnsigned7, C::kUnsigned14, C::kCompactFloat, C::kShortFloat, C::kCompactDouble, C::kUnsigned27,
         C::kSigned8, C::kSigned16, C::kSigned32, C::kFloat32, C::kDouble64},
    };
    for (int lead = 0; lead < 256; ++lead) {
        const int leadClass = MemberwiseUnpack::ClassifyLead(static_cast<uint8_t>(lead));
        for (int reader = 0; reader < kReaderCount; ++reader) {
            SCOPED_TRACE(::testing::Message() << "lead " << lead << " reader " << reader);
            // Enough zero bytes after the lead for any class (the 0xFE high part reads as 0).
            std::vector<uint8_t> bytes(10, 0);
            // Only the first byte varies, so a failure can come from the lead class alone and not
            // from what follows it or from running out of input.
            bytes[0] = static_cast<uint8_t>(lead);
            BufferStream in(bytes.data(), static_cast<int32_t>(bytes.size()), true, false);
            MemberwiseUnpack u(&in);
            // A class found in the reader's row must read without error; one that is missing,
            // kInvalid included, must give kStreamBadFormat.
            const bool ok = std::count(accepted[reader].begin(), accepted[reader].end(), leadClass) > 0;
            EXPECT_EQ(StreamErrorOf([&] { Read(u, static_cast<Reader>(reader)); }),
                      ok ? 0 : kStreamBadFormat);
        }
    }
    // The loop takes its expectation from ClassifyLead itself and so cannot notice a shifted
    // boundary. These fixed values can: 0xE7 and 0xE8 are neighbours on the two sides of one.
    EXPECT_EQ(MemberwiseUnpack::ClassifyLead(0xFF), C::kInvalid);
    EXPECT_EQ(MemberwiseUnpack::ClassifyLead(0xE7), C::kShortFloat);
    EXPECT_EQ(MemberwiseUnpack::ClassifyLead(0xE8), C::kCompactDouble);
}

TEST(SerialiserMalformedTest, NamedMalformedInputs) {
    // Bad content and missing content are told apart. The bytes f8 ff give a length of -1, which
    // is bad format, while fa 7f ff ff ff gives 2147483647 with a single byte of text behind it,
    // which is past the end.
    const struct {
        const char* name;
        const char* hex;
        std::function<void(MemberwiseUnpack&)> read;
        int error;
    } cases[] = {
        {"lead ff as int", "ff", [](MemberwiseUnpack& u) { u.ReadInt(); }, kStreamBadFormat},
        {"lead ff as long string", "ff", [](MemberwiseUnpack& u) { u.ReadLongString(); }, kStreamBadFormat},
        {"compact double as int", "e8 00 00 00 00 00 00 00", [](MemberwiseUnpack& u) { u.ReadInt(); },
         kStreamBadFormat},
        {"raw double as int", "fd 00 00 00 00 00 00 00 00", [](MemberwiseUnpack& u) { u.ReadInt(); },
         kStreamBadFormat},
        {"27-bit integer as short", "f0 00 80 00", [](MemberwiseUnpack& u) { u.ReadShort(); },
         kStreamBadFormat},
        {"date with day 0", "00 00", [](MemberwiseUnpack& u) { u.ReadDate(); }, kStreamBadFormat},
        {"date with month 12", "01 80", [](MemberwiseUnpack& u) { u.ReadDate(); }, kStreamBadFormat},
        {"date of year 3000", "97 70 01", [](MemberwiseUnpack& u) { u.ReadDate(); }, kStreamBadFormat},
        {"February 30", "38 3e", [](MemberwiseUnpack& u) { u.ReadDate(); }, kStreamBadFormat},
        {"negative long string", "f8 ff", [](MemberwiseUnpack& u) { u.ReadLongString(); }, kStreamBadFormat},
        {"long string longer than the input", "fa 7f ff ff ff 61",
         [](MemberwiseUnpack& u) { u.ReadLongString(); }, kStreamPastEnd},
        {"long string into a buffer, longer than the input", "f7 ff ff ff 61",
         [](MemberwiseUnpack& u) {
             // The claimed length is far above both these 8 bytes and the one byte of input left,
             // and the expected error is the one about the input.
             char buffer[8];
             u.ReadLongStringInto(buffer, sizeof buffer);
         },
         kStreamPastEnd},
        {"short string longer than the input", "05 61 62", [](MemberwiseUnpack& u) { u.ReadString(); },
         kStreamPastEnd},
        {"short string into a buffer, longer than the input", "05 61 62",
         [](MemberwiseUnpack& u) {
             // ReadStringInto is told no size, so the caller has to bring enough room. Here the
             // length byte claims 5 characters and 2 follow.
             char buffer[256];
             u.ReadStringInto(buffer);
         },
         kStreamPastEnd},
        {"64-bit high part not an integer", "fe e8 00 00 00 00 00 00 00 00 00 00 00",
         [](MemberwiseUnpack& u) { u.ReadInt64(); }, kStreamBadFormat},
        {"empty input", "", [](MemberwiseUnpack& u) { u.ReadBool(); }, kStreamPastEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = FromHex(c.hex);
        // An empty vector may return a null data pointer. Reserving one byte gives the "empty
        // input" row a real pointer with size 0, so the error comes from the read and not from a
        // null buffer.
        bytes.reserve(1);
        BufferStream in(bytes.data(), static_cast<int32_t>(bytes.size()), true, false);
        MemberwiseUnpack u(&in);
        EXPECT_EQ(StreamErrorOf([&] { c.read(u); }), c.error);
    }
}

TEST(SerialiserMalformedTest, BadLittleEndianDatesAreBadFormat) {
    // Year in two bytes, low byte first, then month, then day. e2 07 is 0x07e2, or 2018, with day
    // 0 in the first entry and month 12 in the second, which is out of range because months count
    // from 0. 6c 07 is 1900.
    for (const char* hex : {"e2 07 06 00", "e2 07 0c 01", "6c 07 00 01", "ff ff 00 01"}) {
        auto bytes = FromHex(hex);
        BufferStream in(bytes.data(), 4, true, false);
        LittleEndianUnpack u(&in);
        EXPECT_EQ(StreamErrorOf([&] { u.ReadDate(); }), kStreamBadFormat) << hex;
    }
    // As a signed 32-bit length this is -1, so it must be refused as bad format before it is
    // compared with the input left.
    auto bytes = FromHex("ff ff ff ff");
    BufferStream in(bytes.data(), 4, true, false);
    LittleEndianUnpack u(&in);
    EXPECT_EQ(StreamErrorOf([&] { u.ReadLongString(); }), kStreamBadFormat);
}

// One record of every kind, written and then read back from every truncated prefix.
void WriteRecord(DataStreamPack& p) {
    p.WriteBool(true);
    p.WriteChar('c');
    p.WriteShort(-300);
    p.WriteInt(1 << 20);
    // Needs more than 32 bits, so the high half is not zero; the next value does the same with a
    // negative sign.
    p.WriteInt64(int64_t{1} << 40);
    p.WriteInt64(-(int64_t{1} << 50));
    p.WriteFloat(1.1f);
    p.WriteFloat(0.5f);
    p.WriteDouble(0.1);
    p.WriteDouble(1e100);
    p.WriteDate(KQDate(2018, 6, 20));
    // Months count from 0, so this is 31 December.
    p.WriteDate(KQDate(2100, 11, 31));
    p.WriteString("short");
    p.WriteLongString("a longer text");
    p.WriteBytes("xyz", 0, 3);
}

// Mirrors WriteRecord call for call. Values are not compared here; a mismatch in the bytes
// consumed shows up as an error or a wrong end position.
void ReadRecord(DataStreamUnpack& u) {
    u.ReadBool();
    u.ReadChar();
    u.ReadShort();
    u.ReadInt();
    u.ReadInt64();
    u.ReadInt64();
    u.ReadFloat();
    u.ReadFloat();
    u.ReadDouble();
    u.ReadDouble();
    u.ReadDate();
    u.ReadDate();
    u.ReadString();
    char buffer[4];
    // The text has 13 characters and the buffer 4 bytes. The reader still has to step over the
    // whole text, or the ReadBytes after it would start in the wrong place.
    u.ReadLongStringInto(buffer, sizeof buffer);
    uint8_t bytes[3];
    u.ReadBytes(bytes, 0, 3);
}

// Writes one record, then reads it back from every prefix of 0 to size - 1 bytes, each of which
// must end in kStreamPastEnd. The whole record is read last, to show that the failures came from
// the cuts.
template <class Pack, class Unpack> void CheckEveryTruncation() {
    BufferStream full(0, true);
    Pack pack(&full);
    WriteRecord(pack);
    const int32_t size = full.GetSize();
    for (int32_t cut = 0; cut < size; ++cut) {
        SCOPED_TRACE(cut);
        // Exactly `cut` bytes on the heap, so ASan sees any read beyond them.
        auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(std::max(cut, 1))));
        // The allocation asks for at least one byte because malloc(0) may return null; with a cut
        // of 0 nothing is copied.
        std::memcpy(block, full.GetBuffer(), static_cast<size_t>(cut));
        // No free follows in this loop: the third argument is false where the streams over vectors
        // pass true, which leaves the malloc block to the stream.
        BufferStream in(block, cut, false, false);
        Unpack unpack(&in);
        EXPECT_EQ(StreamErrorOf([&] { ReadRecord(unpack); }), kStreamPastEnd);
    }
    // Writing left the position at the end, so reading needs it back at the start.
    full.Rewind();
    Unpack unpack(&full);
    ReadRecord(unpack);
    // Shows that the reader consumed exactly the bytes the writer produced, neither more nor
    // fewer.
    EXPECT_EQ(full.Tell(), size);
}

TEST(SerialiserMalformedTest, TruncationAtEveryBytePositionIsPastTheEnd) {
    CheckEveryTruncation<MemberwisePack, MemberwiseUnpack>();
    CheckEveryTruncation<LittleEndianPack, LittleEndianUnpack>();
}

TEST(SerialiserMalformedTest, WritersRejectBadArguments) {
    BufferStream out(0, true);
    MemberwisePack pack(&out);
    EXPECT_EQ(StreamErrorOf([&] { pack.WriteBytes(nullptr, 0, 1); }), kStreamWriteFailure);
    EXPECT_EQ(StreamErrorOf([&] { pack.WriteBytes("a", -1, 1); }), kStreamWriteFailure);
    EXPECT_EQ(StreamErrorOf([&] { pack.WriteBytes("a", 0, -1); }), kStreamWriteFailure);
    // The constructor itself must throw, so no packer without a stream can come into being.
    EXPECT_EQ(StreamErrorOf([] { MemberwisePack(nullptr); }), kStreamNoStorage);
    EXPECT_EQ(StreamErrorOf([] { MemberwiseUnpack(nullptr); }), kStreamNoStorage);
    BufferStream fixed(2, false);
    MemberwisePack tight(&fixed);
    // The value 1 << 20 needs 21 bits and the fixed buffer holds 16, so no encoding of it could
    // fit.
    EXPECT_EQ(StreamErrorOf([&] { tight.WriteInt(1 << 20); }), kStreamFixedBufferFull);
}

// A stream that cannot tell its size, read byte by byte through the base operations.
class TrickleStream : public KQStream {
public:
    explicit TrickleStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint8_t ReadByte() override {
        // The end shows only when a read hits it; until then the caller cannot learn how much is
        // left.
        if (next_ >= bytes_.size())
            KQ_THROW_STREAM(kStreamPastEnd);
        return bytes_[next_++];
    }
    // Appends to the vector that ReadByte reads from, without moving the read position.
    void WriteByte(uint8_t byte) override { bytes_.push_back(byte); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    size_t next_ = 0;
};

TEST(SerialiserMalformedTest, StreamsWithoutSizeReadForgedLengthsPieceByPiece) {
    // The length claims 2147483647 bytes and two follow. With no size to compare against, the
    // reader can only find out by reading until the bytes run out.
    TrickleStream stream(FromHex("fa 7f ff ff ff 61 62"));
    MemberwiseUnpack u(&stream);
    EXPECT_EQ(StreamErrorOf([&] { u.ReadLongString(); }), kStreamPastEnd);

    TrickleStream out({});
    MemberwisePack pack(&out);
    WriteRecord(pack);
    TrickleStream in(out.Bytes());
    MemberwiseUnpack back(&in);
    ReadRecord(back);
    // This stream has no position to check, so one more read has to fail to prove that the record
    // was consumed to its last byte.
    EXPECT_EQ(StreamErrorOf([&] { back.ReadBool(); }), kStreamPastEnd);
}

} // namespace
} // namespace TheTovrik
