/*
 * Checks the definitions that describe each kind of interface file: its constants, its property
 * ids and names, and the file names made from its pattern. Most tests are tables of cases run
 * through one loop, with the failing row's data streamed into the message. The predefined kinds
 * come from the registry by number and are shared objects, so some checks compare pointers. Custom
 * definitions are tested by building a binary block with CustomBlock and parsing it with
 * ReadCustom, often on top of a predefined base. The file name pattern functions are also tested
 * directly, without a definition.
 */
#include "interface/FileNamePattern.h"
#include "interface/IfaceDefCustom.h"
#include "interface/IfaceDefPredefined.h"
#include "interface/InterfaceDefinitionRegistry.h"
#include "util/BufferStream.h"
#include "util/KQException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// One row per registered kind. For these kinds numbered is a constant of its own, not something
// derived from the pattern: kind 7 is numbered with "%s.pwif", and kind 8 with an empty pattern.
struct KindCase {
    int32_t kind;
    const char* displayName;
    bool numbered;
    InterfaceFileLayout layout;
    const char* pattern;
    int32_t count;
};

TEST(InterfaceDefinitionTest, RegisteredKindsCarryTheirConstants) {
    const KindCase cases[] = {
        {1, "General", false, InterfaceFileLayout::IndexedImage, "", 2},
        {2, "Screen", true, InterfaceFileLayout::Memberwise, "Screen%.4d%s.sif", 66},
        {3, "Data/Calc", false, InterfaceFileLayout::IndexedImage, "%s.dcif", 28},
        {4, "Tovrik Screen", true, InterfaceFileLayout::Memberwise, "Screen%.4d.sif", 77},
        {5, "Chart", true, InterfaceFileLayout::Memberwise, "Chart%.4d.sif", 44},
        {6, "Symbol Data Definition", false, InterfaceFileLayout::Memberwise, "%s.sdif", 18},
        {7, "Persistent Workspace", true, InterfaceFileLayout::Memberwise, "%s.pwif", 17},
        {8, "GovPX Record", true, InterfaceFileLayout::Memberwise, "", 131},
        {9, "GovPXArchive", true, InterfaceFileLayout::Memberwise, "", 55},
        {10, "TigerArchive", true, InterfaceFileLayout::Memberwise, "", 35},
        {11, "CMEArchive", true, InterfaceFileLayout::Memberwise, "", 7},
    };
    for (const KindCase& c : cases) {
        const InterfaceDefinition* definition = GetInterfaceDefinition(c.kind);
        // Must be an ASSERT, because the lines below dereference the pointer.
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->GetKind(), c.kind);
        EXPECT_FALSE(definition->IsCustom());
        EXPECT_STREQ(definition->GetDisplayName(), c.displayName);
        EXPECT_EQ(definition->IsNumbered(), c.numbered) << c.kind;
        EXPECT_EQ(definition->GetDefaultLayout(), c.layout) << c.kind;
        EXPECT_STREQ(definition->GetFileNamePattern(), c.pattern);
        EXPECT_EQ(definition->GetPropertyCount(), c.count) << c.kind;
        // Valid positions run from 0 to count - 1. For kind 1 the count is 2, so position 2
        // already gives -1; a position below zero gives a null name.
        EXPECT_EQ(definition->GetPropertyId(c.count), -1);
        EXPECT_EQ(definition->GetPropertyNameAt(-1), nullptr);
        // A second lookup must return the same object, which lets other code and tests compare
        // definitions by address.
        EXPECT_EQ(GetInterfaceDefinition(c.kind), definition) << "registered once";
    }
}

// Kinds 1 to 11 are registered; a number outside them falls back to kind 1 instead of null, so a
// caller cannot detect an unknown kind by a null check and has to compare GetKind().
TEST(InterfaceDefinitionTest, OtherKindsGiveTheGeneralDefinition) {
    for (int32_t kind : {0, 12, -1, 1000})
        EXPECT_EQ(GetInterfaceDefinition(kind)->GetKind(), 1) << kind;
}

