#include "platform/gui/Cp1252.h"

#include <gtest/gtest.h>

namespace TheTovrik::platform {
namespace {

TEST(Cp1252Test, ConvertsEveryByteRangeBothWays) {
    struct Case {
        std::string cp1252;
        std::string utf8;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"\x80", "\xE2\x82\xAC"}, // euro sign
        {"\x9F", "\xC5\xB8"},     // Y with diaeresis
        {"\xA3"
         "5",
         "\xC2\xA3"
         "5"},                              // pound sign
        {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"}, // e acute
        {"\x81", "\xC2\x81"},               // unassigned byte keeps its code point
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

TEST(Cp1252Test, UnrepresentableAndMalformedTextBecomesQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?"); // a CJK character
    EXPECT_EQ(Utf8ToCp1252("a\xFF"
                           "b"),
              "a?b");
    EXPECT_EQ(Utf8ToCp1252("\xC3"), "?");
}

} // namespace
} // namespace TheTovrik::platform
