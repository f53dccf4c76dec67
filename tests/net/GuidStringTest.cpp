/*
 * Checks GuidString in both its forms, the text and the 16 wire bytes, and that the two stay in
 * step. Each test sets one side, by number, text or stream, and looks at the other, so a change to
 * parsing, printing or byte order shows up here. Failed input matters too: bad text replaces the
 * value, while a short read leaves it alone.
 */
#include "net/GuidString.h"

#include "WireBytes.h"
#include "util/NetworkStream.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using testing::Bytes;
using testing::Hex;

TEST(GuidStringTest, NumberFormSetsTheFirstField) {
    GuidString five(5);
    EXPECT_EQ(five.GetText(), "00000005-0000-0000-0000-000000000000");
    NetworkStream stream;
    five.Write(stream);
    // The first field goes out low byte first, so 5 becomes 05 00 00 00 although the text shows
    // 00000005.
    EXPECT_EQ(Bytes(stream), Hex("05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
}

TEST(GuidStringTest, DefaultIsANewGuidWithItsText) {
    GuidString a;
    GuidString b;
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.GetText(), platform::UuidToString(a.GetGuid()));
    EXPECT_EQ(a.GetText().size(), 36u);
}

TEST(GuidStringTest, UpperCaseTextComesBackLowerCase) {
    GuidString guid(0);
    guid.SetFromString("A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90");
    EXPECT_EQ(guid.GetText(), "a1b2c3d4-e5f6-0718-293a-4b5c6d7e8f90");
    EXPECT_EQ(guid.GetGuid().Data1, 0xA1B2C3D4u);
    EXPECT_EQ(guid.GetGuid().Data4[7], 0x90);
}

TEST(GuidStringTest, GarbageGivesTheZeroGuidAndInvalidText) {
    for (const char* bad :
         {"", "not a guid", "a1b2c3d4-e5f6-0718-293a-4b5c6d7e8f9", "{a1b2c3d4-e5f6-0718-293a}"}) {
        GuidString guid;
        guid.SetFromString(bad);
        EXPECT_EQ(guid.GetText(), "InvalidGUID") << bad;
        EXPECT_EQ(guid.GetGuid(), platform::GUID{}) << bad;
    }
}

TEST(GuidStringTest, ReadRebuildsTheText) {
    auto bytes = Hex("67 45 23 01 ab 89 ef cd 10 32 54 76 98 ba dc fe");
    NetworkStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), true, true);
    GuidString guid(0);
    guid.Read(stream);
    // The first three fields are little-endian and the last eight bytes keep their order: 67 45 23
    // 01 reads as 01234567, ab 89 as 89ab, and 10 32 stays 1032.
    EXPECT_EQ(guid.GetText(), "01234567-89ab-cdef-1032-547698badcfe");
    EXPECT_EQ(stream.Tell(), 16);
}

TEST(GuidStringTest, ShortReadThrowsAndKeepsTheGuid) {
    auto bytes = Hex("67 45 23 01");
    NetworkStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), true, true);
    GuidString guid(7);
    EXPECT_THROW(guid.Read(stream), StreamException);
    EXPECT_EQ(guid.GetText(), "00000007-0000-0000-0000-000000000000");
}

} // namespace
} // namespace TheTovrik