struct NameCase {
    int32_t kind;
    int32_t id;
    const char* name;
};

// Ids to names and back, from the first, last and some middle rows of every group of every kind.
TEST(InterfaceDefinitionTest, PropertyTablesSpotChecks) {
    // Each row is checked in both directions, so a row fits here only if its id and its name
    // resolve to each other; ones that do not belong in the duplicate rows test. Ids have meaning
    // only within a kind: 8005 is "Tool Tip" in kind 2 but "Object Name" in kind 3.
    const NameCase cases[] = {
        {1, 0, "Type"},
        {1, 8000, "Name"},
        {2, 0, "Field Type"},
        {2, 29, "Action Link"},
        {2, 53, "Upper Range"},
        {2, 61, "Validity Check"},
        {2, 2004, "Min Value"},
        {2, 2005, "Max Value"},
        {2, 4000, "Value (Date)"},
        {2, 8003, "List Data"},
        {2, 8005, "Tool Tip"},
        {2, 10000, "Value (Binary)"},
        {3, 999, "Reserved (UpdatedFlag)"},
        {3, 101, "Alt Value (Integer)"},
        {3, 2001, "Time Stamp"},
        {3, 2100, "Alt Value (Double)"},
        {3, 4100, "Alt Value (Date)"},
        {3, 6000, "Value (Object)"},
        {3, 8002, "ProgID"},
        {3, 8005, "Object Name"},
        {3, 10001, "Object Data"},
        {4, 0, "Field Type"},
        {4, 61, "Validity Check"},
        {4, 200, "Class"},
        {4, 206, "Version"},
        {4, 208, "Image Life Cycle"},
        {4, 8005, "Tool Tip"},
        {4, 8200, "Exe File"},
        {4, 8202, "Systems"},
        {4, 10000, "Value (Binary)"},
        {5, 0, "Category"},
        {5, 36, "Data Cursor Format"},
        {5, 2003, "Anchor"},
        {5, 8001, "Font Name"},
        {5, 10000, "Value (Binary)"},
        {6, 6, "RecGen Offset"},
        {6, 8004, "Rec/Fld Delimiter"},
        {6, 8010, "RecGen Data 2"},
        {7, 9, "Sheet Index"},
        {7, 2000, "Zoom Factor (Double"},
        {7, 2002, "ZoomMin Factor (Double"},
        {7, 4000, "Value (Date)"},
        {7, 8000, "GUID"},
        {7, 10000, "ViewAction Info (Binary)"},
        {8, 0, "PROP_RECORD_SEQUENCE"},
        {8, 159, "PROP_FIELD41_CLOSEDATE"},
        {8, 166, "PROP_FIELD55_GCY_VOLUME"},
        {8, 4000, "Value (Datebase)"},
        {8, 8013, "PROP_FIELDDOUBLE"},
        {8, 8167, "PROP_FIELD55_RESERVED"},
        {9, 0, "OBJECT_TYPE"},
        {9, 138, "RECORD_FLAGS"},
        {9, 8150, "FIELD_NAME"},
        {9, 8136, "RECORD_LASTDAILYSUMMARYTIME"},
        {9, 10201, "PAGE_ATTS"},
        {10, 100, "RECORD_LASTUPDATEDTIME"},
        {10, 25, "FIELDD_PERIOD2DURATION"},
        {10, 2000, "PROP_VALUEDOUBLE"},
        {10, 8027, "FIELDD_AMOUNT"},
        {10, 10000, "PROP_VALUEBINARY"},
        {11, 1, "RECORD_LASTUPDATEDTIME"},
        {11, 4000, "PROP_VALUEDATE"},
        {11, 8051, "FIELD_TEXT"},
    };
    for (const NameCase& c : cases) {
        const InterfaceDefinition* definition = GetInterfaceDefinition(c.kind);
        EXPECT_STREQ(definition->GetPropertyName(c.id), c.name) << c.kind << " " << c.id;
        EXPECT_EQ(definition->FindPropertyId(c.name), c.id) << c.kind << " " << c.name;
    }
}

