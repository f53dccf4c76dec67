/*
 * Checks the text form of a settings tree in both directions. Trees built by hand are formatted
 * and compared character by character, and texts are parsed and then inspected or formatted again.
 * Values hold raw bytes, so the expectations spell out byte order and the closing zero of text
 * values. Damaged input must give no root and an error that names its line, first for chosen cases
 * and then for thousands of random edits.
 */
#include "platform/SettingsText.h"

#include <gtest/gtest.h>

#include <random>

namespace TheTovrik::platform {
namespace {

// Builds a byte string from numbers. Zero bytes are kept because std::string carries its own
// length, so Bytes({0x0a, 0, 0, 0}) has four characters.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes)
        out += static_cast<char>(b);
    return out;
}

TEST(SettingsTextTest, FormatsEveryValueFormExactly) {
    SettingsKey root;
    SettingsKey& app = root.EnsureChild("Software").EnsureChild("TheTOVRIK").EnsureChild("MorvelantDesktop");
    // Dword data is stored lowest byte first: 0a 00 00 00 is written as dword:0000000a.
    app.SetValue("FloatingMode", {RegType::Dword, Bytes({0x0a, 0, 0, 0})});
    // The stored text ends in a zero byte that the quoted form leaves out, while quotes and
    // backslashes gain a backslash.
    app.SetValue("Name", {RegType::Sz, std::string("say \"hi\" C:\\x") + '\0'});
    app.SetValue("LogonPassword", {RegType::Binary, Bytes({0x01, 0xab})});
    // A value with an empty name is written as @.
    app.SetValue("", {RegType::Sz, std::string("default") + '\0'});
    // A line feed keeps the text out of the quoted form, so its bytes appear as hex(1), this time
    // with the closing zero shown.
    app.SetValue("Lines", {RegType::Sz, std::string("a\nb") + '\0'});
    // Two bytes do not make a dword, so the data falls back to hex with the type number 4 and
    // nothing is padded or lost.
    app.SetValue("Odd", {RegType::Dword, Bytes({1, 2})});
    app.SetValue("Empty", {RegType::Binary, ""});
    app.EnsureChild("Paths");
    root.EnsureChild("Other");

    // Values come out in the order they were set. A key's subkeys follow its own values and
    // precede its next sibling, so Paths stands before Other.
    EXPECT_EQ(SettingsText::Format(root), "REGEDIT4\n"
                                          "\n[Software]\n"
                                          "\n[Software\\TheTOVRIK]\n"
                                          "\n[Software\\TheTOVRIK\\MorvelantDesktop]\n"
                                          "\"FloatingMode\"=dword:0000000a\n"
                                          "\"Name\"=\"say \\\"hi\\\" C:\\\\x\"\n"
                                          "\"LogonPassword\"=hex:01,ab\n"
                                          "@=\"default\"\n"
                                          "\"Lines\"=hex(1):61,0a,62,00\n"
                                          "\"Odd\"=hex(4):01,02\n"
                                          "\"Empty\"=hex:\n"
                                          "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Paths]\n"
                                          "\n[Other]\n");
}

TEST(SettingsTextTest, ParsesWhatItFormatsBackToTheSameText) {
    // The text is laid out exactly as the formatter writes it, which is what lets the test compare
    // for equality. RootValue stands before the first key line and so belongs to the root itself.
    const std::string text = "REGEDIT4\n"
                             "\n\"RootValue\"=dword:ffffffff\n"
                             "\n[A]\n"
                             "\"x\"=\"1\"\n"
                             "\n[A\\B]\n"
                             "\"Bin\"=hex:00,ff\n"
                             "\"Multi\"=hex(7):61,00,00\n";
    SettingsText::ParseResult parsed = SettingsText::Parse(text);
    ASSERT_TRUE(parsed.root) << parsed.error;
    EXPECT_EQ(SettingsText::Format(*parsed.root), text);
    // The keys were written as A and B and the value as Bin, so these look-ups also depend on
    // names matching without regard to case.
    const SettingsKey* b = parsed.root->Find({"a", "b"});
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(*b->FindValue("BIN"), (SettingsValue{RegType::Binary, Bytes({0, 0xff})}));
}

TEST(SettingsTextTest, AcceptsCommentsCarriageReturnsAndContinuedHexLines) {
    // The backslash carries the hex list over to the next line, whose indent is skipped, giving
    // the two bytes 01 and 02. The later [k] reopens K instead of adding a second key, so both
    // values end up in one child.
    SettingsText::ParseResult parsed = SettingsText::Parse(
        "Windows Registry Editor Version 5.00\r\n; note\r\n[K]\r\n\"h\"=hex:01,\\\r\n  02\r\n"
        "[k]\n\"s\"=\"t\"\n");
    ASSERT_TRUE(parsed.root) << parsed.error;
    const SettingsKey* k = parsed.root->FindChild("K");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(parsed.root->ChildCount(), 1u);
    EXPECT_EQ(*k->FindValue("h"), (SettingsValue{RegType::Binary, Bytes({1, 2})}));
    EXPECT_EQ(*k->FindValue("S"), (SettingsValue{RegType::Sz, std::string("t") + '\0'}));
}

TEST(SettingsTextTest, EmptyTextIsAnEmptyTree) {
    SettingsText::ParseResult parsed = SettingsText::Parse("");
    // Only an empty text may lack the header; a text that has content without one is refused in
    // the cases below.
    ASSERT_TRUE(parsed.root);
    EXPECT_EQ(parsed.root->ChildCount(), 0u);
}

TEST(SettingsTextTest, DamagedTextsAreRefusedWithTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"[K]\n", "line 1: the text does not start with a registry header"},
        {"REGEDIT4\n[K]\n\"v\"=dword:0000", "line 3: the text ends in the middle of a line"},
        {"REGEDIT4\n[K]\n\"v\"=dword:0000\n", "line 3: a dword needs exactly eight hex digits"},
        {"REGEDIT4\n[K]\n\"v\"=\"open\n", "line 3: malformed text value"},
        {"REGEDIT4\n[K]\ngarbage\n", "line 3: neither a key nor a value"},
        {"REGEDIT4\n[]\n", "line 2: malformed key line"},
        {"REGEDIT4\n[K\\\\L]\n", "line 2: malformed key line"},
        {"REGEDIT4\n[K]\n\"v\"=hex:1,2\n", "line 3: malformed hex bytes"},
        {"REGEDIT4\n[K]\n\"v\"=hex(zz):01\n", "line 3: malformed value type"},
        {"REGEDIT4\n[K]\n\"v\"=-\n", "line 3: unknown value form"},
        {"REGEDIT4\n[K]\n\"v\"\n", "line 3: value without '='"},
        {"REGEDIT4\n[K]\n\"v=1\n", "line 3: malformed value name"},
        {"REGEDIT4\n[K]\n\"v\"=\"a\\n\"\n", "line 3: malformed text value"},
    };
    for (const Case& c : cases) {
        SettingsText::ParseResult parsed = SettingsText::Parse(c.text);
        EXPECT_FALSE(parsed.root) << c.text;
        EXPECT_EQ(parsed.error, c.error) << c.text;
    }
}

