/*
 * Specifies a table whose cells are stored by type, with one group of columns each for integers,
 * doubles and strings, and which reports changes to listeners and converts to and from a compact
 * text. In that text '|' separates rows, a key character introduces a column's value and a
 * backslash escapes. The fixture holds an ExampleTable and a listener that records calls as
 * strings; Take returns them and empties the record. The tests run for both lock types and cover
 * columns, cells, notifications, the text form and finally copies and indexes.
 */
#include "lists/ColumnInfoListBase.h"

#include "ExampleTable.h"
#include "RecordingListener.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <thread>

namespace TheTovrik {
namespace {

using testing::ExampleTable;
using testing::RecordingListener;
using Strings = std::vector<std::string>;

// Three rows: cells that equal their column's default are left out, so the first has no label or
// rate. Code has no key character and comes first, and the escaped '|' and '~' belong to the data.
const char* const kExampleText = "AB=3|C\\|D~x\\~y#1.500000|=7";

// Cells are addressed by row and storage index within their type, so Code and Count are both 0
// without clashing. Values left out of the text must read as defaults.
template <class LockType> void ExpectExampleRows(const ExampleTable<LockType>& t) {
    using T = ExampleTable<LockType>;
    ASSERT_EQ(t.GetRowCount(), 3);
    EXPECT_EQ(t.GetString(0, T::kCode), "AB");
    EXPECT_EQ(t.GetInt(0, T::kCount), 3);
    EXPECT_EQ(t.GetString(0, T::kLabel), "");
    EXPECT_EQ(t.GetDouble(0, T::kRate), 0.0);
    EXPECT_EQ(t.GetString(1, T::kCode), "C|D");
    EXPECT_EQ(t.GetInt(1, T::kCount), 0);
    EXPECT_EQ(t.GetString(1, T::kLabel), "x~y");
    EXPECT_EQ(t.GetDouble(1, T::kRate), 1.5);
    EXPECT_EQ(t.GetString(2, T::kCode), "");
    EXPECT_EQ(t.GetInt(2, T::kCount), 7);
    EXPECT_EQ(t.GetString(2, T::kLabel), "");
    EXPECT_EQ(t.GetDouble(2, T::kRate), 0.0);
}

template <class LockType> class ColumnInfoListBaseTest : public ::testing::Test {
protected:
    // The same rows as in kExampleText. Tests fill the table before they subscribe, so the
    // listener records only the calls under test.
    void FillExample() {
        table.AddRow("AB", 3, "", 0.0);
        table.AddRow("C|D", 0, "x~y", 1.5);
        table.AddRow("", 7, "", 0.0);
    }
    // Five rows whose Count is the row number.
    void FillFive() {
        for (int i = 0; i < 5; ++i)
            table.AddRow("r" + std::to_string(i), i, "", 0.0);
    }

    ExampleTable<LockType> table;
    RecordingListener listener;
};

using LockTypes = ::testing::Types<KQNull_Lock, KQLocal_Lock>;
// Each typed test runs once per lock type. The fixture is a dependent base class there, which is
// why its members are reached through this->.
TYPED_TEST_SUITE(ColumnInfoListBaseTest, LockTypes);

// Columns

TYPED_TEST(ColumnInfoListBaseTest, ColumnsGetStorageIndexesPerTypeAndPositionsInOrder) {
    auto& t = this->table;
    EXPECT_EQ(t.GetColumnCount(), 4);
    const Strings names = {"Code", "Count", "Label", "Rate"};
    const ListColumnType types[] = {ListColumnType::String, ListColumnType::Integer, ListColumnType::String,
                                    ListColumnType::Double};
    // The storage index counts within a type: Label is the third column but the second string
    // column, so it has 1, while Rate is the first double and has 0.
    const int storage[] = {0, 0, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.GetColumnName(i), names[static_cast<size_t>(i)]);
        EXPECT_EQ(t.GetColumnType(i), types[i]);
        EXPECT_EQ(t.GetColumnStorageIndex(i), storage[i]);
    }
    EXPECT_EQ(t.FindColumnStorageIndex("Label"), 1);
    // The type comes back as a number, 0 for integer, 1 for double and 4 for string, and -1 for an
    // unknown name. Names are matched with their case.
    EXPECT_EQ(t.FindColumnType("Rate"), 1);
    EXPECT_EQ(t.FindColumnType("Count"), 0);
    EXPECT_EQ(t.FindColumnType("Label"), 4);
    EXPECT_EQ(t.FindColumnStorageIndex("label"), -1);
    EXPECT_EQ(t.FindColumnType("Nope"), -1);
    ColumnInfo info = t.FindColumnInfo(ListColumnType::String, 1);
    EXPECT_EQ(info.name, "Label");
    EXPECT_EQ(info.key, '~');
    EXPECT_EQ(t.FindColumnInfoByName("Rate").key, '#');
    EXPECT_EQ(t.FindColumnInfoByName("Nope").storageIndex, -1);
    EXPECT_EQ(t.GetListId(), 0);
    t.SetListId(100);
    EXPECT_EQ(t.GetListId(), 100);
}

TYPED_TEST(ColumnInfoListBaseTest, RefusedKeys) {
    auto& t = this->table;
    // Key 0 stands for the column without a key character, which Code already is. '=' is taken by
    // Count, while '|' and the backslash belong to the text syntax. A refused column leaves the
    // count at 4.
    EXPECT_EQ(t.AddIntColumn(0, 0, "a"), -1);
    EXPECT_EQ(t.AddIntColumn('|', 0, "b"), -1);
    EXPECT_EQ(t.AddDoubleColumn('\\', 0.0, "c"), -1);
    EXPECT_EQ(t.AddIntColumn('=', 0, "d"), -1);
    EXPECT_EQ(t.AddStringColumn(0, "", "e"), -1);
    EXPECT_EQ(t.AddDoubleColumn(0, 0.0, "f"), -1);
    EXPECT_EQ(t.GetColumnCount(), 4);
    // The shared key may be given to several columns. The result is the storage index, and Count
    // already has integer index 0, so these get 1 and 2.
    EXPECT_EQ(t.AddIntColumn(kSharedColumnKey, 0, "g"), 1);
    EXPECT_EQ(t.AddIntColumn(kSharedColumnKey, 0, "h"), 2);
    EXPECT_TRUE(t.IsKeyCharInUse(0));
    EXPECT_TRUE(t.IsKeyCharInUse('~'));
    EXPECT_TRUE(t.IsKeyCharInUse('|'));
    EXPECT_TRUE(t.IsKeyCharInUse('\\'));
    EXPECT_FALSE(t.IsKeyCharInUse(kSharedColumnKey));
    EXPECT_FALSE(t.IsKeyCharInUse('!'));
    // In column order, without the key 0 of Code.
    EXPECT_EQ(t.GetKeyChars(), std::string("=~#\xAD\xAD"));

    ColumnInfoListBase<TypeParam> bare;
    // Key 0 is free until a first column takes it.
    EXPECT_FALSE(bare.IsKeyCharInUse(0));
    EXPECT_EQ(bare.AddStringColumn(0, "", "first"), 0);
    EXPECT_TRUE(bare.IsKeyCharInUse(0));
}

// Cells

TYPED_TEST(ColumnInfoListBaseTest, OutOfRangeReadsGiveAbsence) {
    this->FillExample();
    auto& t = this->table;
    // A missing cell gives -1, -1.0 or an empty text, which stored values can equal too. The
    // result alone does not tell whether the cell exists.
    EXPECT_EQ(t.GetInt(3, 0), -1);
    EXPECT_EQ(t.GetInt(-1, 0), -1);
    EXPECT_EQ(t.GetInt(0, 1), -1);
    EXPECT_EQ(t.GetDouble(0, 1), -1.0);
    EXPECT_EQ(t.GetDouble(5, 0), -1.0);
    EXPECT_EQ(t.GetString(0, 2), "");
    EXPECT_EQ(t.GetString(0, -1), "");
    EXPECT_EQ(t.Text(3), "");
    EXPECT_EQ(t.Text(-2), "");
}

// The notification contract

TYPED_TEST(ColumnInfoListBaseTest, InsertAnnouncesRowsAtOnceAndTheRowWhenEnded) {
    this->FillExample();
    auto& t = this->table;
    t.Subscribe(&this->listener);
    // The insertion is announced at once, with rows that hold defaults. Cell updates then stay
    // silent until EndInsertRow announces the finished row, so each accepted insertion has to be
    // ended.
    int row = t.InsertRows(1, 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(this->listener.Take(), (Strings{"RowsInserted(1,1)"}));
    EXPECT_EQ(t.GetInt(1, 0), 0);
    t.UpdateInt(42, row, 0);
    t.UpdateString("new", row, 0);
    t.UpdateDouble(2.5, row, 0);
    EXPECT_TRUE(this->listener.calls.empty());
    t.EndInsertRow(row);
    EXPECT_EQ(this->listener.Take(), (Strings{"RowInserted(1)"}));
    EXPECT_EQ(t.GetRowCount(), 4);
    EXPECT_EQ(t.GetString(2, 0), "C|D");
    EXPECT_EQ(t.GetInt(1, 0), 42);
    // Past the end means append; several rows at once.
    EXPECT_EQ(t.InsertRows(99, 2), 4);
    t.EndInsertRow(4);
    EXPECT_EQ(this->listener.Take(), (Strings{"RowsInserted(4,2)", "RowInserted(4)"}));
    EXPECT_EQ(t.GetRowCount(), 6);
}

TYPED_TEST(ColumnInfoListBaseTest, ClearAnnouncesDeletingThenClearedOnly) {
    this->FillExample();
    this->table.Subscribe(&this->listener);
    this->table.ClearRows();
    // Clearing sends ListCleared in place of RowsDeleted, so a listener must handle both ways of
    // losing rows.
    EXPECT_EQ(this->listener.Take(), (Strings{"RowsDeleting(0,3)", "ListCleared"}));
    EXPECT_EQ(this->table.GetRowCount(), 0);
    EXPECT_EQ(this->table.GetString(0, 0), "");
}

TYPED_TEST(ColumnInfoListBaseTest, CellUpdatesAnnounceOnlyRealChanges) {
    this->FillExample();
    auto& t = this->table;
    t.Subscribe(&this->listener);
    // Writing the value a cell already has sends nothing.
    t.UpdateInt(3, 0, 0);
    t.UpdateString("AB", 0, 0);
    t.UpdateDouble(1.5, 1, 0);
    EXPECT_TRUE(this->listener.calls.empty());
    t.UpdateInt(4, 0, 0);
    t.UpdateDouble(0.25, 1, 0);
    t.UpdateString("label", 2, 1);
    EXPECT_EQ(this->listener.Take(),
              (Strings{"IntCellChanged(0,0)", "DoubleCellChanged(1,0)", "StringCellChanged(2,1)"}));
    // Missing cells do nothing.
    t.UpdateInt(1, 3, 0);
    t.UpdateInt(1, 0, 1);
    t.UpdateString("x", -1, 0);
    EXPECT_TRUE(this->listener.calls.empty());
}

TYPED_TEST(ColumnInfoListBaseTest, DeleteAnnouncesDeletingThenDeleted) {
    this->FillFive();
    auto& t = this->table;
    t.Subscribe(&this->listener);
    // Rows 1 and 2 go, so the old rows 3 and 4 move up to 1 and 2.
    EXPECT_EQ(t.DeleteRows(1, 2), 2);
    EXPECT_EQ(this->listener.Take(), (Strings{"RowsDeleting(1,2)", "RowsDeleted(1,2)"}));
    EXPECT_EQ(t.GetRowCount(), 3);
    EXPECT_EQ(t.GetInt(1, 0), 3);
    EXPECT_EQ(t.GetString(2, 0), "r4");
}

TYPED_TEST(ColumnInfoListBaseTest, DeletionPastTheEndIsClippedAndAnnouncedAsClipped) {
    this->FillFive();
    auto& t = this->table;
    t.Subscribe(&this->listener);
    // Ten rows are asked for but only rows 2 to 4 exist, so 3 is returned and announced.
    EXPECT_EQ(t.DeleteRows(2, 10), 3);
    EXPECT_EQ(this->listener.Take(), (Strings{"RowsDeleting(2,3)", "RowsDeleted(2,3)"}));
    EXPECT_EQ(t.GetRowCount(), 2);
    EXPECT_EQ(t.DeleteRows(2, 1), 0);
    EXPECT_EQ(t.DeleteRows(5, 1), 0);
    // A start at or past the end sends nothing, as in the two calls before. A count of 0 at an
    // existing row still sends both calls.
    EXPECT_EQ(t.DeleteRows(0, 0), 0);
    EXPECT_EQ(this->listener.Take(), (Strings{"RowsDeleting(0,0)", "RowsDeleted(0,0)"}));
    EXPECT_EQ(t.GetRowCount(), 2);
}

TYPED_TEST(ColumnInfoListBaseTest, NegativeArgumentsAreRefused) {
    this->FillFive();
    auto& t = this->table;
    t.Subscribe(&this->listener);
    EXPECT_EQ(t.DeleteRows(-1, 2), 0);
    EXPECT_EQ(t.DeleteRows(1, -1), 0);
    EXPECT_EQ(t.InsertRows(-2, 1), -1);
    EXPECT_EQ(t.InsertRows(0, -1), -1);
    EXPECT_EQ(t.InsertRows(-1, -3), -1);
    // A refused insertion opens nothing: a stray end sends nothing and keeps no lock.
    t.EndInsertRow(-1);
    EXPECT_TRUE(this->listener.calls.empty());
    EXPECT_EQ(t.GetRowCount(), 5);
    int seen = -1;
    // A lock still held by this thread would block the reader, and join would not return.
    std::thread reader([&] { seen = t.GetRowCount(); });
    reader.join();
    EXPECT_EQ(seen, 5);
    // And cell updates are announced again: no insertion stayed open.
    t.UpdateInt(9, 0, 0);
    EXPECT_EQ(this->listener.Take(), (Strings{"IntCellChanged(0,0)"}));
}

TYPED_TEST(ColumnInfoListBaseTest, BeginAndEndUpdateAreAnnounced) {
    auto& t = this->table;
    t.Subscribe(&this->listener);
    t.BeginUpdate();
    t.AddRow("a", 1, "", 0.0);
    t.EndUpdate();
    // The pair only brackets the changes; the calls in between are still sent one by one.
    EXPECT_EQ(this->listener.Take(),
              (Strings{"BeginUpdate", "RowsInserted(0,1)", "RowInserted(0)", "EndUpdate"}));
}

TYPED_TEST(ColumnInfoListBaseTest, WholeTextReplacementAnnouncesOnlyReloaded) {
    this->FillFive();
    auto& t = this->table;
    t.Subscribe(&this->listener);
    // Row -1 means the whole table. Listeners get a single ListReloaded and no call for the five
    // rows that vanish or the three that appear.
    EXPECT_EQ(t.SetText(kExampleText, -1), 0);
    EXPECT_EQ(this->listener.Take(), (Strings{"ListReloaded"}));
    ExpectExampleRows(t);
}

TYPED_TEST(ColumnInfoListBaseTest, AppendTextAnnouncesTheNewRows) {
    this->FillExample();
    auto& t = this->table;
    t.Subscribe(&this->listener);
    // The result is the index of the first new row, here 3 because three rows were there before.
    EXPECT_EQ(t.AppendText("x=1|y=2"), 3);
    EXPECT_EQ(this->listener.Take(), (Strings{"RowsInserted(3,2)"}));
    EXPECT_EQ(t.GetString(4, 0), "y");
    // The empty text adds one default row without a word.
    EXPECT_EQ(t.AppendText(""), 5);
    EXPECT_TRUE(this->listener.calls.empty());
    EXPECT_EQ(t.GetRowCount(), 6);
    EXPECT_EQ(t.AppendText(nullptr), -1);
    EXPECT_EQ(t.GetRowCount(), 6);
}

TYPED_TEST(ColumnInfoListBaseTest, SetTextOfOneRowAnnouncesReloadedThenEachChangedCell) {
    this->FillExample();
    auto& t = this->table;
    t.Subscribe(&this->listener);
    // Code and Label keep their values and send nothing. Count goes from 0 to 5, and Rate, left
    // out of the text, falls back from 1.5 to its default 0.0; both are announced.
    EXPECT_EQ(t.SetText("C\\|D=5~x\\~y", 1), 1);
    EXPECT_EQ(this->listener.Take(),
              (Strings{"ListReloaded", "IntCellChanged(1,0)", "DoubleCellChanged(1,0)"}));
    EXPECT_EQ(t.GetRowCount(), 3);
    EXPECT_EQ(t.GetInt(1, 0), 5);
    EXPECT_EQ(t.GetDouble(1, 0), 0.0);
    EXPECT_EQ(t.GetString(1, 0), "C|D");
    // Label is written before Count although Count was added first. Reading accepts the keys in
    // either order.
    EXPECT_EQ(t.Text(1), "C\\|D~x\\~y=5");
    // Rows out of range and a null text change nothing.
    EXPECT_EQ(t.SetText("z", 3), 3);
    EXPECT_EQ(t.SetText(nullptr, 0), -1);
    EXPECT_TRUE(this->listener.calls.empty());
    EXPECT_EQ(t.GetRowCount(), 3);
}

// The text form

TYPED_TEST(ColumnInfoListBaseTest, WorkedExampleRoundTrips) {
    this->FillExample();
    EXPECT_EQ(this->table.Text(0), "AB=3");
    EXPECT_EQ(this->table.Text(1), "C\\|D~x\\~y#1.500000");
    EXPECT_EQ(this->table.Text(2), "=7");
    EXPECT_EQ(this->table.Text(), kExampleText);

    ExampleTable<TypeParam> read;
    EXPECT_EQ(read.AppendText(kExampleText), 0);
    ExpectExampleRows(read);
    EXPECT_EQ(read.Text(), kExampleText);
}

// Restores the C locale however the test ends.
class GermanLocale {
public:
    // setlocale returns null when the locale is not installed and then leaves the current one in
    // place.
    GermanLocale() { active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr; }
    ~GermanLocale() { std::setlocale(LC_ALL, "C"); }
    bool Active() const { return active_; }

private:
    bool active_;
};

TYPED_TEST(ColumnInfoListBaseTest, WorkedExampleRoundTripsUnderACommaLocale) {
    GermanLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    char probe[32];
    // Makes sure that the C library really prints a comma now; otherwise the round trip below
    // would prove nothing.
    std::snprintf(probe, sizeof probe, "%f", 1.5);
    ASSERT_STREQ(probe, "1,500000");

    this->FillExample();
    EXPECT_EQ(this->table.Text(), kExampleText);
    ExampleTable<TypeParam> read;
    read.AppendText(kExampleText);
    ExpectExampleRows(read);
    read.AppendText("q#2.25|r#1,5");
    EXPECT_EQ(read.GetDouble(3, 0), 2.25);
    // The text form uses the point in every locale, so reading "1,5" stops at the comma and gives
    // 1.
    EXPECT_EQ(read.GetDouble(4, 0), 1.0);
}

TYPED_TEST(ColumnInfoListBaseTest, RowSeparatorsCountRows) {
    struct Case {
        const char* text;
        int rows;
        Strings codes;
    };
    // A '|' at the very end closes the last row and opens no further one, so "a|b|" has two rows
    // and "|" has one. Even the empty text gives a row.
    const Case cases[] = {
        {"", 1, {""}},          {"|", 1, {""}},   {"a|b|", 2, {"a", "b"}}, {"a||b", 3, {"a", "", "b"}},
        {"a|b", 2, {"a", "b"}}, {"=1|", 1, {""}},
    };
    for (const auto& c : cases) {
        ExampleTable<TypeParam> t;
        t.AppendText(c.text);
        ASSERT_EQ(t.GetRowCount(), c.rows) << c.text;
        for (int r = 0; r < c.rows; ++r) {
            EXPECT_EQ(t.GetString(r, 0), c.codes[static_cast<size_t>(r)]) << c.text;
            // Only "=1|" starts with a key, so its first row alone has a count of 1.
            EXPECT_EQ(t.GetInt(r, 0), r == 0 && c.text[0] == '=' ? 1 : 0) << c.text;
        }
    }
}

TYPED_TEST(ColumnInfoListBaseTest, EscapesAndOctalCodes) {
    struct Case {
        const char* text;
        const char* code;
    };
    // At most three octal digits are taken: "\1011" is 'A' followed by '1', and 777, which is 511,
    // keeps its low 8 bits, 0xFF. A code for '|' gives data, not a separator. A backslash before
    // another character is dropped, and one at the very end is kept.
    const Case cases[] = {
        {"C\\174D", "C|D"}, {"\\101\\102", "AB"}, {"\\1011", "A1"}, {"\\q\\=", "q="},
        {"end\\", "end\\"}, {"\\\\", "\\"},       {"\\7x", "\7x"},  {"\\777", "\xFF"},
    };
    for (const auto& c : cases) {
        ExampleTable<TypeParam> t;
        t.AppendText(c.text);
        ASSERT_EQ(t.GetRowCount(), 1) << c.text;
        EXPECT_EQ(t.GetString(0, 0), c.code) << c.text;
    }
    // Only the separator, the backslash and key characters in use are escaped. '%' is no key of
    // this table and stays as it is.
    EXPECT_EQ(this->table.EscapeText("a|b\\c=d~e#f%g"), "a\\|b\\\\c\\=d\\~e\\#f%g");
    EXPECT_EQ(this->table.EscapeText("plain"), "plain");
}

TYPED_TEST(ColumnInfoListBaseTest, NumbersParseLikeTheCLibrary) {
    struct Case {
        const char* text;
        int32_t count;
        double rate;
    };
    // Leading blanks and a sign are accepted, and reading stops at the first character that does
    // not fit. Integers beyond the 32-bit range are clamped to its ends, and text without digits
    // gives 0.
    const Case cases[] = {
        {"=  -12abc", -12, 0.0},
        {"=+7", 7, 0.0},
        {"=x", 0, 0.0},
        {"=99999999999", INT_MAX, 0.0},
        {"=-99999999999", INT_MIN, 0.0},
        {"#1e3", 0, 1000.0},
        {"# 2.5x", 0, 2.5},
        {"#abc", 0, 0.0},
        {"#-0.125", 0, -0.125},
    };
    for (const auto& c : cases) {
        ExampleTable<TypeParam> t;
        t.AppendText(c.text);
        ASSERT_EQ(t.GetRowCount(), 1) << c.text;
        EXPECT_EQ(t.GetInt(0, 0), c.count) << c.text;
        EXPECT_EQ(t.GetDouble(0, 0), c.rate) << c.text;
    }
}

TYPED_TEST(ColumnInfoListBaseTest, AllDefaultRowIsWrittenAsColumnZerosDefault) {
    ColumnInfoListBase<TypeParam> t;
    t.AddIntColumn('=', 4, "n");
    t.AddStringColumn('~', "dflt", "s");
    t.AppendText("");
    std::string text;
    t.GetText(text, -1);
    // With every cell at its default the row would be empty text, so the default of the first
    // column is written out.
    EXPECT_EQ(text, "=4");
    // Leading rows that format to nothing get no separator, so they do not read back.
    ExampleTable<TypeParam> e;
    e.AppendText("||x");
    EXPECT_EQ(e.GetRowCount(), 3);
    EXPECT_EQ(e.Text(), "x");
    e.AppendText("");
    // Once some text has been written, a following default row adds its separator.
    EXPECT_EQ(e.Text(), "x|");
}

TYPED_TEST(ColumnInfoListBaseTest, EmptyCellWithNonEmptyDefault) {
    ColumnInfoListBase<TypeParam> t;
    t.AddStringColumn(0, "", "code");
    t.AddStringColumn('~', "dflt", "s");
    t.AddIntColumn('=', 0, "n");
    t.AppendText("a");
    // "a" left the second string at its default "dflt". The empty value differs from that, so its
    // key has to be written with nothing after it.
    t.UpdateString("", 0, 1);
    t.UpdateInt(5, 0, 0);
    std::string text;
    t.GetText(text, 0);
    EXPECT_EQ(text, "a~=5");
    // Another key follows within the row: it reads back empty.
    t.AppendText("a~=5");
    EXPECT_EQ(t.GetString(1, 1), "");
    // Before '|' or at the end it reads back as the default.
    t.AppendText("b~|c~");
    EXPECT_EQ(t.GetRowCount(), 4);
    EXPECT_EQ(t.GetString(2, 1), "dflt");
    EXPECT_EQ(t.GetString(3, 1), "dflt");
    // A first column left out reads back empty.
    t.AppendText("=9");
    EXPECT_EQ(t.GetString(4, 0), "");
}

TYPED_TEST(ColumnInfoListBaseTest, WithoutAPlainFirstColumn) {
    ColumnInfoListBase<TypeParam> t;
    t.AddIntColumn('=', 0, "n");
    t.AddStringColumn('~', "", "s");
    // Text before the first key of a row goes to column 0.
    EXPECT_EQ(t.AppendText("5~x"), 0);
    EXPECT_EQ(t.GetRowCount(), 1);
    EXPECT_EQ(t.GetInt(0, 0), 5);
    EXPECT_EQ(t.GetString(0, 0), "x");
    // A last row with no key anywhere before it is dropped.
    EXPECT_EQ(t.AppendText("7"), 1);
    EXPECT_EQ(t.GetRowCount(), 1);
    // Once a key was seen, later rows keep their bare text.
    t.AppendText("=1|8");
    EXPECT_EQ(t.GetRowCount(), 3);
    EXPECT_EQ(t.GetInt(2, 0), 8);
}

TYPED_TEST(ColumnInfoListBaseTest, MalformedRowsKeepEveryColumnAligned) {
    auto& t = this->table;
    // A key twice within a row keeps the last value; a row ending in a key is closed.
    t.AppendText("a=1=2~x|b=|c#");
    ASSERT_EQ(t.GetRowCount(), 3);
    EXPECT_EQ(t.GetInt(0, 0), 2);
    // The repeated key replaces the value within the row and does not push a second cell.
    EXPECT_EQ(t.GetString(0, 1), "x");
    EXPECT_EQ(t.GetString(1, 0), "b");
    EXPECT_EQ(t.GetInt(1, 0), 0);
    EXPECT_EQ(t.GetString(2, 0), "c");
    // Appending once more shows that the columns still have equal lengths: all cells of the new
    // row must land at index 3.
    t.AppendText("d=4");
    EXPECT_EQ(t.GetRowCount(), 4);
    EXPECT_EQ(t.GetString(3, 0), "d");
    EXPECT_EQ(t.GetInt(3, 0), 4);
    EXPECT_EQ(t.GetString(3, 1), "");

    // Two columns sharing 0xAD: both are written with it; reading fills the first of them.
    ColumnInfoListBase<TypeParam> shared;
    shared.AddIntColumn(kSharedColumnKey, 0, "a");
    shared.AddIntColumn(kSharedColumnKey, 0, "b");
    shared.AppendText("");
    shared.UpdateInt(1, 0, 0);
    shared.UpdateInt(2, 0, 1);
    std::string text;
    shared.GetText(text, -1);
    // The literal is split because a hex escape takes all the hex digits that follow, so "\xAD1"
    // would be read as one escape.
    EXPECT_EQ(text, "\xAD"
                    "1\xAD"
                    "2");
    shared.AppendText(text.c_str());
    EXPECT_EQ(shared.GetRowCount(), 2);
    // Both values were read into the first column with this key and the later one, 2, stays; the
    // second column gets its default.
    EXPECT_EQ(shared.GetInt(1, 0), 2);
    EXPECT_EQ(shared.GetInt(1, 1), 0);
}

TYPED_TEST(ColumnInfoListBaseTest, ColumnsAddedAfterRowsStartEmpty) {
    this->FillExample();
    auto& t = this->table;
    EXPECT_EQ(t.AddIntColumn('!', 3, "late"), 1);
    // Existing rows get no cell in the new column, so even its default 3 does not show and reads
    // give -1.
    EXPECT_EQ(t.GetInt(0, 1), -1);
    t.FillMissingCells(3);
    EXPECT_EQ(t.GetInt(0, 1), 3);
    // Row 0 has a cell after the call and row 1 still has none, so a single call does not complete
    // the whole column.
    EXPECT_EQ(t.GetInt(1, 1), -1);
}

// Copies

TYPED_TEST(ColumnInfoListBaseTest, CopySharesListenersButNotIndexes) {
    this->FillExample();
    auto& t = this->table;
    ASSERT_TRUE(t.AddIntIndex(0));
    t.Subscribe(&this->listener);
    auto copy = std::make_unique<ExampleTable<TypeParam>>(t);
    EXPECT_EQ(copy->Text(), kExampleText);
    EXPECT_EQ(copy->GetListId(), 0);
    // The copy reports to the listener subscribed to its source, but the change must not touch the
    // source's index: there, 3 is still found in row 0 and 8 nowhere.
    copy->UpdateInt(8, 0, 0);
    EXPECT_EQ(this->listener.Take(), (Strings{"IntCellChanged(0,0)"}));
    // The source's index did not hear the copy.
    EXPECT_EQ(t.FindRowByInt(3, 0, -1), 0);
    EXPECT_EQ(t.FindRowByInt(8, 0, -1), -1);

    // A copy that outlives its source and changes must not reach the source's index.
    this->table.Unsubscribe(&this->listener);
    {
        ExampleTable<TypeParam> source;
        source.AddRow("x", 1, "", 0.0);
        source.AddIntIndex(0);
        ExampleTable<TypeParam> survivor(source);
        ExampleTable<TypeParam> assigned;
        assigned = source;
        // A copy of a copy, which outlives both tables of this block and the index that belonged
        // to the source.
        copy = std::make_unique<ExampleTable<TypeParam>>(survivor);
        EXPECT_EQ(assigned.Text(), "x=1");
    }
    // If the index had been passed on together with the listeners, this update and the clearing
    // would call into a destroyed object.
    copy->UpdateInt(2, 0, 0);
    copy->ClearRows();
}

TYPED_TEST(ColumnInfoListBaseTest, AssignmentAppendsListenersAndCopiesContents) {
    this->FillExample();
    ExampleTable<TypeParam> other;
    RecordingListener otherListener;
    other.Subscribe(&otherListener);
    other.AddRow("q", 1, "", 0.0);
    // Drops the calls from AddRow, so that only later ones are compared.
    otherListener.Take();
    other = this->table;
    EXPECT_EQ(other.Text(), kExampleText);
    // Subscribed after the first assignment and before the second, so third takes this listener
    // over and other does not have it.
    this->table.Subscribe(&this->listener);
    ExampleTable<TypeParam> third;
    third = this->table;
    third.ClearRows();
    EXPECT_EQ(this->listener.Take(), (Strings{"RowsDeleting(0,3)", "ListCleared"}));
    other.ClearRows();
    // The target keeps its own listener through the assignment, and the assignment itself sent it
    // nothing: only the two calls from clearing are recorded.
    EXPECT_EQ(otherListener.Take(), (Strings{"RowsDeleting(0,3)", "ListCleared"}));
}

TYPED_TEST(ColumnInfoListBaseTest, CopyContentsKeepsOwnIndexesCurrent) {
    this->FillExample();
    ExampleTable<TypeParam> other;
    other.AddRow("q", 7, "", 0.0);
    other.AddIntIndex(0);
    EXPECT_EQ(other.FindRowByInt(7, 0, -1), 0);
    // The contents are replaced as a whole, and the index of the target has to follow: 7 moves
    // from row 0 to row 2, and 3 is now found in row 0.
    other.CopyContents(this->table);
    EXPECT_EQ(other.FindRowByInt(7, 0, -1), 2);
    EXPECT_EQ(other.FindRowByInt(3, 0, -1), 0);
}

} // namespace
} // namespace TheTovrik