// GetPropertyId takes a position in the table, not an id, and the two drift apart where ids have
// gaps. In kind 2, position 54 holds id 61 and position 55 jumps to 2000. In kind 4, positions 55
// to 62 are eight slots between ids 200 and 208, so an id cannot be computed from its position.
TEST(InterfaceDefinitionTest, EnumerationFollowsTableOrder) {
    const InterfaceDefinition* screen = GetInterfaceDefinition(2);
    EXPECT_EQ(screen->GetPropertyId(0), 0);
    EXPECT_EQ(screen->GetPropertyId(54), 61);
    EXPECT_EQ(screen->GetPropertyId(55), 2000);
    // Kind 2 has 66 properties, so 65 is the last position.
    EXPECT_STREQ(screen->GetPropertyNameAt(65), "Value (Binary)");
    const InterfaceDefinition* tovrik = GetInterfaceDefinition(4);
    EXPECT_EQ(tovrik->GetPropertyId(55), 200);
    EXPECT_EQ(tovrik->GetPropertyId(62), 208);
    EXPECT_EQ(tovrik->GetPropertyId(63), 2000);
}

// Looking up by name and looking up by id are not always inverses. In kind 9 "FIELD_SIZE" resolves
// to 153, yet asking for the name of 153 gives null, so code must not assume a round trip works
// for every row.
TEST(InterfaceDefinitionTest, DuplicateRowsResolveAsTheTablesSay) {
    const InterfaceDefinition* tiger = GetInterfaceDefinition(10);
    EXPECT_EQ(tiger->FindPropertyId("FIELDD_PERIOD1TYPE"), 23);
    EXPECT_STREQ(tiger->GetPropertyName(21), "FIELDD_CURRENCY2");
    const InterfaceDefinition* archive = GetInterfaceDefinition(9);
    EXPECT_EQ(archive->FindPropertyId("FIELD_SIZE"), 153);
    EXPECT_EQ(archive->GetPropertyName(153), nullptr);
}

// A failed search by name gives -1, also for a null name, while a failed search by id gives a null
// pointer. Callers need to test for the right one of the two.
TEST(InterfaceDefinitionTest, FindPropertyIdIsCaseSensitive) {
    const InterfaceDefinition* screen = GetInterfaceDefinition(2);
    EXPECT_EQ(screen->FindPropertyId("list data"), -1);
    EXPECT_EQ(screen->FindPropertyId("List Data"), 8003);
    EXPECT_EQ(screen->FindPropertyId(nullptr), -1);
    EXPECT_EQ(screen->GetPropertyName(12000), nullptr);
    EXPECT_EQ(screen->GetPropertyName(-1), nullptr);
}

// A null name selects formatting by number, which uses number and version; otherwise only the name
// is used. A version of -1 means no version suffix.
struct FileNameCase {
    int32_t kind;
    int32_t number;
    int32_t version;
    const char* name;
    bool ok;
    const char* expected;
};

TEST(InterfaceDefinitionTest, FileNames) {
    // For kind 2, number 42 fills "%.4d" as 0042 and version 3 fills "%s" as _v3. Kind 4 has no
    // "%s", so its version 5 leaves no trace. The precision is a minimum, so 12345 keeps all five
    // digits. Kinds 3, 7 and 8 refuse a number because their patterns have no numeric conversion,
    // and kinds 1 and 2 refuse a name because theirs do not consist of a single "%s". The last
    // rows use a pattern that does accept names, so the name itself causes the refusal.
    const FileNameCase cases[] = {
        {2, 42, 3, nullptr, true, "Screen0042_v3.sif"},
        {2, 42, -1, nullptr, true, "Screen0042.sif"},
        {4, 7, 5, nullptr, true, "Screen0007.sif"},
        {5, 12345, -1, nullptr, true, "Chart12345.sif"},
        {8, 1, -1, nullptr, false, ""},
        {7, 1, -1, nullptr, false, ""},
        {3, 1, -1, nullptr, false, ""},
        {3, 0, 0, "Rates", true, "Rates.dcif"},
        {6, 0, 0, "Symbols", true, "Symbols.sdif"},
        {2, 0, 0, "Rates", false, ""},
        {1, 0, 0, "Rates", false, ""},
        {3, 0, 0, "", false, ""},
        {3, 0, 0, "../etc/passwd", false, ""},
        {3, 0, 0, "a/b", false, ""},
        {3, 0, 0, "a\\b", false, ""},
        {3, 0, 0, "..", false, ""},
    };
    for (const FileNameCase& c : cases) {
        const InterfaceDefinition* definition = GetInterfaceDefinition(c.kind);
        std::string out;
        const bool ok = c.name ? definition->FormatFileNameByName(&out, c.name)
                               : definition->FormatFileNameByNumber(&out, c.number, c.version);
        EXPECT_EQ(ok, c.ok) << c.kind << " " << c.number << " " << (c.name ? c.name : "");
        // Only the return value matters on failure; what is left in the output string is not
        // checked.
        if (ok) {
            EXPECT_EQ(out, c.expected);
        }
    }
}

