/*
 * Drives a grid control by calling its event handlers directly and by acting on its simulated
 * window, then checks the cells, the return values and what the attached container was told. The
 * fixture's own grid has 3 columns, 4 rows and no window; tests about creation, window clicks,
 * keys, layout or painting build a second grid under the fixture's parent window. The container
 * turns callbacks into strings and takes several of its answers from public fields. A test sets
 * the answer, attaches the container, triggers the event and compares the strings, so the moment
 * of attaching decides what gets recorded.
 */
#include "controls/GridKQCtrl.h"
#include "controls/GridContainer.h"
#include "controls/GridDropData.h"
#include "fields/BaseField.h"
#include "fields/FieldFlags.h"
#include "fields/FieldType.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/DC.h"
#include "platform/gui/GridView.h"
#include "platform/gui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// Every recorded string ends with the grid id, so "click 1 1 0 9" is column 1, row 1, button
// released, grid 9. Hints, edit starts, move requests and drags are answered but leave no string.
class RecordingContainer : public GridContainer {
public:
    int OnGridSetup(int id) override {
        calls.push_back("setup " + std::to_string(id));
        return setupHandled;
    }
    int OnSheetSetup(int sheet, int id) override {
        calls.push_back("sheet " + std::to_string(sheet) + " " + std::to_string(id));
        return 0;
    }
    // The rectangle and point are ignored, which is why the tests may pass nullptr for both when
    // they call the click handlers themselves.
    int OnGridClick(int col, long row, int updn, platform::RECT*, platform::POINT*, bool, int id) override {
        calls.push_back("click " + std::to_string(col) + " " + std::to_string(row) + " " +
                        std::to_string(updn) + " " + std::to_string(id));
        return clickHandled;
    }
    void OnCellTextEdited(int col, long row, std::string text, int id) override {
        calls.push_back("edited " + std::to_string(col) + " " + std::to_string(row) + " " + text + " " +
                        std::to_string(id));
    }
    int OnEditStarting(int, long, platform::Window**, int) override { return editAllowed; }
    // Both the text and the 0 differ from what the grid gives without a container, so a test can
    // tell whose answer it received.
    int OnCellHint(int, long, int, std::string* text, int) override {
        *text = "mine";
        return 0;
    }
    void OnGridKeyDown(platform::UINT* key, bool, int id) override {
        calls.push_back("key " + std::to_string(*key) + " " + std::to_string(id));
    }
    void OnCurrentCellChanged(int oldCol, int newCol, long oldRow, long newRow, int id) override {
        calls.push_back("cell " + std::to_string(oldCol) + " " + std::to_string(newCol) + " " +
                        std::to_string(oldRow) + " " + std::to_string(newRow) + " " + std::to_string(id));
    }
    // Reads through the grid and corner rectangles, so both must be valid pointers; the other
    // rectangles are not touched.
    void OnLayoutParts(platform::RECT* grid, platform::RECT*, platform::RECT*, platform::RECT* corner,
                       platform::RECT*, platform::RECT*, platform::RECT*, int id) override {
        calls.push_back("layout " + std::to_string(grid->right) + " " + std::to_string(corner->Width()) + " " +
                        std::to_string(id));
    }
    int CanMoveCurrentCell(int, long, int newCol, long, int) override { return newCol != refusedCol; }
    // The 7 differs from the 0 and 1 the grid answers with in these tests, so it shows up only if
    // the container's result is passed on.
    int OnDragOver(const GridDropData*, int, long, bool* handled) override {
        *handled = dragHandled;
        return 7;
    }

    std::vector<std::string> calls;
    // Nonzero tells the grid that the container has done the setup, and the grid then skips its
    // own defaults.
    int setupHandled = 0;
    int clickHandled = 0;
    int editAllowed = 1;
    bool dragHandled = false;
    // With -1, every move to a column from 0 up is allowed.
    int refusedCol = -1;
};

class GridKQCtrlTest : public ::testing::Test {
protected:
    // The parent window is created first because the tests hand it to CreateGridWindow. The counts
    // are set before the texts so that the cells exist when they are filled.
    GridKQCtrlTest() {
        parent.Create(nullptr, platform::RECT{0, 0, 400, 300}, "grid test");
        grid.SetNumberCols(3);
        grid.SetNumberRows(4);
        // Each text is the column digit followed by the row digit: column 0, row 2 holds "02".
        for (long row = 0; row < 4; ++row)
            for (int col = 0; col < 3; ++col)
                grid.SetCellTextAt(col, row, (std::to_string(col) + std::to_string(row)).c_str());
    }

