/*
 * Exercises the grid control's change tracking through its public calls: which cells the
 * edited-cell walk returns, which grid, column and row codes get marked, and what happens to those
 * records when rows are inserted, deleted or sorted. The fixture fills 3 columns by 6 rows and
 * then wipes the marks the filling left, so that a test sees its own edits alone. The grid's cell
 * calls take the column before the row, while the walk is collected as pairs of row and column, so
 * an expected {2, 1} is the cell written with (1, 2).
 */
#include "controls/GridCell.h"
#include "controls/GridCtrl.h"
#include "controls/GridDataSource.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace TheTovrik {
namespace {

class GridChangeTrackingTest : public ::testing::Test {
protected:
    // Each cell's text spells its position as column, colon, row, so cell (1, 2) holds "1:2" and a
    // cell that ends up in the wrong place can be told by its text. Marks live both on the cells
    // and in the grid's record of edited cells. Both are cleared, as SetCell itself records an
    // edit and the 18 filled cells would otherwise turn up in the tests' lists.
    GridChangeTrackingTest() {
        grid.SetNumberCols(3);
        grid.SetNumberRows(6);
        for (long row = 0; row < 6; ++row)
            for (int col = 0; col < 3; ++col) {
                CUGCell cell;
                cell.SetText((std::to_string(col) + ":" + std::to_string(row)).c_str());
                grid.SetCell(col, row, &cell);
                grid.GetStoredCell(col, row)->ClearChanges();
            }
        grid.ClearEditedCells();
    }

    // Runs the grid's own walk to its end. The calls take no cursor, so the position is kept in
    // the grid: GetFirstEditedCell restarts it, and a GetNextEditedCell made after this helper
    // continues from the end. A status other than 0 ends the loop.
    std::vector<std::pair<long, int>> EditedCells() {
        std::vector<std::pair<long, int>> cells;
        int col;
        long row;
        CUGCell* cell;
        for (int more = grid.GetFirstEditedCell(&col, &row, &cell); more == 0;
             more = grid.GetNextEditedCell(&col, &row, &cell))
            cells.emplace_back(row, col);
        return cells;
    }

