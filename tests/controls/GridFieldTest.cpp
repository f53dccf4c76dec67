/*
 * Tests the grid field's cells, counts, headings, text form and cloning, and then its property
 * peer. A cell's data type, its own or else its column's, decides which setter may write to it,
 * and a write that is refused leaves no value mark. Growing and shrinking go through the count
 * setters, which also reset some of the dropped cells. The tests clear the change flags after
 * set-up, since they report whatever happened since the last clearing. The last two tests reach
 * the same field by property name, as text.
 */
#include "controls/GridField.h"
#include "controls/GridFieldPropertyPeer.h"
#include "controls/GridFieldRegistration.h"
#include "peers/BaseFieldPropertyPeer.h"
#include "peers/FieldPeerRegistration.h"
#include "fields/FieldFlags.h"
#include "fields/FieldType.h"
#include "util/KQDate.h"
#include "util/SystemClock.h"
#include "util/ValueFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace TheTovrik {
namespace {

class GridFieldTest : public ::testing::Test {
protected:
    // Five columns and three rows make column 5 and row 3 the first indexes outside the grid.
    GridFieldTest() : grid(7, nullptr, FT_GRIDCONTROL) {
        grid.SetNumberCols(5);
        grid.SetNumberRows(3);
        grid.GetChangeFlags().Clear();
    }
    // Sets the type on the column in the control, where cells without a type of their own take it
    // from.
    void TypeColumn(int col, int type) { grid.Grid().SetColValueType(col, static_cast<short>(type)); }