    // Row -1 addresses the heading; the third argument is 1 for the press and 0 for the release.
    // Different columns for the two stand for dragging a heading rather than clicking it.
    void ClickHeading(int down, int up) {
        grid.OnTH_LClicked(down, -1, 1, nullptr, nullptr, false);
        grid.OnTH_LClicked(up, -1, 0, nullptr, nullptr, false);
    }

    // Each index goes through RowOfDataRow before the cell is read, so the vector follows the
    // current sort: after a descending sort on column 0 its first entry is "03".
    std::vector<std::string> Column(int col) {
        std::vector<std::string> texts;
        for (long dataRow = 0; dataRow < grid.GetNumberRows(); ++dataRow)
            texts.push_back(grid.GetCellTextAt(col, grid.RowOfDataRow(dataRow)));
        return texts;
    }

    KQGridCtrl grid;
    RecordingContainer receiver;
    platform::Window parent;
};

TEST_F(GridKQCtrlTest, SetUpWithoutAReceiverAppliesTheDefaults) {
    KQGridCtrl fresh;
    // The counts are passed as rows, then columns, the reverse of the column-first order used for
    // cell addresses. A failed creation ends the test, since the checks below would then mean
    // nothing.
    ASSERT_NE(fresh.CreateGridWindow(platform::RECT{0, 0, 300, 200}, &parent, 7, 3, 42), 0);
    EXPECT_EQ(fresh.GetNumberRows(), 7);
    EXPECT_EQ(fresh.GetNumberCols(), 3);
    EXPECT_EQ(fresh.GetGridId(), 42);
    EXPECT_EQ(fresh.GetDefFont().GetLogFont().lfFaceName, "Arial");
    EXPECT_EQ(fresh.GetDefFont().GetLogFont().lfHeight, 16);
    EXPECT_EQ(fresh.GetDefFont().GetLogFont().lfWeight, 500);
}

TEST_F(GridKQCtrlTest, AReceiverThatSetsTheGridUpReplacesTheDefaults) {
    KQGridCtrl fresh;
    receiver.setupHandled = 1;
    // The container has to be attached before the window is created, because the setup callbacks
    // are raised during creation.
    fresh.SetGridContainer(&receiver);
    fresh.CreateGridWindow(platform::RECT{0, 0, 300, 200}, &parent, 7, 3, 42);
    EXPECT_EQ(fresh.GetNumberRows(), 0);
    // Creation also lays the grid out. Those strings are dropped so that the comparison fixes only
    // the setup calls and their order.
    std::erase_if(receiver.calls, [](const std::string& call) { return call.starts_with("layout"); });
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"setup 42", "sheet 0 42"}));
}

TEST_F(GridKQCtrlTest, AHandledClickStartsNoDrag) {
    // Only column 0 gets the flag, so although the selection covers columns 0 and 1, the drag text
    // holds column 0 alone: "01", line feed, "02".
    grid.SetColFlagC(0, true);
    grid.SelectRange(0, 1, 1, 2);
    grid.OnLClicked(0, 1, 1, nullptr, nullptr, false);
    EXPECT_EQ(grid.GetDragText(), "01\n02");
    KQGridCtrl other;
    other.SetNumberCols(1);
    other.SetNumberRows(1);
    other.SetColFlagC(0, true);
    other.SetCellTextAt(0, 0, "x");
    // The cell has a text and its column has the flag, so the empty drag text below can be put
    // down to the container's nonzero answer.
    receiver.clickHandled = 1;
    other.SetGridContainer(&receiver);
    other.OnLClicked(0, 0, 1, nullptr, nullptr, false);
    EXPECT_EQ(other.GetDragText(), "");
    EXPECT_EQ(receiver.calls.back(), "click 0 0 1 0");
}

TEST_F(GridKQCtrlTest, DragTextJoinsCellsWithTabsAndLineFeeds) {
    grid.SetColFlagC(0, true);
    grid.SetColFlagC(2, true);
    grid.SelectRange(0, 0, 2, 1);
    // Column 1 lies inside the range but lacks the flag and leaves no empty field behind. No line
    // feed follows the last row.
    EXPECT_EQ(grid.GetSelectionDragText(), "00\t20\n01\t21");
}