    CUGCtrl grid;
};

TEST_F(GridChangeTrackingTest, EditedTextIsRecordedOnlyWhenItChanges) {
    // Cell (1, 2) already holds "1:2", so writing that text again returns false and leaves no
    // record.
    EXPECT_FALSE(grid.SetEditedCellText(1, 2, "1:2"));
    EXPECT_TRUE(EditedCells().empty());
    EXPECT_TRUE(grid.SetEditedCellText(1, 2, "new"));
    EXPECT_EQ(EditedCells(), (std::vector<std::pair<long, int>>{{2, 1}}));
    EXPECT_EQ(grid.GetCellTextAt(1, 2), "new");
}

TEST_F(GridChangeTrackingTest, EditedValueClearsTheValueState) {
    // Setting the state marks the cell, so the mark is dropped before the edit. The text passed
    // next equals the stored one, yet the call must report a change and put the state back to
    // normal.
    grid.GetStoredCell(0, 0)->SetValueState(CUGCell::VALUESTATE_ERROR);
    grid.GetStoredCell(0, 0)->ClearChanges();
    EXPECT_TRUE(grid.SetEditedCellNumber(0, 0, 0.0, "0:0"));
    EXPECT_EQ(grid.GetStoredCell(0, 0)->GetValueState(), CUGCell::VALUESTATE_NORMAL);
    // Writing 0 to a cell whose property was not set before counts as no change, so the first call
    // returns false and 4 is the first real edit.
    EXPECT_FALSE(grid.SetEditedCellPropB(0, 1, 0));
    EXPECT_TRUE(grid.SetEditedCellPropB(0, 1, 4));
    EXPECT_EQ(grid.GetCellPropB(0, 1), 4);
}

TEST_F(GridChangeTrackingTest, EditingACellThatIsNotStoredFails) {
    // Growing the grid to 7 rows does not store a cell in row 6, so the edit finds nothing to
    // change and returns false. Row 99 lies outside the grid and gives the same result.
    grid.SetNumberRows(7);
    EXPECT_FALSE(grid.SetEditedCellText(0, 6, "x"));
    EXPECT_FALSE(grid.SetEditedCellText(0, 99, "x"));
}

TEST_F(GridChangeTrackingTest, EnumerationWalksRowsThenColumnsAndEndsWithMinusOne) {
    // The cells are written in neither row nor column order, so the expected list shows that the
    // walk sorts by row first and then by column, whatever the order of the edits.
    grid.SetCellTextAt(2, 4, "a");
    grid.SetCellTextAt(0, 4, "b");
    grid.SetCellTextAt(1, 1, "c");
    EXPECT_EQ(EditedCells(), (std::vector<std::pair<long, int>>{{1, 1}, {4, 0}, {4, 2}}));
    int col = 0;
    long row = 0;
    CUGCell* cell = nullptr;
    // EditedCells has already run the walk to its end. One more step returns -1 and overwrites the
    // outputs, so the zeros set above must turn into -1 and the cell pointer stays null.
    EXPECT_EQ(grid.GetNextEditedCell(&col, &row, &cell), -1);
    EXPECT_EQ(col, -1);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(cell, nullptr);
}

TEST_F(GridChangeTrackingTest, StoppedRecordingRecordsNothing) {
    grid.StopRecording();
    // With recording stopped the edit still reaches the cell and returns true; the list alone
    // stays empty. The edit is not caught up on later, so after StartRecording the list holds one
    // cell and not two.
    EXPECT_TRUE(grid.SetEditedCellText(0, 0, "x"));
    EXPECT_TRUE(EditedCells().empty());
    grid.StartRecording();
    EXPECT_TRUE(grid.SetEditedCellText(0, 1, "y"));
    EXPECT_EQ(EditedCells().size(), 1u);
}

TEST_F(GridChangeTrackingTest, InsertingRowsMovesRecordedRowsDown) {
    grid.SetCellTextAt(0, 2, "a");
    grid.SetCellTextAt(0, 3, "b");
    grid.SetCellTextAt(0, 5, "c");
    // The count comes first and the position second: two rows go in at row 3. Row 2 lies above and
    // keeps its record, row 3 becomes 5 and row 5 becomes 7, and the grid grows from 6 rows to 8.
    EXPECT_EQ(grid.InsertRows(2, 3), 0);
    EXPECT_EQ(EditedCells(), (std::vector<std::pair<long, int>>{{2, 0}, {5, 0}, {7, 0}}));
    EXPECT_TRUE(grid.IsChanged(13));
    EXPECT_EQ(grid.GetCellTextAt(0, 5), "b");
    EXPECT_EQ(grid.GetNumberRows(), 8);
    // With 8 rows, position 9 is beyond the end, and the call is refused with 1.
    EXPECT_EQ(grid.InsertRows(1, 9), 1);
}

TEST_F(GridChangeTrackingTest, DeletingRowsDropsTheirRecordedCells) {
    grid.SetCellTextAt(0, 1, "a");
    grid.SetCellTextAt(0, 2, "b");
    grid.SetCellTextAt(0, 4, "c");
    // One row is deleted at row 2. Its record goes with it, row 1 keeps its key, and row 4 moves
    // up to 3.
    EXPECT_EQ(grid.DeleteRows(1, 2), 0);
    EXPECT_TRUE(grid.GetChangedMask() & CUGCtrl::CHANGED_ROWSDELETED);
    EXPECT_EQ(EditedCells(), (std::vector<std::pair<long, int>>{{1, 0}, {3, 0}}));
    int col;
    long row;
    CUGCell* cell;
    // Steps to the second record, row 3, to check that the renumbered key leads to the cell
    // holding "c" and not to the one that was at row 3 before.
    grid.GetFirstEditedCell(&col, &row, &cell);
    grid.GetNextEditedCell(&col, &row, &cell);
    EXPECT_EQ(cell->GetText(), "c");
    EXPECT_EQ(grid.GetCellTextAt(0, 3), "c");
}

// The map is keyed by data row: a sort moves the keys with the data, a deletion drops the deleted
// data rows' cells and renumbers the later ones, and every cell read afterwards is alive.
TEST_F(GridChangeTrackingTest, EditedCellsFollowASortAndADeletionToTheRightCells) {
    // Rows 2 and 5 stay unedited, so the recorded rows are not symmetrical and a wrong mapping
    // after the sort would show.
    for (long row : {0L, 1L, 3L, 4L})
        EXPECT_TRUE(grid.SetEditedCellText(1, row, "edited " + std::to_string(row)));
    const int cols[] = {0};
    const int descending[] = {SortInfo::kDescending};
    // Sorting column 0 from "0:5" down to "0:0" reverses the data: what was in data row n is now
    // in data row 5 - n.
    grid.SortByColumns(cols, 1, descending);
    // Data order now 0:5 ... 0:0, so rows 0, 1, 3, 4 hold data rows 5, 4, 2, 1.
    EXPECT_EQ(EditedCells(), (std::vector<std::pair<long, int>>{{1, 1}, {2, 1}, {4, 1}, {5, 1}}));
    CUGCell changed;
    changed.SetText("set after the sort");
    // SetCell takes a row record, and record 0 still holds data row 5 of this order as rows are
    // numbered from the other end; the new record is therefore {5, 2} and not {0, 2}.
    grid.SetCell(2, 0, &changed);
    EXPECT_EQ(EditedCells(), (std::vector<std::pair<long, int>>{{1, 1}, {2, 1}, {4, 1}, {5, 1}, {5, 2}}));
    // The row records 3 and 4 hold data rows 2 and 1.
    EXPECT_EQ(grid.DeleteRows(2, 3), 0);
    // Deleting data rows 1 and 2 removes the records {1, 1} and {2, 1}. The keys above them drop
    // by two, so 4 becomes 2 and 5 becomes 3, for both cells of that row.
    EXPECT_EQ(EditedCells(), (std::vector<std::pair<long, int>>{{2, 1}, {3, 1}, {3, 2}}));
    // Row record 0 holds data row 3 now.
    EXPECT_EQ(grid.DeleteRows(1, 0), 0);
    // Data row 3 goes with both its cells, while data row 2 lies before it and keeps its key. That
    // survivor began as row 1, moved to 4 in the sort and to 2 in the deletion, which is why its
    // text is "edited 1".
    EXPECT_EQ(EditedCells(), (std::vector<std::pair<long, int>>{{2, 1}}));
    std::vector<std::string> texts;
    int col;
    long dataRow;
    CUGCell* cell;
    // The walk returns data rows. The data source is addressed by them directly, but GetCellTextAt
    // wants a row record, so RowOfDataRow has to translate first. The pointer comparison checks
    // that the walk returns the stored cell itself, not a stale or copied one.
    for (int more = grid.GetFirstEditedCell(&col, &dataRow, &cell); more == 0;
         more = grid.GetNextEditedCell(&col, &dataRow, &cell)) {
        EXPECT_EQ(cell, grid.GetDefaultDataSource()->GetStoredCell(col, dataRow));
        EXPECT_EQ(grid.GetCellTextAt(col, grid.RowOfDataRow(dataRow)), cell->GetText());
        texts.push_back(cell->GetText());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"edited 1"}));
}