    GridField grid;
};

enum class Setter { Int, Double, Date, Text, Command };

// Writes a fixed value with the chosen setter and passes on its answer, so that a table of cases
// can name setters as data.
bool Apply(GridField& grid, Setter setter, int col, long row) {
    switch (setter) {
    case Setter::Int:
        return grid.SetCellInt(col, row, 5);
    case Setter::Double:
        return grid.SetCellDouble(col, row, 2.5);
    case Setter::Date:
        return grid.SetCellDate(col, row, KQDate(2026, 11, 12));
    case Setter::Text:
        return grid.SetCellText(col, row, "abc");
    case Setter::Command:
        return grid.SetCellCommandText(col, row, "Cmd=1");
    }
    // Reached just for a value that is none of the enumerators.
    return false;
}

TEST_F(GridFieldTest, NewFieldIsAnEmptyTwoHundredSquare) {
    GridField fresh(1, nullptr, FT_GRIDCONTROL);
    EXPECT_EQ(fresh.GetWidth(), 200);
    EXPECT_EQ(fresh.GetHeight(), 200);
    EXPECT_EQ(fresh.GetNumberCols(), 0);
    EXPECT_EQ(fresh.GetNumberRows(), 0);
    EXPECT_FALSE(fresh.HasControl());
}

TEST_F(GridFieldTest, TypedSettersStoreOnlyIntoTheirDataType) {
    struct Case {
        int cellType;
        Setter setter;
        bool stored;
    };
    // Type 0 takes both text and commands but no integer. Types 13 and 37 are strict about each
    // other: plain text does not go into a command cell, nor a command into a text cell.
    const Case cases[] = {
        {10, Setter::Int, true},     {10, Setter::Double, false}, {10, Setter::Text, false},
        {11, Setter::Double, true},  {11, Setter::Int, false},    {12, Setter::Date, true},
        {12, Setter::Double, false}, {13, Setter::Text, true},    {13, Setter::Int, false},
        {13, Setter::Command, false}, {37, Setter::Command, true}, {37, Setter::Text, false},
        {0, Setter::Text, true},     {0, Setter::Command, true},  {0, Setter::Int, false},
    };
    for (const Case& c : cases) {
        // A new field for each case keeps an earlier case's type, value and marks from showing in
        // this one.
        GridField field(1, nullptr, FT_GRIDCONTROL);
        field.SetNumberCols(1);
        field.SetNumberRows(1);
        field.SetCellDataType(0, 0, c.cellType);
        field.GetChangeFlags().Clear();
        // The state is moved away from 0 first, so the 0 expected below proves that the setter put
        // it back, even when it refused the value.
        field.SetState(3);
        SCOPED_TRACE(std::to_string(c.cellType) + " setter " + std::to_string(static_cast<int>(c.setter)));
        EXPECT_EQ(Apply(field, c.setter, 0, 0), c.stored);
        EXPECT_EQ(field.GetChangeFlags().Test(FieldFlags::F_VALUE), c.stored);
        // The field's own state goes back to normal whatever the cell took.
        EXPECT_EQ(field.GetState(), 0);
    }
}

TEST_F(GridFieldTest, IntegerCellGetsTheNumberAndTheTextOfFormat1000) {
    grid.SetCellDataType(0, 0, GridField::kTypeInt);
    ASSERT_TRUE(grid.SetCellInt(0, 0, 5));
    EXPECT_EQ(grid.GetCellInt(0, 0), 5);
    // Writing the number also fills the cell's text. The expected text comes from the formatter
    // itself, so the test does not fix its exact look.
    EXPECT_EQ(grid.Grid().GetCellTextAt(0, 0), ValueFormat::Instance().FormatInt(5, 1000));
    // The same value again is no change.
    grid.GetChangeFlags().Clear();
    // The cell's own change record is emptied as well as the field's flags, so that the repeated
    // write starts from a cell with no pending change.
    grid.Grid().GetStoredCell(0, 0)->ClearChanges();
    EXPECT_FALSE(grid.SetCellInt(0, 0, 5));
    EXPECT_FALSE(grid.GetChangeFlags().Test(FieldFlags::F_VALUE));
}

TEST_F(GridFieldTest, ColumnDataTypeDecidesForCellsWithoutTheirOwn) {
    TypeColumn(2, GridField::kTypeDouble);
    // The cell was given no type, so this works only through the type set on column 2.
    EXPECT_TRUE(grid.SetCellDouble(2, 1, 101.5));
    EXPECT_DOUBLE_EQ(grid.GetCellDouble(2, 1), 101.5);
    // The text getter goes by the data type too: a double cell answers with an empty string
    // although it holds 101.5.
    EXPECT_EQ(grid.GetCellText(2, 1), "");
}

TEST_F(GridFieldTest, IndexesAtOrBeyondTheCountsGiveDefaults) {
    grid.SetCellDataType(0, 0, GridField::kTypeInt);
    grid.GetChangeFlags().Clear();
    // One index at a time is wrong, first just past the end and then just below zero, so each
    // bound is tested by itself.
    for (auto [col, row] : {std::pair<int, long>{5, 0}, {0, 3}, {-1, 0}, {0, -1}}) {
        SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
        EXPECT_FALSE(grid.SetCellInt(col, row, 1));
        EXPECT_FALSE(grid.SetCellText(col, row, "x"));
        EXPECT_EQ(grid.GetCellInt(col, row), 0);
        EXPECT_EQ(grid.GetCellDouble(col, row), 0.0);
        EXPECT_EQ(grid.GetCellText(col, row), "");
        EXPECT_EQ(grid.GetCellFormat(col, row), 0);
        EXPECT_EQ(grid.GetCellValueState(col, row), 0);
        // The default for a date is today's date and not a zero value, so a caller cannot tell a
        // missing cell by the date alone.
        EXPECT_EQ(grid.GetCellDate(col, row).AsDouble(), SystemClock::Today(false).AsDouble());
    }
    // Checked after the loop, so it covers the refused writes of all four index pairs.
    EXPECT_FALSE(grid.GetChangeFlags().Test(FieldFlags::F_VALUE));
}

TEST_F(GridFieldTest, DateCellOutsideTheDateRangeReadsAsNotAvailable) {
    grid.SetCellDataType(1, 1, GridField::kTypeDate);
    // The number is put in through the control, because SetCellDate takes a KQDate and not a raw
    // number like 1e12.
    grid.Grid().SetEditedCellNumber(1, 1, 1e12, "far");
    EXPECT_EQ(grid.GetCellDate(1, 1).AsDouble(), KQDate(1901, 0, 1).AsDouble());
    EXPECT_EQ(grid.GetCellValueState(1, 1), 2);
}

TEST_F(GridFieldTest, ShrinkingColumnsResetsTheDroppedCellsAndMarks38) {
    // Columns 3 and 4 are the ones to be dropped; they get one cell of each of the five data
    // types, so the outcome can be compared by type.
    grid.SetCellDataType(3, 0, GridField::kTypeInt);
    grid.SetCellDataType(3, 1, GridField::kTypeDate);
    grid.SetCellDataType(3, 2, GridField::kTypeDouble);
    grid.SetCellDataType(4, 0, GridField::kTypeString);
    grid.SetCellDataType(4, 1, GridField::kTypeCommand);
    grid.SetCellInt(3, 0, 9);
    grid.SetCellDate(3, 1, KQDate(2026, 1, 2));
    grid.SetCellDouble(3, 2, 4.5);
    grid.SetCellText(4, 0, "gone");
    grid.SetCellCommandText(4, 1, "Keep=1");
    CUGCtrl& kit = grid.Grid();
    // Filling the cells left traces in three places: the edited-cell map, the cells' own change
    // records and the field's flags. All three are emptied so that what follows shows just the
    // shrink.
    kit.ClearEditedCells();
    for (auto [col, row] : {std::pair<int, long>{3, 0}, {3, 1}, {3, 2}, {4, 0}, {4, 1}})
        kit.GetStoredCell(col, row)->ClearChanges();
    grid.GetChangeFlags().Clear();

    ASSERT_TRUE(grid.SetNumberCols(3));
    EXPECT_TRUE(grid.GetChangeFlags().Test(GridField::F_GRIDCOLCOUNT));
    // The value is marked besides the column count, because dropped cells were reset to new
    // contents.
    EXPECT_TRUE(grid.GetChangeFlags().Test(FieldFlags::F_VALUE));
    EXPECT_EQ(grid.GetNumberCols(), 3);
    EXPECT_EQ(kit.GetNumberCols(), 3);
    // The edited-cell map shows which cells the shrink reset: the integer, double and string
    // cells; the date and command cells were left alone.
    std::vector<std::string> reset;
    int col = 0;
    long row = 0;
    CUGCell* cell = nullptr;
    // The map still lists cells by their old columns, 3 and 4, though the grid now has three
    // columns. The walk ends at status -1.
    for (int status = kit.GetFirstEditedCell(&col, &row, &cell); status != -1 && cell;
         status = kit.GetNextEditedCell(&col, &row, &cell))
        reset.push_back(std::to_string(col) + "," + std::to_string(row) + "=" + cell->GetText());
    // The cells come row by row: columns 3 and 4 of row 0, then column 3 of row 2. The reset texts
    // are zero in format 1000, an empty string, and zero in format 1002.
    EXPECT_EQ(reset, (std::vector<std::string>{"3,0=" + ValueFormat::Instance().FormatInt(0, 1000),
                                               "4,0=", "3,2=" + ValueFormat::Instance().FormatValue(0.0, 1002)}));
}

TEST_F(GridFieldTest, ShrinkingRowsKeepsTheCellsOfTheRowsThatStay) {
    grid.SetCellDataType(3, 0, GridField::kTypeInt);
    grid.SetCellDataType(4, 0, GridField::kTypeString);
    grid.SetCellInt(3, 0, 9);
    grid.SetCellText(4, 0, "kept");
    grid.GetChangeFlags().Clear();
    // Going from three rows to one keeps row 0, and its cells in columns 3 and 4 must survive with
    // their values.
    ASSERT_TRUE(grid.SetNumberRows(1));
    EXPECT_TRUE(grid.GetChangeFlags().Test(GridField::F_GRIDROWCOUNT));
    EXPECT_EQ(grid.GetCellInt(3, 0), 9);
    EXPECT_EQ(grid.GetCellText(4, 0), "kept");
}

TEST_F(GridFieldTest, TrackAllMarksAnUnchangedCount) {
    grid.SetTrackAllChanges(true);
    // The count is already 5, so the answer is false, yet with tracking on the column count is
    // marked.
    EXPECT_FALSE(grid.SetNumberCols(5));
    EXPECT_TRUE(grid.GetChangeFlags().Test(GridField::F_GRIDCOLCOUNT));
}

TEST_F(GridFieldTest, CountTheControlCannotHoldChangesNothing) {
    EXPECT_FALSE(grid.SetNumberCols(-1));
    // One more than the largest count is refused outright; the field does not fall back to the
    // largest one.
    EXPECT_FALSE(grid.SetNumberCols(GridField::kMaxCols + 1));
    EXPECT_FALSE(grid.SetNumberRows(-4));
    EXPECT_EQ(grid.GetNumberCols(), 5);
    EXPECT_EQ(grid.GetNumberRows(), 3);
    EXPECT_FALSE(grid.GetChangeFlags().Test(GridField::F_GRIDCOLCOUNT));
}

TEST_F(GridFieldTest, TextFormIsASingleLineFeedWithoutColumns) {
    GridField empty(1, nullptr, FT_GRIDCONTROL);
    empty.SetNumberRows(4);
    // Four rows add nothing here: without columns the text is not built up line by line.
    EXPECT_EQ(empty.GetText(), "\n");
}

TEST_F(GridFieldTest, TextFormCutsAndPadsCellsToEightCharacters) {
    GridField quotes(1, nullptr, FT_GRIDCONTROL);
    quotes.SetNumberCols(2);
    quotes.SetNumberRows(1);
    quotes.Grid().SetColumnHeadingHeight(20);
    ASSERT_TRUE(quotes.SetColHeadings("Bid|Ask"));
    quotes.SetCellText(0, 0, "101.5");
    quotes.SetCellText(1, 0, "0123456789");
    // The text opens with a line feed, then has the heading line and one line per row. "101.5" is
    // padded with three spaces to eight characters, and "0123456789" loses its last two.
    EXPECT_EQ(quotes.GetText(), "\n|Bid     |Ask     |\n|101.5   |01234567|\n");
}

TEST_F(GridFieldTest, HeadingsSetOnceAndJoinWithoutEmptyOnes) {
    grid.Grid().SetColumnHeadingHeight(20);
    EXPECT_TRUE(grid.SetColHeadings("A|B"));
    EXPECT_TRUE(grid.GetChangeFlags().Test(GridField::F_GRIDCOLHEADINGS));
    grid.GetChangeFlags().Clear();
    EXPECT_FALSE(grid.SetColHeadings("A|B"));
    EXPECT_FALSE(grid.GetChangeFlags().Test(GridField::F_GRIDCOLHEADINGS));
    EXPECT_EQ(grid.GetColHeading(1), "B");
    EXPECT_EQ(grid.GetColHeading(2), "");
    grid.SetColHeading(0, "");
    grid.SetColHeading(2, "C");
    // Columns 0, 3 and 4 are empty. The leading separator marks the empty first heading, but the
    // empty ones at the end add none.
    EXPECT_EQ(grid.GetColHeadings(), "|B|C");
}

TEST_F(GridFieldTest, CloneIsAnEmptyTableWithTheSameProperties) {
    grid.SetLeft(30);
    const std::unique_ptr<BaseField> copy = grid.Clone();
    // The pointer is borrowed from copy, which keeps ownership of the clone.
    auto* clone = dynamic_cast<GridField*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetLeft(), 30);
    // The original has five columns and three rows, so these zeros show that the counts are left
    // out of the copy.
    EXPECT_EQ(clone->GetNumberCols(), 0);
    EXPECT_EQ(clone->GetNumberRows(), 0);
}

} // namespace
} // namespace TheTovrik