struct PatternCase {
    const char* pattern;
    bool ok;
    const char* expected;
};

TEST(FileNamePatternTest, OnlyTheDocumentedShapesAreFormatted) {
    // All rows are formatted with number 42 and version 3. Accepted patterns have one integer
    // conversion, optionally followed by one "%s" for the version. "%-6d" pads on the right to six
    // characters, and "%+05i" counts the sign in its width, giving +0042. The refused rows cover
    // wrong order, repeats, other conversions, a large width, length modifiers, literal percent
    // signs and path separators. In printf terms "%*d" would consume an extra argument and "%n"
    // would write to memory, so letting either through would be dangerous.
    const PatternCase numbered[] = {
        {"%d.if", true, "42.if"},
        {"Screen%.4d%s.sif", true, "Screen0042_v3.sif"},
        {"X%-6dY", true, "X42    Y"},
        {"X%+05iY%s", true, "X+0042Y_v3"},
        {"%s%d", false, ""},
        {"%d%d", false, ""},
        {"%d%s%s", false, ""},
        {"%x.if", false, ""},
        {"%n", false, ""},
        {"%*d", false, ""},
        {"%99d", false, ""},
        {"%ld", false, ""},
        {"%d%%", false, ""},
        {"%", false, ""},
        {"", false, ""},
        {"plain", false, ""},
        {"../%d", false, ""},
        {"a/%d", false, ""},
    };
    for (const PatternCase& c : numbered) {
        std::string out;
        const bool ok = FormatNumberedFileName(c.pattern, 42, 3, &out);
        EXPECT_EQ(ok, c.ok) << c.pattern;
        if (ok) {
            EXPECT_EQ(out, c.expected) << c.pattern;
        }
    }
    // Here exactly one lowercase "%s" is required, with any plain text around it. A pattern
    // without a conversion is refused too, since each name would otherwise give the same file.
    const PatternCase named[] = {
        {"%s.if", true, "name.if"}, {"pre%spost", true, "prenamepost"},
        {"%s%s", false, ""},        {"%d.if", false, ""},
        {"%s%d", false, ""},        {"none", false, ""},
        {"%S", false, ""},
    };
    for (const PatternCase& c : named) {
        std::string out;
        const bool ok = FormatNamedFileName(c.pattern, "name", &out);
        EXPECT_EQ(ok, c.ok) << c.pattern;
        if (ok) {
            EXPECT_EQ(out, c.expected) << c.pattern;
        }
    }
}

// This is a loose test: it looks for a 'd' somewhere after the '%', not for a real conversion.
// "%s.dcif" passes because of its extension, while in "d%s" the 'd' comes too early. A true result
// therefore does not promise that formatting by number will succeed.
TEST(FileNamePatternTest, PatternTakesNumber) {
    EXPECT_TRUE(PatternTakesNumber("Screen%.4d.sif"));
    EXPECT_TRUE(PatternTakesNumber("%s.dcif"));
    EXPECT_FALSE(PatternTakesNumber("%s.if"));
    EXPECT_FALSE(PatternTakesNumber("d%s"));
    EXPECT_FALSE(PatternTakesNumber(""));
}