TEST_F(GridChangeTrackingTest, GridSettersSetTheirChangedBitsAndCheckBounds) {
    EXPECT_EQ(grid.SetColumnHeadingHeight(1025), 1);
    // A refused value must leave no mark. This also relies on the fixture leaving the grid's mask
    // at 0.
    EXPECT_EQ(grid.GetChangedMask(), 0u);
    EXPECT_EQ(grid.SetColumnHeadingHeight(40), 0);
    EXPECT_EQ(grid.GetColumnHeadingHeight(), 40);
    EXPECT_EQ(grid.SetDefRowHeight(0), 1);
    EXPECT_EQ(grid.SetDefRowHeight(1025), 1);
    EXPECT_EQ(grid.SetDefRowHeight(18), 0);
    EXPECT_EQ(grid.SetDefColWidth(-1), 1);
    grid.SetGridFlagA(true);
    grid.SetGridFlagB(true);
    grid.EnableMultiSelect(true);
    grid.SetRowSelection(true);
    grid.SetColumnMoving(true);
    grid.SetGridFlagE(2);
    grid.SetGridFlagF(false);
    grid.SetUniformRowHeight(true);
    // The comparison is for the whole mask, so a refused call such as SetDefColWidth(-1) would be
    // noticed if it left a bit behind.
    EXPECT_EQ(grid.GetChangedMask(), CUGCtrl::CHANGED_TOPHEADINGHEIGHT | CUGCtrl::CHANGED_DEFROWHEIGHT |
                                         CUGCtrl::CHANGED_DRAGDROP | CUGCtrl::CHANGED_EDITDBLCLICK |
                                         CUGCtrl::CHANGED_MULTISELECT | CUGCtrl::CHANGED_ROWSELECT |
                                         CUGCtrl::CHANGED_COLUMNMOVING | CUGCtrl::CHANGED_SIZINGMODE |
                                         CUGCtrl::CHANGED_DEFAULTBORDER | CUGCtrl::CHANGED_UNIFORMROWHEIGHT);
    // IsChanged and MarkChanged take a code number, not a mask. Code 2 stays clear until it is
    // marked by hand, since no accepted call above belongs to it.
    EXPECT_TRUE(grid.IsChanged(3));
    EXPECT_FALSE(grid.IsChanged(2));
    grid.MarkChanged(2);
    EXPECT_TRUE(grid.IsChanged(2));
}