TEST_F(GridKQCtrlTest, HeadingClicksSortAndAlternate) {
    // The first click on column 0 already sorts descending, as a repeated click would, and the
    // second turns to ascending. Moving to column 1 starts at ascending again instead of flipping
    // the direction, and only the next click there gives descending.
    const SortInfo keys[] = {{0, 0}, {1, 0}};
    grid.SetSortInfo(keys, 2);
    ClickHeading(0, 0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"03", "02", "01", "00"}));
    EXPECT_EQ(grid.GetLastSortedColumn(), 0);
    ClickHeading(0, 0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"00", "01", "02", "03"}));
    ClickHeading(1, 1);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"10", "11", "12", "13"}));
    ClickHeading(1, 1);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"13", "12", "11", "10"}));
}

TEST_F(GridKQCtrlTest, AFirstClickOnAnotherColumnSortsAscending) {
    const SortInfo keys[] = {{1, 0}};
    grid.SetSortInfo(keys, 1);
    ClickHeading(1, 1);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"10", "11", "12", "13"}));
    EXPECT_TRUE(grid.GetAscendingToggle());
}

TEST_F(GridKQCtrlTest, HeadingClicksSortOnlyNamedColumnsAndNotAfterAColumnDrag) {
    const SortInfo keys[] = {{0, 0}};
    grid.SetSortInfo(keys, 1);
    ClickHeading(2, 2);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"00", "01", "02", "03"}));
    // Pressing on column 1 and releasing on column 0 counts as a drag, so nothing is sorted even
    // though column 0 is a sort key. The descending result of the last click shows that the
    // ignored ones left the direction alone.
    grid.SetColumnMoving(true);
    ClickHeading(1, 0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"00", "01", "02", "03"}));
    ClickHeading(0, 0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"03", "02", "01", "00"}));
}

TEST_F(GridKQCtrlTest, ToolTipWithoutAReceiver) {
    std::string text;
    // Row 5 lies past the grid's 4 rows; the default hint is built from the numbers alone and does
    // not need the cell to exist.
    EXPECT_EQ(grid.OnHint(2, 5, 0, &text), 1);
    EXPECT_EQ(text, "Col:2 Row:5");
    grid.SetGridContainer(&receiver);
    EXPECT_EQ(grid.OnHint(2, 5, 0, &text), 0);
    EXPECT_EQ(text, "mine");
}

TEST_F(GridKQCtrlTest, DropEffectFollowsTheDragFlags) {
    // A tab moves one column right and a line feed starts the next row at the drop column. Dropped
    // at column 1, row 1, "a" goes to (1,1), "b" to (2,1) and "c" to (1,2).
    const GridDropData data{true, "a\tb\nc"};
    EXPECT_EQ(grid.DragEnter(data), 1);
    EXPECT_EQ(grid.DragOver(data, 1, 1), 0);
    grid.SetColFlagC(1, true);
    EXPECT_EQ(grid.DragOver(data, 1, 1), 1);
    EXPECT_EQ(grid.DragOver(data, 2, 1), 0);
    // The grid-wide flag admits column 2, whose own flag is still off.
    grid.SetGridFlagA(true);
    EXPECT_EQ(grid.DragOver(data, 2, 1), 1);
    EXPECT_EQ(grid.Drop(data, 1, 1), 1);
    EXPECT_EQ(grid.GetCellTextAt(1, 1), "a");
    EXPECT_EQ(grid.GetCellTextAt(2, 1), "b");
    EXPECT_EQ(grid.GetCellTextAt(1, 2), "c");
    EXPECT_EQ(grid.GetCurrentCol(), 1);
    // While the container leaves handled false, its 7 is ignored and the grid's own answer of 1
    // stands.
    grid.SetGridContainer(&receiver);
    EXPECT_EQ(grid.DragOver(data, 2, 1), 1);
    receiver.dragHandled = true;
    EXPECT_EQ(grid.DragOver(data, 2, 1), 7);
}

TEST_F(GridKQCtrlTest, CellComparisonIsNumericOnlyForNumericValueTypes) {
    CUGCell ten;
    ten.SetDoubleValue(10, "10");
    CUGCell nine;
    nine.SetDoubleValue(9, "9");
    // With value type 13 the texts are compared and "10" comes before "9"; with type 10 the
    // numbers are compared and 10 comes after 9.
    grid.SetColValueType(0, 13);
    EXPECT_EQ(grid.OnSortEvaluate(&ten, &nine, SortInfo::kAscending, 0), -1);
    grid.SetColValueType(0, 10);
    EXPECT_EQ(grid.OnSortEvaluate(&ten, &nine, SortInfo::kAscending, 0), 1);
    EXPECT_EQ(grid.OnSortEvaluate(&ten, &nine, SortInfo::kDescending, 0), -1);
    // In a descending sort a missing cell comes before a present one, whichever argument it is.
    // Two missing cells are equal.
    EXPECT_EQ(grid.OnSortEvaluate(nullptr, &nine, SortInfo::kDescending, 0), -1);
    EXPECT_EQ(grid.OnSortEvaluate(&ten, nullptr, SortInfo::kDescending, 0), 1);
    EXPECT_EQ(grid.OnSortEvaluate(nullptr, nullptr, SortInfo::kAscending, 0), 0);
}