// Single dots and spaces are allowed, but two dots in a row are refused even in the middle of a
// name, as in "a..b".
TEST(FileNamePatternTest, SafeNameParts) {
    EXPECT_TRUE(IsSafeFileNamePart("Logon Dialog"));
    EXPECT_TRUE(IsSafeFileNamePart("a.b.c"));
    EXPECT_FALSE(IsSafeFileNamePart(""));
    EXPECT_FALSE(IsSafeFileNamePart("a..b"));
    EXPECT_FALSE(IsSafeFileNamePart("/x"));
    EXPECT_FALSE(IsSafeFileNamePart("x\\y"));
    // The explicit length keeps the zero byte and the 'b' in the view; built from the literal
    // alone it would end after "a" and the check would prove nothing.
    EXPECT_FALSE(IsSafeFileNamePart(std::string_view("a\0b", 3)));
}

// The custom block: layout, pattern, entry count, entries (id, name).
std::vector<uint8_t> CustomBlock(int16_t layout, const std::string& pattern,
                                 const std::vector<std::pair<int16_t, std::string>>& entries) {
    std::vector<uint8_t> bytes;
    // Low byte first, so 8003 (0x1F43) becomes 43 1F and -1 becomes FF FF. The cast to unsigned
    // keeps the shift from working on a negative value.
    auto put16 = [&](int16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    };
    // The length is a single byte with no terminator after the text, so a text passed here must be
    // at most 255 bytes; 256 would be written as length 0.
    auto putText = [&](const std::string& text) {
        bytes.push_back(static_cast<uint8_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    };
    put16(layout);
    putText(pattern);
    put16(static_cast<int16_t>(entries.size()));
    for (const auto& [id, name] : entries) {
        put16(id);
        putText(name);
    }
    return bytes;
}

std::unique_ptr<IfaceDefCustom> ReadCustom(const std::vector<uint8_t>& bytes, int32_t baseKind) {
    auto custom = std::make_unique<IfaceDefCustom>();
    // Base kind 0 has to mean no base and is tested here, because the registry would answer 0 with
    // the general definition.
    if (baseKind)
        custom->SetBase(GetInterfaceDefinition(baseKind));
    // The cast is there because the stream takes a non-const pointer. Callers often pass a
    // temporary block, and the stream ends with this function, so the definition must hold its own
    // copies of the pattern and names.
    BufferStream stream(const_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), true, false);
    custom->Read(&stream);
    return custom;
}

// Id 8003 exists in the base, so its entry only replaces the name and keeps the position; 9000 is
// new and is added after the base's entries. With 66 base properties the count becomes 67 and 9000
// sits at position 66.
TEST(IfaceDefCustomTest, OwnEntriesRenameAndExtendTheBase) {
    auto custom = ReadCustom(CustomBlock(-1, "", {{8003, "Choices"}, {9000, "Extra"}}), 2);
    const InterfaceDefinition* screen = GetInterfaceDefinition(2);
    EXPECT_TRUE(custom->IsCustom());
    EXPECT_EQ(custom->GetKind(), 2);
    EXPECT_EQ(custom->GetDisplayName(), nullptr);
    // The block stores layout -1, which leaves the choice to the base.
    EXPECT_EQ(custom->GetDefaultLayout(), InterfaceFileLayout::Memberwise);
    ASSERT_EQ(custom->GetPropertyCount(), screen->GetPropertyCount() + 1);
    for (int32_t i = 0; i < screen->GetPropertyCount(); ++i)
        EXPECT_EQ(custom->GetPropertyId(i), screen->GetPropertyId(i));
    EXPECT_EQ(custom->GetPropertyId(screen->GetPropertyCount()), 9000);
    EXPECT_STREQ(custom->GetPropertyName(8003), "Choices");
    EXPECT_STREQ(custom->GetPropertyName(1), "Left");
    // A renamed property can no longer be found by its base name, although its id is unchanged.
    EXPECT_EQ(custom->FindPropertyId("List Data"), -1);
    EXPECT_EQ(custom->FindPropertyId("Choices"), 8003);
    EXPECT_EQ(custom->FindPropertyId("Extra"), 9000);
}

