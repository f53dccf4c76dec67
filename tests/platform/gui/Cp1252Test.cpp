#include "platform/gui/Cp1252.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

// Typed text keeps every character of the code page and is refused whole for one it lacks, the
// five unassigned bytes' code points included.
TEST(Cp1252Test, TypedTextIsTakenWholeOrRefusedWhole) {
    struct Case {
        std::u32string typed;
        std::optional<std::string> kept;
    };
    const Case cases[] = {
        {U"J\u00FCrgen", "J\xFCrgen"},
        {U"\u00DCbersicht", "\xDC"
                            "bersicht"},
        {U"\u00DF\u00E9\u00FF\u20AC\u0160\u0153\u0178", "\xDF\xE9\xFF\x80\x8A\x9C\x9F"},
        {U"\r\t ?", "\r\t ?"},
        {U"", ""},
        {U"\u0130pek", std::nullopt},   // capital I with a dot
        {U"\u0131", std::nullopt},      // dotless i
        {U"\u0081", std::nullopt},      // an unassigned byte's code point
        {U"\u0080", std::nullopt},      // a control code the euro sign's byte does not carry
        {U"a\U0001F600", std::nullopt}, // beyond the 16-bit plane
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(Cp1252ToUtf8(c.kept.value_or("(refused)"))));
        EXPECT_EQ(TypedToCp1252(c.typed), c.kept);
    }
}

} // namespace
} // namespace TheTovrik::platform