TEST_F(GridKQCtrlTest, FinishedEditMarksTheFieldValueAsLocalManual) {
    BaseField field(5, nullptr, FT_GRIDCONTROL);
    grid.SetAttachedField(&field);
    EXPECT_EQ(grid.OnEditFinish(0, 0, nullptr, "x", false), 1);
    EXPECT_TRUE(field.GetChangeFlags().Test(FieldFlags::F_VALUE));
    EXPECT_EQ(field.GetManual(), BaseField::kManualLocal);
}

TEST_F(GridKQCtrlTest, EditedTextReachesTheReceiverOnlyWhenRecorded) {
    grid.SetGridContainer(&receiver);
    // Cell (1,2) already holds "12", so writing "12" again records nothing. Both calls return
    // false, so the result does not reveal whether the text was recorded.
    grid.GetStoredCell(1, 2)->ClearChanges();
    EXPECT_FALSE(grid.SetEditedCellText(1, 2, "12"));
    EXPECT_TRUE(receiver.calls.empty());
    EXPECT_FALSE(grid.SetEditedCellText(1, 2, "new"));
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"edited 1 2 new 0"}));
}

TEST_F(GridKQCtrlTest, DoubleClickEditsWhenTheGridOrTheCellAsks) {
    grid.OnDClicked(0, 0, nullptr, nullptr, false);
    EXPECT_FALSE(grid.IsEditing());
    grid.GetStoredCell(0, 0)->SetEditOnDoubleClick(true);
    grid.OnDClicked(0, 0, nullptr, nullptr, false);
    EXPECT_TRUE(grid.IsEditing());
    EXPECT_EQ(grid.FinishEdit("typed", false), 0);
    EXPECT_EQ(grid.GetCellTextAt(0, 0), "typed");
    grid.SetGridFlagB(true);
    EXPECT_TRUE(grid.GetChangedMask() & CUGCtrl::CHANGED_EDITDBLCLICK);
    // The grid flag would let cell (1,1) be edited, but the container's 0 overrules it.
    receiver.editAllowed = 0;
    grid.SetGridContainer(&receiver);
    grid.OnDClicked(1, 1, nullptr, nullptr, false);
    EXPECT_FALSE(grid.IsEditing());
}

TEST_F(GridKQCtrlTest, EditMovesOnOnlyIntoColumnsThatAllowIt) {
    int col = 2;
    long row = 0;
    EXPECT_EQ(grid.OnEditContinue(1, 0, &col, &row), 0);
    grid.SetColFlagB(2, true);
    EXPECT_EQ(grid.OnEditContinue(1, 0, &col, &row), 1);
}

TEST_F(GridKQCtrlTest, OptionSettersMarkTheGridMask) {
    grid.SetMultiSelect(true);
    grid.SetRowSelect(true);
    EXPECT_TRUE(grid.IsMultiCellSelect());
    EXPECT_TRUE(grid.IsMultiRowSelect());
    grid.SetGridFlagA(true);
    EXPECT_TRUE(grid.GetGridFlagA());
    // Exact equality also shows that setting the counts and texts in the fixture puts no bit into
    // this mask.
    EXPECT_EQ(grid.GetChangedMask(),
              CUGCtrl::CHANGED_MULTISELECT | CUGCtrl::CHANGED_ROWSELECT | CUGCtrl::CHANGED_DRAGDROP);
}

TEST_F(GridKQCtrlTest, AClickInTheWindowReachesTheReceiverWithTheCell) {
    KQGridCtrl shown;
    shown.SetGridContainer(&receiver);
    shown.CreateGridWindow(platform::RECT{0, 0, 300, 200}, &parent, 4, 3, 9);
    shown.GetGridWindow()->ClickCell(1, 1);
    // Other callbacks may come between press and release, so the press is searched for while the
    // release must be last.
    EXPECT_NE(std::find(receiver.calls.begin(), receiver.calls.end(), "click 1 1 1 9"), receiver.calls.end());
    EXPECT_EQ(receiver.calls.back(), "click 1 1 0 9");
    EXPECT_EQ(shown.GetCurrentCol(), 1);
    EXPECT_EQ(shown.GetCurrentRow(), 1);
}