TEST(SettingsTextTest, NamesCompareWithoutCaseAndKeepTheFirstCase) {
    SettingsKey root;
    // The second spelling finds the existing key and value. The data becomes 2 while both names
    // keep the case they were created with.
    root.EnsureChild("WorkSpaceSettings").SetValue("Value", {RegType::Dword, Bytes({1, 0, 0, 0})});
    root.EnsureChild("WorkspaceSettings").SetValue("VALUE", {RegType::Dword, Bytes({2, 0, 0, 0})});
    ASSERT_EQ(root.ChildCount(), 1u);
    EXPECT_EQ(root.Child(0).Name(), "WorkSpaceSettings");
    EXPECT_EQ(root.Child(0).ValueCount(), 1u);
    EXPECT_EQ(root.Child(0).Value(0).first, "Value");
    EXPECT_EQ(root.Child(0).Value(0).second.data, Bytes({2, 0, 0, 0}));
    // Case folding reaches past ASCII: the bytes C4 and E4 are the upper and lower case of one
    // letter in Latin-1.
    EXPECT_TRUE(NamesEqual("\xC4rger", "\xE4RGER"));
}

TEST(SettingsTextTest, MutatedTextsNeverBreakTheParserAndWhatParsesRoundTrips) {
    // Holds a root value, escaped quotes, a continued hex list and an unnamed value, so that
    // random edits can hit each of these forms.
    const std::string valid = "REGEDIT4\n\n\"Root\"=dword:00000001\n\n[Software\\TheTOVRIK]\n"
                              "\"Name\"=\"a \\\"b\\\"\"\n\"Bin\"=hex:01,02,\\\n  03\n@=hex(7):61,00,00\n";
    ASSERT_TRUE(SettingsText::Parse(valid).root);
    // The fixed seed gives the same edits on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string text = valid;
        int edits = 1 + static_cast<int>(random() % 4);
        // A cut at position 0 empties the text, and the loop must then stop because the modulo
        // below would divide by zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            size_t at = random() % text.size();
            switch (random() % 3) {
            case 0:
                text[at] = static_cast<char>(random() % 256);
                break;
            case 1:
                text.erase(at, 1 + random() % 8);
                break;
            default:
                text.resize(at);
                break;
            }
        }
        SettingsText::ParseResult parsed = SettingsText::Parse(text);
        if (!parsed.root) {
            EXPECT_TRUE(parsed.error.starts_with("line ")) << parsed.error;
            continue;
        }
        // The second text is compared with the first formatted one, not with the edited input,
        // since the parser also accepts layouts the formatter does not write, such as comments.
        std::string formatted = SettingsText::Format(*parsed.root);
        SettingsText::ParseResult again = SettingsText::Parse(formatted);
        ASSERT_TRUE(again.root) << again.error;
        EXPECT_EQ(SettingsText::Format(*again.root), formatted);
    }
}

} // namespace
} // namespace TheTovrik::platform