TEST_F(GridChangeTrackingTest, HeadingHeightRescalesTheHeadingRows) {
    grid.SetTopHeadingRows(2);
    EXPECT_EQ(grid.GetColumnHeadingHeight(), 40);
    // The two heading rows share the total height, so going from 40 to 30 leaves 15 for each.
    grid.SetColumnHeadingHeight(30);
    EXPECT_EQ(grid.GetTopHeadingRowHeight(0), 15);
    EXPECT_EQ(grid.GetTopHeadingRowHeight(1), 15);
    EXPECT_EQ(grid.SetRowHeadingWidth(60), 0);
    EXPECT_EQ(grid.GetRowHeadingWidth(), 60);
    EXPECT_TRUE(grid.GetChangedMask() & CUGCtrl::CHANGED_SIDEHEADINGWIDTH);
}

TEST_F(GridChangeTrackingTest, ColumnSettersMarkTheirCodesOnlyOnChange) {
    // One column setter with the code it must mark. The lambdas capture nothing, so they convert
    // to plain function pointers and can be run twice with the same value.
    struct Case {
        const char* name;
        int (*set)(CUGCtrl&);
        int code;
    };
    const Case cases[] = {
        {"value type", [](CUGCtrl& g) { return g.SetColValueType(1, 10); }, CUGCtrl::COL_VALUETYPE},
        {"text colour", [](CUGCtrl& g) { return g.SetColTextColor(1, 0x10); }, CUGCtrl::COL_TEXTCOLOR},
        {"back colour", [](CUGCtrl& g) { return g.SetColBackColor(1, 0x20); }, CUGCtrl::COL_BACKCOLOR},
        {"width", [](CUGCtrl& g) { return g.SetColWidth(1, 90); }, CUGCtrl::COL_WIDTH},
        {"prop b", [](CUGCtrl& g) { return g.SetColPropB(1, 3); }, CUGCtrl::COL_PROPB},
        {"state", [](CUGCtrl& g) { return g.SetColValueState(1, 2); }, CUGCtrl::COL_VALUESTATE},
        {"extra", [](CUGCtrl& g) { return g.SetColExtraText(1, "Key"); }, CUGCtrl::COL_EXTRATEXT},
        {"alignment", [](CUGCtrl& g) { return g.SetColAlignment(1, 2); }, CUGCtrl::COL_ALIGNMENT},
        {"flag b", [](CUGCtrl& g) { return g.SetColFlagB(1, true); }, CUGCtrl::COL_FLAGB},
        {"flag a", [](CUGCtrl& g) { return g.SetColFlagA(1, false); }, CUGCtrl::COL_FLAGA},
        {"cell type", [](CUGCtrl& g) { return g.SetColCellType(1, 2); }, CUGCtrl::COL_CELLTYPE},
        {"cell type ex", [](CUGCtrl& g) { return g.SetColCellTypeEx(1, 32); }, CUGCtrl::COL_CELLTYPEEX},
        {"flag c", [](CUGCtrl& g) { return g.SetColFlagC(1, true); }, CUGCtrl::COL_FLAGC},
    };
    for (const Case& c : cases) {
        // The first call must set exactly its own bit, so a setter that also marks a neighbouring
        // code fails. After that bit is cleared, the same call repeats the same value and must
        // leave the mask at 0.
        grid.ClearColChanges(1);
        EXPECT_EQ(c.set(grid), 0) << c.name;
        EXPECT_EQ(grid.GetColChanges(1), uint32_t{1} << c.code) << c.name;
        grid.ClearColChange(1, c.code);
        c.set(grid);
        EXPECT_EQ(grid.GetColChanges(1), 0u) << c.name;
    }
    // The columns are 0 to 2, so column 3 is refused with 1. The flag getters also answer 1 for a
    // column outside the grid.
    EXPECT_EQ(grid.SetColWidth(3, 10), 1);
    EXPECT_EQ(grid.GetColFlagA(3), 1);
    EXPECT_EQ(grid.GetColFlagB(-1), 1);
}