TEST_F(GridKQCtrlTest, ArrowKeysStepOverHiddenRowsAndColumns) {
    KQGridCtrl shown;
    shown.SetGridContainer(&receiver);
    shown.CreateGridWindow(platform::RECT{0, 0, 300, 200}, &parent, 4, 3, 3);
    // With row 1 and column 1 hidden, one key press goes from 0 to 2.
    shown.SetRowFlag(1, false);
    shown.SetColFlagA(1, false);
    shown.GetGridWindow()->PressKey(platform::VK_DOWN);
    EXPECT_EQ(shown.GetCurrentRow(), 2);
    EXPECT_EQ(receiver.calls.back(), "cell 0 0 0 2 3");
    shown.GetGridWindow()->PressKey(platform::VK_RIGHT);
    EXPECT_EQ(shown.GetCurrentCol(), 2);
    // Left from column 2 skips hidden column 1 and asks for column 0, which is refused. The key
    // string then stays last because no cell change follows it.
    receiver.refusedCol = 0;
    shown.GetGridWindow()->PressKey(platform::VK_LEFT);
    EXPECT_EQ(shown.GetCurrentCol(), 2);
    EXPECT_EQ(receiver.calls.back(), "key " + std::to_string(platform::VK_LEFT) + " 3");
}

TEST_F(GridKQCtrlTest, NewBoundsLayTheGridOutAgain) {
    KQGridCtrl shown;
    shown.CreateGridWindow(platform::RECT{0, 0, 300, 200}, &parent, 2, 2, 4);
    shown.SetGridContainer(&receiver);
    shown.SetBounds(platform::RECT{10, 10, 210, 110});
    ASSERT_FALSE(receiver.calls.empty());
    // The window is 200 wide from 10 to 210, but the layout uses the window's own coordinates, so
    // the grid part ends at 199.
    EXPECT_EQ(receiver.calls.back(), "layout 199 " + std::to_string(shown.GetRowHeadingWidth()) + " 4");
    EXPECT_EQ(shown.GetGridWindow()->GetWindowRect(), (platform::RECT{10, 10, 210, 110}));
}

TEST_F(GridKQCtrlTest, HeadingTextsAreSetButNotRecorded) {
    EXPECT_EQ(grid.SetCellTextAt(1, -1, "Price"), 0);
    CUGCell heading;
    grid.GetCell(1, -1, &heading);
    EXPECT_EQ(heading.GetText(), "Price");
    int col;
    long row;
    CUGCell* cell;
    // The fixture's own writes count as edits and must be cleared first; otherwise the lookup
    // would find one of them instead of returning -1.
    grid.ClearEditedCells();
    grid.SetCellTextAt(0, -1, "Name");
    EXPECT_EQ(grid.GetFirstEditedCell(&col, &row, &cell), -1);
}

TEST_F(GridKQCtrlTest, TheWindowShowsVisibleRowsAndShownColumnsOnly) {
    KQGridCtrl shown;
    shown.CreateGridWindow(platform::RECT{0, 0, 300, 200}, &parent, 3, 3, 1);
    shown.SetCellBackColorAt(1, 0, platform::RGB(255, 0, 0));
    shown.SetCellBackColorAt(0, 2, platform::RGB(0, 255, 0));
    shown.SetColFlagA(0, false);
    shown.SetRowFlag(1, false);
    const auto bitmap = platform::Bitmap::CreateCompatible(300, 200);
    ASSERT_TRUE(shown.GetGridWindow()->PrintWindow(*bitmap));
    // GetCellRect counts shown columns and rows only, so its (0,0) is grid column 1, row 0, the
    // red cell.
    const platform::RECT first = shown.GetGridWindow()->GetCellRect(0, 0);
    EXPECT_EQ(bitmap->GetPixel(first.left + 5, first.top + 5), platform::RGB(255, 0, 0));
    int col = -1;
    long row = -1;
    // Five pixels below the first shown cell lies the next shown row. Row 1 is hidden, so the hit
    // must name row 2, in the grid's own numbering.
    EXPECT_EQ(shown.HitTest(platform::POINT{first.left + 5, first.bottom + 5}, &col, &row, nullptr),
              CUGCtrl::kSectionGrid);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(bitmap->GetPixel(250, 150), shown.OnGetDefBackColor(0));
}

} // namespace
} // namespace TheTovrik
