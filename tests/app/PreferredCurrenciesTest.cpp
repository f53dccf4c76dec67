/*
 * Checks the text form of the five preferred currency lists and its way through the profile. In
 * the text a bar ends each entry and an at sign moves on to the next list. Loading fills lists
 * shared by the whole process, the getters and setters work on those, and saving writes them back
 * as one text.
 */
#include "app/PreferredCurrenciesText.h"

#include "../platform/SettingsTestFolder.h"
#include "util/Profile.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using Lists = PreferredCurrencyLists;

struct ParseCase {
    const char* what;
    std::string text;
    Lists expected;
};

TEST(PreferredCurrenciesTest, ReadsTheStoredText) {
    // An entry counts only once its bar is reached: in "12|34@56|" the 34 has none and is lost.
    // After the fourth separator the fifth list is the last one, so a further separator ends the
    // reading and 6 and 7 are ignored.
    const ParseCase cases[] = {
        {"two entries in list 0", "5|9|", {{{5, 9}, {}, {}, {}, {}}}},
        {"no closing bar", "5|9", {{{5}, {}, {}, {}, {}}}},
        {"a separator then an entry", "@4|", {{{}, {4}, {}, {}, {}}}},
        {"a letter reads as 0", "x|", {{{0}, {}, {}, {}, {}}}},
        {"blanks, sign and trailing junk", "  -7kg|+3|", {{{-7, 3}, {}, {}, {}, {}}}},
        {"text before a separator is dropped", "12|34@56|", {{{12}, {56}, {}, {}, {}}}},
        {"five empty lists", "@@@@", {}},
        {"more than four separators", "1|@2|@3|@4|@5|@6|@7|", {{{1}, {2}, {3}, {4}, {5}}}},
        {"a number too large for 32 bits", "99999999999|", {{{INT32_MAX}, {}, {}, {}, {}}}},
        {"empty text", "", {}},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(ParsePreferredCurrencies(c.text), c.expected) << c.what;
}

TEST(PreferredCurrenciesTest, OverLongTextsAndEntriesAreCut) {
    // The entry keeps its first 63 characters: 62 blanks and "7".
    EXPECT_EQ(ParsePreferredCurrencies(std::string(62, ' ') + "78|")[0], std::vector<int32_t>{7});
    // Only the first 1023 characters are read: the last entry loses its bar.
    std::string text;
    // 511 entries of two characters make 1022, and "5|" brings the text to 1024. Cut at 1023 it
    // ends in a bare 5, which is dropped, leaving 511 ones.
    for (int i = 0; i < 511; ++i)
        text += "1|";
    text += "5|";
    EXPECT_EQ(text.size(), 1024u);
    const Lists lists = ParsePreferredCurrencies(text);
    EXPECT_EQ(lists[0].size(), 511u);
    EXPECT_EQ(lists[0].back(), 1);
}

TEST(PreferredCurrenciesTest, WritesWhatItReads) {
    // Empty lists still write their separator, so the position of each list survives.
    const Lists lists{{{12, 7}, {}, {3}, {}, {-1}}};
    EXPECT_EQ(FormatPreferredCurrencies(lists), "12|7|@@3|@@-1|");
    EXPECT_EQ(ParsePreferredCurrencies(FormatPreferredCurrencies(lists)), lists);
    EXPECT_EQ(FormatPreferredCurrencies({}), "@@@@");
}

TEST(PreferredCurrenciesTest, LoadAndSaveThroughTheProfile) {
    platform::testing::SettingsTestFolder settings;
    LoadPreferredCurrencies();
    // A missing value is created empty and gives five empty lists.
    EXPECT_EQ(GetProfileString("WorkspaceSettings", "Preferred Currencies", "absent"), "");
    // The vector starts with an entry to show that the getter replaces the contents instead of
    // adding to them.
    std::vector<int32_t> list{1};
    GetPreferredCurrencyList(2, list);
    EXPECT_TRUE(list.empty());

    WriteProfileString("WorkspaceSettings", "Preferred Currencies", "21|@@5|6|");
    LoadPreferredCurrencies();
    GetPreferredCurrencyList(2, list);
    EXPECT_EQ(list, (std::vector<int32_t>{5, 6}));
    GetPreferredCurrencyList(9, list); // outside 0..4 counts as 0
    EXPECT_EQ(list, std::vector<int32_t>{21});

    SetPreferredCurrencyList({8}, 4);
    EXPECT_TRUE(SavePreferredCurrencies());
    EXPECT_EQ(GetProfileString("WorkspaceSettings", "Preferred Currencies"), "21|@@5|6|@@8|");
    // The lists outlive this test, so they are emptied for whatever runs next in the process.
    for (int i = 0; i < kPreferredCurrencyListCount; ++i)
        SetPreferredCurrencyList({}, i);
}

} // namespace
} // namespace TheTovrik
