/*
 * Pins down the exact bytes of the two stream encodings and checks that values survive a round
 * trip. A table of golden cases pairs a writer, the expected bytes and a reader, and one test runs
 * every row through the encoding it names. The other tests write long runs of integers,
 * floating-point numbers and dates to one stream, rewind it and read in the same order. Values
 * carry no separators between them, so a reader taking a wrong number of bytes upsets everything
 * after it; the checks that the stream ends exactly at its size rely on this.
 */
#include "util/LittleEndianPack.h"
#include "util/LittleEndianUnpack.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include "SerialiserTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <random>

namespace TheTovrik {
namespace {

using testing::FromHex;
using testing::ToHex;

// Selects which packer and unpacker the table test builds for a row.
enum class Encoding { Memberwise, LittleEndian };

// One row of the table. write and readBack take the base classes, so the same kind of row serves
// both encodings. Their lambdas must capture by value, because they run after the function that
// made the row has returned.
struct GoldenCase {
    std::string name;
    Encoding encoding;
    std::function<void(DataStreamPack&)> write;
    // Expected bytes as spaced hex pairs, used both to judge the writer and to feed the reader.
    std::string hex;
    std::function<void(DataStreamUnpack&)> readBack; // asserts the value read
};

GoldenCase IntCase(int32_t v, std::string hex) {
    return {"Int " + std::to_string(v), Encoding::Memberwise, [v](DataStreamPack& p) { p.WriteInt(v); },
            std::move(hex), [v](DataStreamUnpack& u) { EXPECT_EQ(u.ReadInt(), v); }};
}

// The value read is compared with ==, so a NaN cannot be a row here; the random bit pattern test
// covers those.
GoldenCase FloatCase(float f, std::string hex) {
    return {"Float " + std::to_string(f), Encoding::Memberwise, [f](DataStreamPack& p) { p.WriteFloat(f); },
            std::move(hex), [f](DataStreamUnpack& u) { EXPECT_EQ(u.ReadFloat(), f); }};
}

GoldenCase DoubleCase(double d, std::string hex) {
    return {"Double " + std::to_string(d), Encoding::Memberwise, [d](DataStreamPack& p) { p.WriteDouble(d); },
            std::move(hex), [d](DataStreamUnpack& u) { EXPECT_EQ(u.ReadDouble(), d); }};
}

GoldenCase Int64PartsCase(Encoding encoding, int32_t high, int32_t low, std::string hex) {
    return {"Int64Parts " + std::to_string(high) + "," + std::to_string(low), encoding,
            [=](DataStreamPack& p) { p.WriteInt64Parts(high, low); }, std::move(hex),
            [=](DataStreamUnpack& u) {
                // Both start at 7, a value no row uses, so a read that leaves one of them
                // untouched is noticed.
                int32_t h = 7, l = 7;
                u.ReadInt64Parts(h, l);
                EXPECT_EQ(h, high);
                EXPECT_EQ(l, low);
            }};
}

// Months count from 0 to 11, days from 1: (2018, 6, 20) is 20 July 2018.
GoldenCase DateCase(int year, int month, int day, std::string hex) {
    const KQDate date(year, month, day);
    return {"Date " + std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day),
            Encoding::Memberwise, [date](DataStreamPack& p) { p.WriteDate(date); }, std::move(hex),
            [date](DataStreamUnpack& u) { EXPECT_TRUE(u.ReadDate() == date); }};
}

// Many integer rows sit on both sides of a size step: 127 takes one byte and 128 two, 16383 two
// and 16384 three, (1 << 27) - 1 four and 1 << 27 five. Whole floating-point values can share the
// integer form, as 3.0 does with the single byte 03. The halves -1 and -5 join to the 64-bit value
// -5 and need just two bytes. In the little-endian row the low half comes first.
std::vector<GoldenCase> GoldenCases() {
    // The row's lambda captures a copy, since this local is gone when the row runs.
    const std::string long300(300, 'x');
    return {
        IntCase(0, "00"),
        IntCase(127, "7f"),
        IntCase(128, "80 80"),
        IntCase(16383, "bf ff"),
        IntCase(16384, "f9 40 00"),
        IntCase(-1, "f8 ff"),
        IntCase(-128, "f8 80"),
        IntCase(-129, "f9 ff 7f"),
        IntCase(32768, "f0 00 80 00"),
        IntCase((1 << 27) - 1, "f7 ff ff ff"),
        IntCase(1 << 27, "fa 08 00 00 00"),
        IntCase(-32769, "fa ff ff 7f ff"),
        FloatCase(1.0f, "01"),
        FloatCase(0.5f, "e1 c0 00"),
        FloatCase(-0.75f, "e3 d0 00"),
        FloatCase(1.1f, "c7 8c cc cd"),
        FloatCase(65536.0f, "e5 e0 00"),
        FloatCase(16777215.0f, "f0 ff ff ff"),
        FloatCase(1e10f, "fc 50 15 02 f9"),
        FloatCase(-40000.0f, "fa ff ff 63 c0"),
        DoubleCase(0.1, "e9 b9 99 99 99 99 99 9a"),
        DoubleCase(3.0, "03"),
        DoubleCase(16777217.0, "f1 00 00 01"),
        DoubleCase(1e100, "fd 54 b2 49 ad 25 94 c3 7d"),
        Int64PartsCase(Encoding::Memberwise, 0, 5, "05"),
        Int64PartsCase(Encoding::Memberwise, 1, 0, "fe 01 00 00 00 00"),
        Int64PartsCase(Encoding::Memberwise, 0x12345678, 0, "fb 12 34 56 78 00 00 00 00"),
        Int64PartsCase(Encoding::Memberwise, -1, -5, "f8 fb"),
        Int64PartsCase(Encoding::LittleEndian, 0x11223344, 0x55667788, "88 77 66 55 44 33 22 11"),
        DateCase(1990, 0, 1, "00 01"),
        DateCase(2053, 11, 31, "7f 7f"),
        DateCase(2018, 6, 20, "38 d4"),
        DateCase(1901, 0, 1, "8e da 01"),
        DateCase(2100, 11, 31, "90 69 7f"),
        {"String of 300 characters", Encoding::Memberwise,
         [long300](DataStreamPack& p) { p.WriteString(long300); },
         "ff " + ToHex(reinterpret_cast<const uint8_t*>(long300.data()), 255),
         [](DataStreamUnpack& u) {
             // The writer cuts the 300 characters to 255, so 256 bytes hold the longest string
             // together with its terminator.
             char buffer[256];
             u.ReadStringInto(buffer);
             EXPECT_EQ(std::string(buffer), std::string(255, 'x'));
         }},
        {"Long string", Encoding::Memberwise, [](DataStreamPack& p) { p.WriteLongString("abc"); },
         "03 61 62 63", [](DataStreamUnpack& u) { EXPECT_EQ(u.ReadLongString(), "abc"); }},
        {"Little-endian long string", Encoding::LittleEndian,
         [](DataStreamPack& p) { p.WriteLongString("ab"); }, "02 00 00 00 61 62",
         [](DataStreamUnpack& u) { EXPECT_EQ(u.ReadLongString(), "ab"); }},
        {"Little-endian date", Encoding::LittleEndian,
         [](DataStreamPack& p) { p.WriteDate(KQDate(2018, 6, 20)); }, "e2 07 06 14",
         [](DataStreamUnpack& u) { EXPECT_TRUE(u.ReadDate() == KQDate(2018, 6, 20)); }},
        {"Little-endian numbers", Encoding::LittleEndian,
         [](DataStreamPack& p) {
             // This encoding uses fixed widths whatever the value: 2, 4, 4, 8, 1 and 1 bytes, 20
             // in all. -2 becomes fe ff and 0x01020304 becomes 04 03 02 01.
             p.WriteShort(-2);
             p.WriteInt(0x01020304);
             p.WriteFloat(1.0f);
             p.WriteDouble(1.0);
             p.WriteBool(true);
             p.WriteChar('A');
         },
         "fe ff 04 03 02 01 00 00 80 3f 00 00 00 00 00 00 f0 3f 01 41",
         [](DataStreamUnpack& u) {
             EXPECT_EQ(u.ReadShort(), -2);
             EXPECT_EQ(u.ReadInt(), 0x01020304);
             EXPECT_EQ(u.ReadFloat(), 1.0f);
             EXPECT_EQ(u.ReadDouble(), 1.0);
             EXPECT_TRUE(u.ReadBool());
             EXPECT_EQ(u.ReadChar(), 'A');
         }},
    };
}

TEST(SerialiserGoldenTest, EveryExampleWritesItsExactBytesAndReadsBack) {
    for (const auto& c : GoldenCases()) {
        SCOPED_TRACE(c.name);
        BufferStream out(0, true);
        if (c.encoding == Encoding::Memberwise) {
            MemberwisePack pack(&out);
            c.write(pack);
        } else {
            LittleEndianPack pack(&out);
            c.write(pack);
        }
        // The expected text goes through FromHex and back, so both sides have the same formatting
        // and a row's own spacing does not matter.
        EXPECT_EQ(ToHex(out), ToHex(FromHex(c.hex).data(), FromHex(c.hex).size()));

        // The reader gets the expected bytes rather than the writer's output, so a mistake made
        // alike in both cannot cancel out.
        auto bytes = FromHex(c.hex);
        BufferStream in(bytes.data(), static_cast<int32_t>(bytes.size()), true, false);
        if (c.encoding == Encoding::Memberwise) {
            MemberwiseUnpack unpack(&in);
            c.readBack(unpack);
        } else {
            LittleEndianUnpack unpack(&in);
            c.readBack(unpack);
        }
        // A reader may return the right value and still leave bytes behind, which would put the
        // next field out of step.
        EXPECT_EQ(in.Tell(), in.GetSize()) << "every byte consumed";
    }
}

TEST(SerialiserGoldenTest, NetStringCarriesBigEndianLengthAndNoTerminator) {
    BufferStream out(0, true);
    out.WriteNetString("abc");
    // The length takes two bytes, high byte first; after the three characters nothing follows.
    EXPECT_EQ(ToHex(out), "00 03 61 62 63");
    out.Rewind();
    std::string text;
    out.ReadNetString(text);
    EXPECT_EQ(text, "abc");
}

TEST(SerialiserGoldenTest, ShortIntegerForms) {
    // Values that also appear in the Int rows have the same bytes here; the new ones are the two
    // ends of the 16-bit range, at three bytes each.
    const struct {
        int16_t value;
        const char* hex;
    } cases[] = {{0, "00"},           {127, "7f"},         {128, "80 80"},  {16383, "bf ff"},
                 {16384, "f9 40 00"}, {-1, "f8 ff"},       {-128, "f8 80"}, {-129, "f9 ff 7f"},
                 {32767, "f9 7f ff"}, {-32768, "f9 80 00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        BufferStream out(0, true);
        MemberwisePack(&out).WriteShort(c.value);
        EXPECT_EQ(ToHex(out), c.hex);
        out.Rewind();
        EXPECT_EQ(MemberwiseUnpack(&out).ReadShort(), c.value);
    }
}

// Every bit position of an integer, both signs, and the neighbours of each power of two.
TEST(SerialiserGoldenTest, IntegersOfEveryBitPositionRoundTrip) {
    std::vector<int64_t> values;
    // Stops at bit 62, as shifting a one into bit 63 would give a negative number. For bit 3 the
    // values are 7, 8, 9 and their negatives. Every v here is zero or more, so -v cannot overflow;
    // the two extremes are added by hand below.
    for (int bit = 0; bit < 63; ++bit) {
        const int64_t p = int64_t{1} << bit;
        for (int64_t v : {p - 1, p, p + 1})
            values.insert(values.end(), {v, -v});
    }
    values.push_back(INT64_MIN);
    values.push_back(INT64_MAX);
    BufferStream stream(0, true);
    MemberwisePack pack(&stream);
    // Both packers share one stream, so their outputs alternate and each reader must stop exactly
    // where the other begins.
    LittleEndianPack lePack(&stream);
    for (int64_t v : values) {
        pack.WriteInt64(v);
        lePack.WriteInt64(v);
        // Outside this range the cast to int32_t would change the value. Inside it a double holds
        // every integer exactly, so comparing with == is right.
        if (v >= INT32_MIN && v <= INT32_MAX) {
            pack.WriteInt(static_cast<int32_t>(v));
            pack.WriteDouble(static_cast<double>(v));
        }
    }
    stream.Rewind();
    MemberwiseUnpack unpack(&stream);
    LittleEndianUnpack leUnpack(&stream);
    for (int64_t v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(unpack.ReadInt64(), v);
        EXPECT_EQ(leUnpack.ReadInt64(), v);
        // Must be the same condition as in the writing loop, or the reads no longer match what was
        // written.
        if (v >= INT32_MIN && v <= INT32_MAX) {
            EXPECT_EQ(unpack.ReadInt(), v);
            EXPECT_EQ(unpack.ReadDouble(), static_cast<double>(v));
        }
    }
    EXPECT_EQ(stream.Tell(), stream.GetSize());
}

// The first comparison lets 0.0 and -0.0 count as the same. The second is there for NaN, which
// never equals itself and so has to come back with identical bits.
bool SameDouble(double a, double b) {
    return a == b || std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Random bit patterns cover every shortened form, infinities and NaNs.
TEST(SerialiserGoldenTest, RandomFloatingPointBitPatternsRoundTrip) {
    // The fixed seed gives the same samples on every run, so a failure can be repeated.
    std::mt19937_64 random(20261212);
    BufferStream stream(0, true);
    MemberwisePack pack(&stream);
    std::vector<float> floats;
    std::vector<double> doubles;
    for (int i = 0; i < 20000; ++i) {
        const uint64_t bits = random();
        // Bias half the samples towards the exponents the short forms keep.
        const uint64_t nearOne =
            (bits & 0x800FFFFFFFFFFFFFull) | (uint64_t{0x3E0 + (bits >> 52) % 0x40} << 52);
        // Odd passes use the raw bits. Even passes use nearOne, which keeps sign and fraction but
        // has an exponent field from 0x3E0 to 0x41F; with the bias of 0x3FF that is 2^-31 to 2^32.
        const double d = std::bit_cast<double>(i % 2 ? bits : nearOne);
        // The upper half of nearOne also makes a moderate float: its 8 exponent bits are the top 8
        // of the double's 11, so they run from 124 to 131, or 2^-3 to 2^4 after the bias of 127.
        const float f = std::bit_cast<float>(static_cast<uint32_t>(i % 2 ? bits : (nearOne >> 32)));
        floats.push_back(f);
        doubles.push_back(d);
        pack.WriteFloat(f);
        pack.WriteDouble(d);
        // Written as a float a second time but read with ReadDouble below, which shows that a
        // double reader accepts the float forms.
        pack.WriteFloat(f);
    }
    stream.Rewind();
    MemberwiseUnpack unpack(&stream);
    for (size_t i = 0; i < floats.size(); ++i) {
        const float f = unpack.ReadFloat();
        // As in SameDouble, equal values or equal bits will do, so a NaN can pass.
        EXPECT_TRUE(f == floats[i] || std::bit_cast<uint32_t>(f) == std::bit_cast<uint32_t>(floats[i]));
        EXPECT_TRUE(SameDouble(unpack.ReadDouble(), doubles[i])) << std::hexfloat << doubles[i];
        EXPECT_TRUE(SameDouble(unpack.ReadDouble(), floats[i]));
    }
    EXPECT_EQ(stream.Tell(), stream.GetSize());
}

TEST(SerialiserGoldenTest, DatesOfEveryYearRoundTripInBothEncodings) {
    BufferStream stream(0, true);
    MemberwisePack pack(&stream);
    LittleEndianPack lePack(&stream);
    for (int year = KQDate::kMinYear; year <= KQDate::kMaxYear; ++year) {
        for (int month = 0; month < 12; ++month) {
            // One encoding gets the last day of each month and the other the first, so both ends
            // of the day range and leap days are covered.
            pack.WriteDate(KQDate(year, month, KQDate::DaysInMonth(year, month)));
            lePack.WriteDate(KQDate(year, month, 1));
        }
    }
    stream.Rewind();
    MemberwiseUnpack unpack(&stream);
    LittleEndianUnpack leUnpack(&stream);
    for (int year = KQDate::kMinYear; year <= KQDate::kMaxYear; ++year) {
        for (int month = 0; month < 12; ++month) {
            // ASSERT stops at the first mismatch, since after a misread date the following ones
            // would probably fail too.
            ASSERT_TRUE(unpack.ReadDate() == KQDate(year, month, KQDate::DaysInMonth(year, month)));
            ASSERT_TRUE(leUnpack.ReadDate() == KQDate(year, month, 1));
        }
    }
}

TEST(SerialiserGoldenTest, ShortDateFormCoversExactly1990To2053) {
    // The years on each side of both limits: 1989 and 2054 take three bytes, 1990 and 2053 two.
    for (int year : {1989, 1990, 2053, 2054}) {
        BufferStream out(0, true);
        MemberwisePack(&out).WriteDate(KQDate(year, 0, 1));
        EXPECT_EQ(out.GetSize(), year >= 1990 && year <= 2053 ? 2 : 3) << year;
    }
}

TEST(SerialiserGoldenTest, LongStringIntoKeepsWhatFitsAndStaysInStep) {
    BufferStream stream(0, true);
    MemberwisePack pack(&stream);
    pack.WriteLongString("abcdefgh");
    pack.WriteInt(42);
    pack.WriteLongString("");
    pack.WriteLongString("xy");
    stream.Rewind();
    MemberwiseUnpack unpack(&stream);
    // Filled with a visible character so that a missing terminator is not hidden by a zero already
    // there.
    char small[4] = {'?', '?', '?', '?'};
    // Four bytes hold "abc" and the terminator. The reader still has to skip the other five
    // characters, or the ReadInt that follows would start inside the string.
    unpack.ReadLongStringInto(small, sizeof small);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(unpack.ReadInt(), 42);
    unpack.ReadLongStringInto(small, sizeof small);
    EXPECT_STREQ(small, "");
    unpack.ReadLongStringInto(small, sizeof small);
    EXPECT_STREQ(small, "xy");
}

TEST(SerialiserGoldenTest, BytesAndStringsThroughAnyStream) {
    BufferStream stream(0, true);
    MemberwisePack pack(&stream);
    const uint8_t block[] = {9, 8, 7, 6, 5};
    // Start 1 and count 3 pick 8, 7 and 6 from the block. No length goes into the stream, so the
    // reader has to know the count.
    pack.WriteBytes(block, 1, 3);
    pack.WriteString("");
    pack.WriteString("hello");
    EXPECT_EQ(ToHex(stream), "08 07 06 00 05 68 65 6c 6c 6f");
    stream.Rewind();
    MemberwiseUnpack unpack(&stream);
    uint8_t back[5] = {};
    // Here 2 is the position in the target, so the first two bytes stay zero.
    unpack.ReadBytes(back, 2, 3);
    EXPECT_EQ(ToHex(back, 5), "00 00 08 07 06");
    EXPECT_EQ(unpack.ReadString(), "");
    // Starts with old content to show that the read replaces the text instead of adding to it.
    std::string text = "old";
    unpack.ReadStringTo(text);
    EXPECT_EQ(text, "hello");
}

} // namespace
} // namespace TheTovrik
