/*
 * Pins down how a GUID is written as text, laid out in bytes, created and ordered. The tests share
 * one sample value whose bytes all differ, so a swapped byte or field shows up in the comparison.
 * Text and bytes are both converted in each direction and must lead back to that sample.
 */
#include "platform/Guid.h"

#include <gtest/gtest.h>

#include <set>

namespace TheTovrik::platform {
namespace {

GUID Sample() {
    GUID guid;
    guid.Data1 = 0x01234567;
    guid.Data2 = 0x89AB;
    guid.Data3 = 0xCDEF;
    const uint8_t tail[8] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    std::copy(std::begin(tail), std::end(tail), guid.Data4);
    return guid;
}

TEST(GuidTest, TextIsWindowsFieldOrderInLowerCase) {
    EXPECT_EQ(UuidToString(Sample()), "01234567-89ab-cdef-1032-547698badcfe");
    EXPECT_EQ(UuidToString(GUID{}), "00000000-0000-0000-0000-000000000000");
}

TEST(GuidTest, ParsesEitherCaseAndRefusesAnythingElse) {
    GUID parsed;
    ASSERT_TRUE(UuidFromString("01234567-89AB-CDEF-1032-547698BADCFE", parsed));
    EXPECT_EQ(parsed, Sample());
    // In turn: empty, in braces, one digit short, one too long, a plus for a hyphen, a g among the
    // digits, and a hyphen moved while the length stays at 36.
    for (const char* bad :
         {"", "{01234567-89ab-cdef-1032-547698badcfe}", "01234567-89ab-cdef-1032-547698badcf",
          "01234567-89ab-cdef-1032-547698badcfe0", "01234567+89ab-cdef-1032-547698badcfe",
          "0123456g-89ab-cdef-1032-547698badcfe", "01234567-89ab-cdef-10-32547698badcfe"}) {
        GUID untouched = Sample();
        EXPECT_FALSE(UuidFromString(bad, untouched)) << bad;
        EXPECT_EQ(untouched, Sample()) << bad;
    }
}

TEST(GuidTest, MemoryBytesPutTheNumbersLittleEndian) {
    uint8_t bytes[kGuidBytes];
    GuidToBytes(Sample(), bytes);
    // The three numbers are stored lowest byte first, so 0x01234567 becomes 67 45 23 01; the eight
    // bytes of Data4 keep their order.
    const uint8_t expected[kGuidBytes] = {0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD,
                                          0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    EXPECT_TRUE(std::equal(std::begin(bytes), std::end(bytes), std::begin(expected)));
    EXPECT_EQ(GuidFromBytes(bytes), Sample());
}

TEST(GuidTest, CreatedGuidsAreRandomVersionFour) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        GUID guid;
        ASSERT_TRUE(UuidCreate(guid));
        // The top four bits of Data3 hold the version, and the top two bits of Data4[0] are binary
        // 10 for the standard variant.
        EXPECT_EQ(guid.Data3 >> 12, 4);
        EXPECT_EQ(guid.Data4[0] & 0xC0, 0x80);
        seen.insert(UuidToString(guid));
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(GuidTest, CompareOrdersNumbersThenBytes) {
    GUID a = Sample();
    GUID b = Sample();
    EXPECT_EQ(UuidCompare(a, b), 0);
    b.Data1 = 0x80000000; // unsigned: above a
    EXPECT_EQ(UuidCompare(a, b), -1);
    EXPECT_EQ(UuidCompare(b, a), 1);
    b = Sample();
    // With the three numbers equal the last byte decides: 0xFE in a against 0x00 puts a above b.
    b.Data4[7] = 0x00;
    EXPECT_EQ(UuidCompare(a, b), 1);
    b = Sample();
    b.Data3 = 0xFFFF;
    EXPECT_EQ(UuidCompare(a, b), -1);
}

} // namespace
} // namespace TheTovrik::platform