TEST_F(GridChangeTrackingTest, ExtraTextDifferingOnlyInCaseIsNoChange) {
    grid.SetColExtraText(0, "Name");
    // The first text marks the column. Without this clearing, that mark would still be there when
    // the second text is checked.
    grid.ClearColChanges(0);
    grid.SetColExtraText(0, "NAME");
    EXPECT_FALSE(grid.IsColChanged(0, CUGCtrl::COL_EXTRATEXT));
    grid.SetRowExtraText(0, "Name");
    grid.ClearRowChanges(0);
    grid.SetRowExtraText(0, "name");
    EXPECT_FALSE(grid.IsRowChanged(0, CUGCtrl::ROW_EXTRATEXT));
}

TEST_F(GridChangeTrackingTest, RowHeightZeroIsStoredWithoutAChangeMark) {
    // The height 0 is kept and read back, but code that goes by the row's marks will not hear of
    // it; the later height of 30 is marked as usual.
    EXPECT_EQ(grid.SetRowHeight(2, 0), 0);
    EXPECT_EQ(grid.GetRowHeight(2), 0);
    EXPECT_FALSE(grid.IsRowChanged(2, CUGCtrl::ROW_HEIGHT));
    grid.SetRowHeight(2, 30);
    EXPECT_TRUE(grid.IsRowChanged(2, CUGCtrl::ROW_HEIGHT));
}

TEST_F(GridChangeTrackingTest, UniformHeightsChangeTheUniformHeight) {
    // While heights are uniform, setting row 1 gives row 4 the same 33. Row 4 keeps it after the
    // switch is turned off, so the value went to the common height and not to row 1 alone.
    grid.SetUniformRowHeight(true);
    grid.SetRowHeight(1, 33);
    EXPECT_TRUE(grid.IsRowChanged(1, CUGCtrl::ROW_HEIGHT));
    EXPECT_EQ(grid.GetRowHeight(4), 33);
    grid.SetUniformRowHeight(false);
    EXPECT_EQ(grid.GetRowHeight(4), 33);
}

TEST_F(GridChangeTrackingTest, HidingTheCurrentRowMovesToTheNearestVisibleRowAbove) {
    // Row 2 is hidden first, so when the current row 3 goes too, the search upwards has to pass
    // over 2 and stops at 1.
    grid.GotoCell(0, 3);
    grid.SetRowFlag(2, false);
    grid.SetRowFlag(3, false);
    EXPECT_TRUE(grid.IsRowChanged(3, CUGCtrl::ROW_SHOWN));
    EXPECT_EQ(grid.GetCurrentRow(), 1);
    // From row 0 there is nothing above to move to, so the search goes down instead; rows 1, 2 and
    // 3 are hidden by now, which leaves row 4.
    grid.GotoCell(0, 0);
    grid.SetRowFlag(1, false);
    grid.SetRowFlag(0, false);
    EXPECT_EQ(grid.GetCurrentRow(), 4);
}