// Without a base the entries keep the order of the block, here 5 and then -2, and the kind is 0.
// The negative id also shows that the sign survives the 16-bit read.
TEST(IfaceDefCustomTest, WithoutBaseOnlyItsOwnEntries) {
    auto custom = ReadCustom(CustomBlock(0, "%s.dcif", {{5, "A"}, {-2, "Negative"}}), 0);
    EXPECT_EQ(custom->GetKind(), 0);
    // Unlike kind 3, which has the same pattern but a fixed false, a custom definition works this
    // out from its pattern.
    EXPECT_TRUE(custom->IsNumbered()) << "the 'd' of dcif follows the '%'";
    EXPECT_EQ(custom->GetPropertyCount(), 2);
    EXPECT_EQ(custom->GetPropertyId(1), -2);
    EXPECT_EQ(custom->GetPropertyId(2), -1);
    EXPECT_STREQ(custom->GetPropertyNameAt(0), "A");
    std::string out;
    // IsNumbered is true here and formatting still fails, so callers have to check the result of
    // the call itself.
    EXPECT_FALSE(custom->FormatFileNameByNumber(&out, 1, -1)) << "a text conversion never takes a number";
}

TEST(IfaceDefCustomTest, WriteSortsEntriesAndDeclaresItsSize) {
    auto custom = ReadCustom(CustomBlock(1, "P%d", {{8010, "A"}, {10, "BC"}}), 2);
    // 5 is the fixed part: two bytes of layout, one for the pattern length and two for the count.
    // 3 is the text "P%d". Each entry takes two bytes of id, one of length and its text, so "A"
    // needs 4 and "BC" needs 5, 17 in all.
    EXPECT_EQ(custom->GetStoredSize(), 5 + 3 + 4 + 5);
    BufferStream out(0, true);
    custom->Write(&out);
    // The block was read with 8010 first, but writing puts the lower id first, so a block that is
    // read and written back may differ in byte order of entries.
    const std::vector<uint8_t> expected = CustomBlock(1, "P%d", {{10, "BC"}, {8010, "A"}});
    ASSERT_EQ(out.GetSize(), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetSize()), expected);
}

// Giving a custom definition as base makes the outer one use that definition's own base, so bases
// do not form a chain and the inner one's renames are not reached through GetBase(). A clone
// shares the same base pointer but keeps its own entries.
TEST(IfaceDefCustomTest, SetBaseFollowsCustomDefinitionsAndCopiesKeepEverything) {
    auto inner = ReadCustom(CustomBlock(-1, "", {{1, "Renamed"}}), 5);
    IfaceDefCustom outer;
    outer.SetBase(inner.get());
    EXPECT_EQ(outer.GetBase(), GetInterfaceDefinition(5));
    const auto copy = inner->Clone();
    EXPECT_EQ(copy->GetBase(), GetInterfaceDefinition(5));
    EXPECT_EQ(copy->FindPropertyId("Renamed"), 1);
    EXPECT_EQ(copy->GetStoredSize(), inner->GetStoredSize());
}

TEST(IfaceDefCustomTest, MalformedBlocksThrowStreamExceptions) {
    // Each block breaks at a different step of the read. In the last, the count promises one entry
    // and its id 5 is present, but the name's length byte is missing.
    const std::vector<std::vector<uint8_t>> blocks = {
        {0xFF, 0xFF, 0x00, 0x05, 0x00},             // count runs past the end
        {0x07, 0x00, 0x00, 0x00, 0x00},             // layout 7
        {0xFF, 0xFF, 0x03, 'a'},                    // pattern cut short
        {0xFF, 0xFF, 0x00, 0x01, 0x00, 0x05, 0x00}, // entry cut short
    };
    for (const auto& block : blocks)
        EXPECT_THROW(ReadCustom(block, 2), StreamException);
}

} // namespace
} // namespace TheTovrik
