/*
 * Pins down how StringMapping turns a compact text such as "A=3|B|C" into rows and back. Rows are
 * parsed from the text, changed through the row calls, and written out again by GetText. The
 * mapping also keeps a modified flag: while it is set, GetText rebuilds the text from the rows and
 * clears it, and otherwise the stored text is returned as it stands. Tests that look at the flag
 * therefore depend on the order of their calls, since reading the text changes it.
 */
#include "lists/StringMapping.h"

#include "RecordingListener.h"

#include <gtest/gtest.h>

#include <functional>

namespace TheTovrik {
namespace {

using testing::RecordingListener;
using Strings = std::vector<std::string>;

std::string TextOf(StringMapping& mapping) {
    std::string text;
    mapping.GetText(text);
    return text;
}

TEST(StringMappingTest, ColumnsAreFixed) {
    StringMapping m;
    ASSERT_EQ(m.GetColumnCount(), 4);
    EXPECT_EQ(m.GetColumnName(0), "Short Name");
    EXPECT_EQ(m.GetColumnName(1), "Value");
    EXPECT_EQ(m.GetColumnName(2), "Long Name");
    EXPECT_EQ(m.GetColumnName(3), "Bitmap Resource Name");
    EXPECT_EQ(m.GetColumnType(1), ListColumnType::Integer);
    EXPECT_EQ(m.GetColumnStorageIndex(3), 2);
    EXPECT_EQ(m.GetKeyChars(), "=~%");
    EXPECT_TRUE(m.GetRegistryFlag());
    EXPECT_TRUE(m.IsModified());
    EXPECT_EQ(m.GetRowCount(), 0);
    EXPECT_EQ(TextOf(m), "");
    EXPECT_FALSE(m.IsModified());
}

// A row without "=" gets the previous value plus one, and the first row starts from 0. In the
// first case "5" is a name, not a value, so it gets 1.
TEST(StringMappingTest, ValuesFollowOnFromThePreviousRow) {
    struct Case {
        const char* text;
        Strings names;
        std::vector<int32_t> values;
    };
    const Case cases[] = {
        {"M|5|B=5|E=8", {"M", "5", "B", "E"}, {0, 1, 5, 8}},
        {"A=3|B|C", {"A", "B", "C"}, {3, 4, 5}},
        {"A=123|S=63|Q=33|M=13|Z=3", {"A", "S", "Q", "M", "Z"}, {123, 63, 33, 13, 3}},
        {"x|y=-2|z", {"x", "y", "z"}, {0, -2, -1}},
    };
    for (const auto& c : cases) {
        StringMapping m(c.text);
        ASSERT_EQ(m.GetRowCount(), static_cast<int>(c.names.size())) << c.text;
        for (int row = 0; row < m.GetRowCount(); ++row) {
            EXPECT_EQ(*m.GetShortName(row), c.names[static_cast<size_t>(row)]) << c.text;
            EXPECT_EQ(m.GetValue(row), c.values[static_cast<size_t>(row)]) << c.text;
        }
    }
}

// A value is left out when it is the one the row would get anyway: E=8 stays after 5, while B
// after 3 needs none. Rows with an empty name keep theirs, as in "a|=1|b". Values move behind the
// long name and bitmap name.
TEST(StringMappingTest, TextIsRebuiltFromTheRows) {
    struct Case {
        const char* text;
        const char* rebuilt;
    };
    const Case cases[] = {
        {"M|5|B=5|E=8", "M|5|B=5|E=8"},
        {"A=3|B|C", "A=3|B|C"},
        {"A=123|S=63|Q=33|M=13|Z=3", "A=123|S=63|Q=33|M=13|Z=3"},
        {"N~North|E=5~East", "N~North|E~East=5"},
        {"X~Long%bmp=4|Y%flag", "X~Long%bmp=4|Y%flag"},
        {"a\\=b=2|c\\|d", "a\\=b=2|c\\|d"},
        {"a|=1|b", "a|=1|b"},
        {"=0|=1", "=0|=1"},
        {"|", "=0"},
        {"a~", "a"},
    };
    for (const auto& c : cases) {
        StringMapping m(c.text);
        EXPECT_EQ(TextOf(m), c.rebuilt) << c.text;
        // The rebuilt form must be stable, so parsing and writing it once more changes nothing.
        StringMapping again(c.rebuilt);
        EXPECT_EQ(TextOf(again), c.rebuilt) << c.text;
    }
}

TEST(StringMappingTest, LookupsBothWays) {
    StringMapping m("Buy=1~Buy order%buy|Sell=2~Sell order|buy=3|Buy=4|Hold=2");
    EXPECT_EQ(m.FindRowByShortName("Buy"), 0);
    EXPECT_EQ(m.FindRowByShortName("buy"), 2);
    EXPECT_EQ(m.FindRowByShortName("BUY"), -1);
    // Hold also has the value 2, so this shows that the first matching row wins.
    EXPECT_EQ(m.FindRowByValue(2), 1);
    EXPECT_EQ(m.FindRowByValue(4), 3);
    EXPECT_EQ(m.FindRowByValue(9), -1);
    EXPECT_EQ(*m.GetLongName(1), "Sell order");
    EXPECT_EQ(*m.GetBitmapResourceName(0), "buy");
    EXPECT_EQ(*m.GetBitmapResourceName(1), "");
    // A row outside the range gives -1, which a real row can hold too, as z does in "x|y=-2|z".
    EXPECT_EQ(m.GetValue(-1), -1);
    EXPECT_EQ(m.GetValue(m.GetRowCount()), -1);
    EXPECT_EQ(m.GetShortName(m.GetRowCount()), nullptr);
    EXPECT_EQ(m.GetLongName(-1), nullptr);
    EXPECT_EQ(m.GetBitmapResourceName(5), nullptr);
    std::string out = "unchanged";
    m.GetShortNameCopy(9, out);
    m.GetLongNameCopy(-1, out);
    EXPECT_EQ(out, "unchanged");
    m.GetShortNameCopy(1, out);
    EXPECT_EQ(out, "Sell");
    m.GetLongNameCopy(0, out);
    EXPECT_EQ(out, "Buy order");
}

TEST(StringMappingTest, SourceTextStandsUntilTheNextChange) {
    StringMapping m("A=3|B|C");
    // Only the text is replaced here; the rows still hold A, B and C, as the rebuilt text further
    // down shows.
    m.SetSourceText("as given");
    EXPECT_FALSE(m.IsModified());
    EXPECT_EQ(TextOf(m), "as given");
    EXPECT_EQ(TextOf(m), "as given");
    RecordingListener listener;
    m.Subscribe(&listener);
    EXPECT_TRUE(m.SetRowValue(1, 7));
    EXPECT_EQ(listener.Take(), (Strings{"IntCellChanged(1,0)"}));
    EXPECT_FALSE(m.SetRowValue(3, 1));
    // C keeps 5, which no longer follows on from 7, so it now has to be written out.
    EXPECT_EQ(TextOf(m), "A=3|B=7|C=5");
    // Cell updates made directly do not mark the mapping.
    m.UpdateString("Z", 0, StringMapping::kShortNameColumn);
    EXPECT_EQ(TextOf(m), "A=3|B=7|C=5");
    m.DeleteRows(0, 1);
    EXPECT_EQ(TextOf(m), "B=7|C=5");
}

TEST(StringMappingTest, ChangesMarkTheMappingModified) {
    StringMapping m("A|B");
    const std::function<void(StringMapping&)> changes[] = {
        [](StringMapping& s) { s.AppendText("C"); },
        [](StringMapping& s) { s.ClearRows(); },
        [](StringMapping& s) { s.EndInsertRow(s.InsertRows(-1, 1)); },
        [](StringMapping& s) { s.DeleteRows(0, 1); },
        [](StringMapping& s) { s.AddIntColumn('!', 0, "extra"); },
        [](StringMapping& s) { s.SetText("Q", 0); },
    };
    // The changes run on one mapping in this order, so DeleteRows removes the row that the insert
    // before it added.
    for (const auto& change : changes) {
        std::string before = TextOf(m);
        m.SetSourceText(before);
        change(m);
        EXPECT_TRUE(m.IsModified());
    }
}

TEST(StringMappingTest, SetTextOfOneRowUsesThePlainFill) {
    StringMapping m("A=3|B|C");
    EXPECT_EQ(m.SetText("X", 1), 1);
    EXPECT_EQ(*m.GetShortName(1), "X");
    // Filling a single row does not continue from the row above, which would have given 4.
    EXPECT_EQ(m.GetValue(1), 0);
    EXPECT_EQ(m.GetValue(2), 5);
    EXPECT_EQ(TextOf(m), "A=3|X=0|C=5");
}

TEST(StringMappingTest, WholeTextReplacementKeepsTheTextButRebuildsIt) {
    StringMapping m;
    EXPECT_EQ(m.SetText("N~North|E=5~East", -1), 0);
    EXPECT_TRUE(m.IsModified());
    EXPECT_EQ(TextOf(m), "N~North|E~East=5");
    StringMapping empty(nullptr);
    EXPECT_EQ(empty.GetRowCount(), 0);
    EXPECT_EQ(TextOf(empty), "");
}

TEST(StringMappingTest, CopyKeepsFlagsTextAndListeners) {
    StringMapping m("A=3|B");
    m.SetSourceText("A=3|B");
    RecordingListener listener;
    m.Subscribe(&listener);
    StringMapping copy(m);
    EXPECT_TRUE(copy.GetRegistryFlag());
    EXPECT_FALSE(copy.IsModified());
    EXPECT_EQ(TextOf(copy), "A=3|B");
    EXPECT_EQ(copy.GetValue(1), 4);
    copy.SetRowValue(0, 1);
    // The listener was subscribed to the original only, yet it hears the copy. The rows themselves
    // are separate.
    EXPECT_EQ(listener.Take(), (Strings{"IntCellChanged(0,0)"}));
    EXPECT_EQ(m.GetValue(0), 3);
}

TEST(StringMappingTest, ExtraColumnsJoinTheTextForm) {
    StringMapping m;
    EXPECT_EQ(m.AddDoubleColumn('#', 0.0, "Rate"), 0);
    // The index is 1 because the Value column already takes the first integer slot.
    EXPECT_EQ(m.AddIntColumn('!', 0, "Flag"), 1);
    m.AppendText("A#1.5!2|B");
    EXPECT_EQ(m.GetDouble(0, 0), 1.5);
    EXPECT_EQ(m.GetInt(0, 1), 2);
    // Integers are written before doubles, whatever the order the columns were added or read in,
    // and B's default cells are left out.
    EXPECT_EQ(TextOf(m), "A!2#1.500000|B");
}

} // namespace
} // namespace TheTovrik