TEST_F(GridChangeTrackingTest, DefaultCellsShowTheirValueStates) {
    // A state set on a column or a row does not hide the text of a cell stored there: "1:0" and
    // "0:2" are still shown.
    grid.SetColValueState(1, CUGCell::VALUESTATE_NA);
    CUGCell shown;
    grid.GetCell(1, 0, &shown);
    EXPECT_EQ(shown.GetText(), "1:0");
    grid.SetRowValueState(2, CUGCell::VALUESTATE_ERROR);
    grid.GetCell(0, 2, &shown);
    EXPECT_EQ(shown.GetText(), "0:2");
    // This cell carries a state but no text, and storing it replaces "0:3", so the shown text is
    // empty.
    CUGCell stored;
    stored.SetValueState(CUGCell::VALUESTATE_BLANK);
    grid.SetCell(0, 3, &stored);
    grid.GetCell(0, 3, &shown);
    EXPECT_EQ(shown.GetText(), "");
}

TEST_F(GridChangeTrackingTest, ColumnStateShowsOnAnEmptyCell) {
    // Row 6 has no stored cell, so the column's state is what shows there, as "N/A".
    grid.SetNumberRows(7);
    grid.SetColValueState(1, CUGCell::VALUESTATE_NA);
    CUGCell shown;
    grid.GetCell(1, 6, &shown);
    EXPECT_EQ(shown.GetText(), "N/A");
}

TEST_F(GridChangeTrackingTest, RedrawSwitchStopsRedrawRequests) {
    // Taken as a base for comparison, because filling the grid may have asked for redraws already.
    const int before = grid.GetRedrawCount();
    grid.EnableRedraw(false);
    grid.SetCellTextAt(0, 0, "x");
    EXPECT_EQ(grid.GetRedrawCount(), before);
    grid.EnableRedraw(true);
    grid.SetCellTextAt(0, 0, "y");
    EXPECT_GT(grid.GetRedrawCount(), before);
}

TEST_F(GridChangeTrackingTest, ANewValueWidensAColumnThatAsksForIt) {
    // A width of 10 is too narrow for the text, so the column must grow past 10 plus the margin.
    // Column 1 gets the same text without the widening flag and must keep the default width.
    grid.SetColWidth(2, 10);
    grid.SetColCellTypeEx(2, CUGCtrl::UGCT_EX_WIDENTOFIT);
    EXPECT_TRUE(grid.SetEditedCellText(2, 0, "a rather long text for a column"));
    EXPECT_GT(grid.GetColWidth(2), 10 + CUGCtrl::kWidenMargin);
    EXPECT_TRUE(grid.SetEditedCellText(1, 0, "a rather long text for a column"));
    EXPECT_EQ(grid.GetColWidth(1), grid.GetDefColWidth());
}

TEST_F(GridChangeTrackingTest, ANewValueWidensItsColumnWhereverTheCellTakesItsTypeFrom) {
    // Two further places the widening flag can come from, besides the column setting tested above.
    // A std::function holds the call that puts the flag there.
    const struct {
        const char* where;
        std::function<void(CUGCtrl&)> ask;
    } cases[] = {
        {"the grid's default", [](CUGCtrl& g) { g.GetGridDefault()->SetCellTypeEx(CUGCtrl::UGCT_EX_WIDENTOFIT); }},
        {"the cell itself",
         [](CUGCtrl& g) {
             CUGCell cell;
             // The cell is copied, changed and stored back, so the flag is added to what the cell
             // already holds.
             g.GetCellCopy(1, 2, &cell);
             cell.SetCellTypeEx(CUGCtrl::UGCT_EX_WIDENTOFIT);
             g.SetCell(1, 2, &cell);
         }},
    };
    for (const auto& c : cases) {
        // A new grid for each case keeps a flag set on one grid's default from widening the column
        // in the next case.
        CUGCtrl widened;
        widened.SetNumberCols(3);
        widened.SetNumberRows(6);
        widened.SetColWidth(1, 10);
        const CUGCell stored;
        // An edit fails on a cell that is not stored, so an empty one is put there first. It has
        // no flag of its own, which leaves the first case to the grid's default.
        widened.SetCell(1, 2, &stored);
        c.ask(widened);
        EXPECT_TRUE(widened.SetEditedCellText(1, 2, "a rather long text for a column")) << c.where;
        EXPECT_GT(widened.GetColWidth(1), 10 + CUGCtrl::kWidenMargin) << c.where;
    }
}

} // namespace
} // namespace TheTovrik