namespace TheTovrik {
namespace {

// Works on an empty grid through its property peer. The grid is built as a member, before the
// constructor body registers the peers, so the peer has to be asked for after both registrations.
class GridPropertyPeerTest : public ::testing::Test {
protected:
    GridPropertyPeerTest() {
        FieldPeerRegistration::RegisterPropertyPeers();
        RegisterGridField();
        peer = grid.GetPropertyPeer();
    }
    // Looks the property up by its displayed name and returns the text that the peer writes for
    // it.
    std::string Text(const char* name) {
        std::string text;
        peer->GetPropertyText(peer->FindPropertyByName(name), text);
        return text;
    }

    GridField grid{3, nullptr, FT_GRIDCONTROL};
    BaseFieldPropertyPeer* peer = nullptr;
};

TEST_F(GridPropertyPeerTest, TheBarShowsTheCountsAndNoneOfTheGroupsTheGridTakesOver) {
    // Makes sure the grid got its own kind of peer rather than a general one.
    ASSERT_NE(dynamic_cast<GridFieldPropertyPeer*>(peer), nullptr);
    EXPECT_EQ(Text("Number Of Rows"), "0");
    EXPECT_EQ(Text("Number Of Cols"), "0");
    // Width still comes through, at the 200 a new grid starts with, so the grid's peer drops some
    // inherited properties and not the whole set.
    EXPECT_EQ(Text("Width"), "200");
    for (const char* gone : {"Title", "Tool Tip", "Paint Frame", "Alignment", "Title Justification",
                             "Title Fore Color", "Title Back Color", "Blink Interval"})
        EXPECT_EQ(peer->FindPropertyByName(gone), -1) << gone;
}

TEST_F(GridPropertyPeerTest, CountsParseWithTheirBase) {
    // The index is looked up once and stays usable while the count it stands for changes.
    const int cols = peer->FindPropertyByName("Number Of Cols");
    EXPECT_TRUE(peer->SetPropertyText(cols, "0x10"));
    EXPECT_EQ(grid.GetNumberCols(), 16);
    // The leading zero makes this octal, so "010" gives 8 and not 10, just as "0x10" gives 16
    // above.
    EXPECT_TRUE(peer->SetPropertyText(cols, "010"));
    EXPECT_EQ(grid.GetNumberCols(), 8);
    // Text that is no number is refused, and the count keeps the 8 from the call before.
    EXPECT_FALSE(peer->SetPropertyText(cols, "abc"));
    EXPECT_EQ(grid.GetNumberCols(), 8);
}

} // namespace
} // namespace TheTovrik
