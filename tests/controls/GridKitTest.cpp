/*
 * Acts on a grid's simulated window as a user would, with clicks, keys, wheel, drags and drops,
 * and checks which container callbacks are raised, how the cells change and what is painted. Show
 * must come first in a test: it creates and fills the grid and only then attaches the recorder, so
 * the notes begin with the test's own actions. The recorder writes each callback as its name
 * followed by numbers, and keeps texts in a separate list. Tests look for such notes with Saw or
 * SawSlot, and look at the painted result through Picture, Shows or the view's own cell lookup.
 */
#include "../common/ReferencePicture.h"
#include "controls/GridCell.h"
#include "controls/GridContainer.h"
#include "controls/GridDropData.h"
#include "controls/GridKQCtrl.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/GridView.h"
#include "platform/gui/Window.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// A space precedes each number, so {1, 2} gives " 1 2" and can be appended straight to a name. An
// empty list gives an empty string, which leaves notes such as "OnCornerDoubleClick" without a
// trailing space.
std::string Join(std::initializer_list<long> values) {
    std::string text;
    for (long value : values)
        text += " " + std::to_string(value);
    return text;
}

// Records every slot the kit raises, by name with its coordinates.
class SlotRecorder : public GridContainer {
public:
    int CanMoveCurrentCell(int oc, long orow, int nc, long nr, int) override {
        Note("CanMoveCurrentCell", {oc, orow, nc, nr});
        return 1;
    }
    // The move is noted before the answer is given, so a refused scroll leaves a note too.
    int CanScrollView(int ol, int nl, long ot, long nt, int) override {
        Note("CanScrollView", {ol, nl, ot, nt});
        return allowScroll;
    }
    // The third value is left out of the note, so "OnRowsPastEnd 40 1" means 40 rows and a step of
    // 1 past the last.
    void OnRowsPastEnd(long rows, long past, long, int) override { Note("OnRowsPastEnd", {rows, past}); }
    int CanSizeColumn(int col, int) override {
        Note("CanSizeColumn", {col});
        return 1;
    }
    void OnColumnSizing(int col, int*, int) override { Note("OnColumnSizing", {col}); }
    // Only the final width is kept; widths reported while the border is still moving are not
    // stored.
    void OnColumnSized(int col, int* width, int) override {
        Note("OnColumnSized", {col});
        sizedWidth = *width;
    }
    int CanSizeRow(long row, int) override {
        Note("CanSizeRow", {row});
        return 1;
    }
    void OnRowSizing(long row, int*, int) override { Note("OnRowSizing", {row}); }
    void OnRowSized(long row, int*, int) override { Note("OnRowSized", {row}); }
    int CanSizeTopHeading(int) override {
        Note("CanSizeTopHeading", {});
        return 1;
    }
    int CanSizeSideHeading(int) override {
        Note("CanSizeSideHeading", {});
        return 1;
    }
    int OnTopHeadingSizing(int*, int) override {
        Note("OnTopHeadingSizing", {});
        return 1;
    }
    int OnSideHeadingSizing(int*, int) override {
        Note("OnSideHeadingSizing", {});
        return 1;
    }
    int OnTopHeadingSized(int*, int) override {
        Note("OnTopHeadingSized", {});
        return 1;
    }
    int OnSideHeadingSized(int*, int) override {
        Note("OnSideHeadingSized", {});
        return 1;
    }
    void OnCurrentColumnChanged(int o, int n, int) override { Note("OnCurrentColumnChanged", {o, n}); }
    void OnCurrentRowChanged(long o, long n, int) override { Note("OnCurrentRowChanged", {o, n}); }
    void OnCurrentCellChanged(int oc, int nc, long orow, long nr, int) override {
        Note("OnCurrentCellChanged", {oc, nc, orow, nr});
    }
    void OnFirstVisibleColumnChanged(int o, int n, int) override { Note("OnFirstVisibleColumnChanged", {o, n}); }
    void OnFirstVisibleRowChanged(long o, long n, int) override { Note("OnFirstVisibleRowChanged", {o, n}); }
    // Edited texts, finished edits and entering drags all append to the same list, so its last
    // entry belongs to whichever came last.
    void OnCellTextEdited(int col, long row, std::string text, int) override {
        Note("OnCellTextEdited", {col, row});
        texts.push_back(text);
    }
    int OnGridClick(int col, long row, int updn, platform::RECT*, platform::POINT*, bool, int) override {
        Note("OnGridClick", {col, row, updn});
        return 0;
    }
    void OnGridRightClick(int col, long row, int updn, platform::RECT*, platform::POINT*, bool, int) override {
        Note("OnGridRightClick", {col, row, updn});
    }
    int OnGridDoubleClick(int col, long row, platform::RECT*, platform::POINT*, bool, int) override {
        Note("OnGridDoubleClick", {col, row});
        return 0;
    }
    void OnGridMouseMove(int col, long row, platform::POINT*, platform::UINT, bool, int) override {
        Note("OnGridMouseMove", {col, row});
    }
    // Heading notes drop the coordinate that does not vary. "OnTopHeadingClick 1 0" is therefore
    // column 1 and a release, not column 1, row 0.
    int OnTopHeadingClick(int col, long, int updn, platform::RECT*, platform::POINT*, bool, int) override {
        Note("OnTopHeadingClick", {col, updn});
        return 0;
    }
    void OnTopHeadingRightClick(int col, long, int updn, platform::RECT*, platform::POINT*, bool, int) override {
        Note("OnTopHeadingRightClick", {col, updn});
    }
    void OnTopHeadingDoubleClick(int col, long, platform::RECT*, platform::POINT*, bool, int) override {
        Note("OnTopHeadingDoubleClick", {col});
    }
    void OnSideHeadingClick(int, long row, int updn, platform::RECT*, platform::POINT*, bool, int) override {
        Note("OnSideHeadingClick", {row, updn});
    }
    void OnSideHeadingRightClick(int, long row, int updn, platform::RECT*, platform::POINT*, bool, int) override {
        Note("OnSideHeadingRightClick", {row, updn});
    }
    void OnSideHeadingDoubleClick(int, long row, platform::RECT*, platform::POINT*, bool, int) override {
        Note("OnSideHeadingDoubleClick", {row});
    }
    void OnCornerClick(int updn, platform::RECT*, platform::POINT*, bool, int) override {
        Note("OnCornerClick", {updn});
    }
    void OnCornerRightClick(int updn, platform::RECT*, platform::POINT*, bool, int) override {
        Note("OnCornerRightClick", {updn});
    }
    void OnCornerDoubleClick(platform::RECT*, platform::POINT*, bool, int) override { Note("OnCornerDoubleClick", {}); }
    void OnGridKeyDown(platform::UINT* key, bool, int) override { Note("OnGridKeyDown", {*key}); }
    void OnGridChar(platform::UINT* key, bool, int) override { Note("OnGridChar", {*key}); }
    void OnEditorKeyDown(platform::UINT* key, platform::Window*, int) override { Note("OnEditorKeyDown", {*key}); }
    // The last argument is not noted. "OnCellTypeEvent 7 1 1 3" reads as type 7, column 1, row 1,
    // message 3.
    int OnCellTypeEvent(long type, int col, long row, long msg, long, int) override {
        Note("OnCellTypeEvent", {type, col, row, msg});
        return 1;
    }
    int OnEditStarting(int col, long row, platform::Window**, int) override {
        Note("OnEditStarting", {col, row});
        return 1;
    }
    // A result of 0 keeps the key out of the editor. With rejectedKey at its default of 0, every
    // nonzero key is accepted.
    int OnEditKey(int col, long row, platform::Window*, platform::UINT* key, int) override {
        Note("OnEditKey", {col, row, *key});
        return *key != rejectedKey;
    }
    // The flag is noted as 1 for a cancelled edit and 0 for a committed one. The text is copied
    // into a string, so it must not be null.
    int OnEditFinished(int col, long row, platform::Window*, const char* text, bool cancelled, int) override {
        Note("OnEditFinished", {col, row, cancelled ? 1 : 0});
        texts.emplace_back(text);
        return 1;
    }
    // The proposed target is noted and left as it is, so accepting with 1 lets the edit go on to
    // the cell the grid chose.
    int OnEditMoveOn(int col, long row, int* newCol, long* newRow, int) override {
        Note("OnEditMoveOn", {col, row, *newCol, *newRow});
        return 1;
    }
    void OnMenuItem(int col, long row, int section, int item, int) override {
        Note("OnMenuItem", {col, row, section, item});
    }
    int CanShowMenu(int col, long row, int section, int) override {
        Note("CanShowMenu", {col, row, section});
        return 1;
    }
    int OnCellHint(int col, long row, int section, std::string* text, int) override {
        Note("OnCellHint", {col, row, section});
        *text = "hint";
        return 1;
    }
    int OnVScrollHint(long row, std::string*, int) override {
        Note("OnVScrollHint", {row});
        return 1;
    }
    int OnHScrollHint(int col, std::string*, int) override {
        Note("OnHScrollHint", {col});
        return 1;
    }
    void OnLayoutParts(platform::RECT*, platform::RECT*, platform::RECT*, platform::RECT*, platform::RECT*,
                       platform::RECT*, platform::RECT*, int) override {
        Note("OnLayoutParts", {});
    }
    int OnDrawFocusFrame(platform::DC*, platform::RECT*, int) override {
        Note("OnDrawFocusFrame", {});
        return 0;
    }
    void OnGridFocus(int section, int) override { Note("OnGridFocus", {section}); }
    void OnGridFocusLost(int section, int) override { Note("OnGridFocusLost", {section}); }
    int CanDragColumn(int col, int) override {
        Note("CanDragColumn", {col});
        return 1;
    }
    int CanMoveColumn(int from, int to, int) override {
        Note("CanMoveColumn", {from, to});
        return 1;
    }
    // Leaving handled false hands the decision back to the grid. The 0 returned here does not
    // block a drop, as the test that drops on a flagged column shows.
    int OnDragEnter(const GridDropData* data, bool* handled) override {
        Note("OnDragEnter", {});
        texts.push_back(data->text);
        *handled = false;
        return 0;
    }
    int OnDragOver(const GridDropData*, int col, long row, bool* handled) override {
        Note("OnDragOver", {col, row});
        *handled = false;
        return 0;
    }
    int OnDrop(const GridDropData*, int col, long row, bool* handled) override {
        Note("OnDrop", {col, row});
        *handled = false;
        return 0;
    }

    // The whole note must match: "OnCellHint 1 2" would not find "OnCellHint 1 2 0".
    bool Saw(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    // Matches the start of a note, for callbacks whose numbers do not matter. A name that begins
    // another one matches both: "OnGridFocus" would also find "OnGridFocusLost 1".
    bool SawSlot(const std::string& name) const {
        return std::any_of(calls.begin(), calls.end(),
                           [&](const std::string& call) { return call.rfind(name, 0) == 0; });
    }

    std::vector<std::string> calls;
    std::vector<std::string> texts;
    int allowScroll = 1;
    // Compared with the key passed to OnEditKey, so set it before typing begins.
    platform::UINT rejectedKey = 0;
    int sizedWidth = 0;

private:
    void Note(const std::string& name, std::initializer_list<long> values) { calls.push_back(name + Join(values)); }
};

// A grid of rows x cols in a window of the given size, every cell holding "c<col>r<row>".
class GridKitTest : public ::testing::Test {
protected:
    GridKitTest() { parent.Create(nullptr, platform::RECT{0, 0, 640, 480}, "grid kit"); }

    // The recorder is attached last, so the callbacks of creation, layout and filling are not
    // noted and the grid sets itself up with its defaults. Rows come before columns here, while
    // cell addresses are column first: column 2, row 1 holds "c2r1".
    void Show(int rows, int cols, int width, int height) {
        grid.CreateGridWindow(platform::RECT{0, 0, width, height}, &parent, rows, cols, 7);
        for (long row = 0; row < rows; ++row)
            for (int col = 0; col < cols; ++col)
                grid.SetCellTextAt(col, row, ("c" + std::to_string(col) + "r" + std::to_string(row)).c_str());
        grid.SetGridContainer(&slots);
    }

    // Dereferences the grid's window, so Show has to have run.
    platform::GridView& View() { return *grid.GetGridWindow(); }

    // Paints the client area into a new bitmap that the caller owns. Painting raises callbacks of
    // its own, such as OnDrawFocusFrame, so a call can add notes.
    std::unique_ptr<platform::Bitmap> Picture() {
        const platform::RECT rect = View().GetClientRect();
        auto bitmap = platform::Bitmap::CreateCompatible(rect.Width(), rect.Height());
        View().PrintWindow(*bitmap);
        return bitmap;
    }

    // A cell counts as shown only if its whole rectangle lies in the client area; one cut off at
    // the bottom or right edge does not. An empty rectangle means the view has no place for the
    // cell at present.
    bool Shows(int viewCol, int viewRow) {
        const platform::RECT cell = View().GetCellRect(viewCol, viewRow);
        const platform::RECT client = View().GetClientRect();
        return !cell.IsEmpty() && cell.top >= 0 && cell.bottom <= client.bottom && cell.left >= 0 &&
               cell.right <= client.right;
    }

    platform::Window parent;
    KQGridCtrl grid;
    SlotRecorder slots;
};

TEST_F(GridKitTest, MovingTheCurrentCellOffScreenScrollsToShowIt) {
    // Forty rows and ten columns do not fit into 300 by 200 pixels, so there is room to scroll
    // both ways.
    Show(40, 10, 300, 200);
    EXPECT_FALSE(Shows(0, 30));
    // Kept for comparison: the painted pixels have to change, not just the view's row number.
    const auto before = Picture();
    EXPECT_EQ(grid.GotoCell(0, 30), 0);
    EXPECT_TRUE(Shows(0, 30));
    EXPECT_GT(View().GetFirstVisibleRow(), 0);
    EXPECT_FALSE(Picture()->SamePixels(*before));
    EXPECT_TRUE(slots.SawSlot("CanScrollView"));
    EXPECT_TRUE(slots.SawSlot("OnFirstVisibleRowChanged"));

    // Returning to row 0 while going to column 9 makes the view scroll in both directions at once.
    EXPECT_EQ(grid.GotoCell(9, 0), 0);
    EXPECT_TRUE(Shows(9, 0));
    EXPECT_TRUE(slots.SawSlot("OnFirstVisibleColumnChanged"));
}

TEST_F(GridKitTest, TheWheelAndPageDownScroll) {
    Show(40, 10, 300, 200);
    // A positive turn scrolls towards later rows, and the same turn back must end exactly at row
    // 0.
    View().TurnWheel(2);
    const int afterWheel = View().GetFirstVisibleRow();
    EXPECT_GT(afterWheel, 0);
    View().TurnWheel(-2);
    EXPECT_EQ(View().GetFirstVisibleRow(), 0);
    View().PressKey(platform::VK_NEXT);
    // Page down moves the current cell by more than one row, and the view has to follow it.
    EXPECT_GT(grid.GetCurrentRow(), 1);
    EXPECT_GT(View().GetFirstVisibleRow(), 0);
    EXPECT_TRUE(Shows(0, static_cast<int>(grid.GetCurrentRow())));
}

TEST_F(GridKitTest, AScrollTheReceiverRefusesKeepsTheView) {
    Show(40, 10, 300, 200);
    // Refusing the scroll does not refuse the move: the current cell still goes to row 30 while
    // the first visible row stays 0.
    slots.allowScroll = 0;
    grid.GotoCell(0, 30);
    EXPECT_EQ(grid.GetCurrentRow(), 30);
    EXPECT_EQ(View().GetFirstVisibleRow(), 0);
}

TEST_F(GridKitTest, DoubleClickEditsEnterCommitsAndEscapeCancels) {
    Show(5, 3, 300, 200);
    grid.SetGridFlagB(true);
    View().DoubleClickCell(1, 2);
    ASSERT_TRUE(grid.IsEditing());
    EXPECT_TRUE(View().IsEditorOpen());
    EXPECT_TRUE(slots.Saw("OnEditStarting 1 2"));
    // Typing replaces the cell's old text "c1r2" rather than adding to it. The first key is noted
    // as 52, the character code of '4'.
    View().TypeText("42");
    EXPECT_TRUE(slots.Saw("OnEditKey 1 2 52"));
    View().PressKey(platform::VK_RETURN);
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_FALSE(View().IsEditorOpen());
    EXPECT_TRUE(slots.Saw("OnEditFinished 1 2 0"));
    EXPECT_EQ(slots.texts.back(), "42");
    EXPECT_EQ(grid.GetCellTextAt(1, 2), "42");
    // Enter passes through the editor's key callback as well as committing the text.
    EXPECT_TRUE(slots.Saw("OnEditorKeyDown " + std::to_string(platform::VK_RETURN)));

    View().DoubleClickCell(0, 1);
    ASSERT_TRUE(View().IsEditorOpen());
    View().TypeText("x");
    // Escape still raises OnEditFinished, now with the cancelled flag at 1, and the cell keeps the
    // text it had before the edit.
    View().PressKey(platform::VK_ESCAPE);
    EXPECT_FALSE(View().IsEditorOpen());
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_TRUE(slots.Saw("OnEditFinished 0 1 1"));
    EXPECT_EQ(grid.GetCellTextAt(0, 1), "c0r1");
}

TEST_F(GridKitTest, ARejectedKeyNeverReachesTheEditorAndTabMovesOn) {
    Show(5, 3, 300, 200);
    grid.SetGridFlagB(true);
    slots.rejectedKey = 'x';
    View().DoubleClickCell(0, 0);
    View().TypeText("axb");
    // Of "axb" only the 'x' is turned away; the keys before and after it still arrive.
    EXPECT_EQ(View().GetEditorText(), "ab");
    // Tab commits "ab" to cell (0,0), then proposes (1,0), noted as "0 0 1 0" with the old cell
    // first. As the recorder accepts, the editor is open again and column 1 is current.
    View().PressKey(platform::VK_TAB);
    EXPECT_EQ(grid.GetCellTextAt(0, 0), "ab");
    EXPECT_TRUE(slots.Saw("OnEditMoveOn 0 0 1 0"));
    EXPECT_TRUE(View().IsEditorOpen());
    EXPECT_EQ(grid.GetCurrentCol(), 1);
}

TEST_F(GridKitTest, CellSlotsAreRaisedByTheUsersActions) {
    Show(40, 4, 300, 200);
    // The current cell starts at (0,0), so the click asks permission for the move to (2,1) and
    // then reports the column, the row and the whole cell separately.
    View().ClickCell(2, 1);
    EXPECT_TRUE(slots.Saw("CanMoveCurrentCell 0 0 2 1"));
    EXPECT_TRUE(slots.Saw("OnCurrentColumnChanged 0 2"));
    EXPECT_TRUE(slots.Saw("OnCurrentRowChanged 0 1"));
    EXPECT_TRUE(slots.Saw("OnCurrentCellChanged 0 2 0 1"));
    EXPECT_TRUE(slots.Saw("OnGridClick 2 1 1"));
    EXPECT_TRUE(slots.Saw("OnGridClick 2 1 0"));
    // The last argument picks the right button.
    View().ClickCell(1, 1, true);
    EXPECT_TRUE(slots.Saw("OnGridRightClick 1 1 1"));
    View().DoubleClickCell(3, 2);
    EXPECT_TRUE(slots.Saw("OnGridDoubleClick 3 2"));
    View().MoveMouseOverCell(0, 3);
    EXPECT_TRUE(slots.Saw("OnGridMouseMove 0 3"));
    View().PressKey(platform::VK_DOWN);
    EXPECT_TRUE(slots.Saw("OnGridKeyDown " + std::to_string(platform::VK_DOWN)));
    View().TypeText("q");
    EXPECT_TRUE(slots.Saw("OnGridChar " + std::to_string('q')));
    // Tips are asked for only once they are switched on.
    View().HoverCell(1, 2);
    EXPECT_FALSE(slots.Saw("OnCellHint 1 2 0"));
    grid.EnableToolTips(true);
    View().HoverCell(1, 2);
    EXPECT_TRUE(slots.Saw("OnCellHint 1 2 0"));
    // The expected "0 5" relies on the view still being at row 0, so a step that scrolls must not
    // be put before this one.
    View().DragVerticalScrollBar(5);
    EXPECT_TRUE(slots.Saw("OnVScrollHint 5"));
    EXPECT_TRUE(slots.Saw("OnFirstVisibleRowChanged 0 5"));
    // Row 39 is the last of 40. Moving down from there has nowhere to go and is reported as one
    // row past the end.
    grid.GotoCell(0, 39);
    View().PressKey(platform::VK_DOWN);
    EXPECT_TRUE(slots.Saw("OnRowsPastEnd 40 1"));
    View().FocusView();
    EXPECT_TRUE(slots.Saw("OnGridFocus 1"));
    // Earlier notes are cleared so that the focus frame found below must come from this one
    // painting.
    slots.calls.clear();
    Picture();
    EXPECT_TRUE(slots.SawSlot("OnDrawFocusFrame"));
}

TEST_F(GridKitTest, CellTypeSlotsAreRaisedByClicksOnCheckBoxesAndButtons) {
    Show(3, 3, 300, 200);
    CUGCell box;
    box.SetCellType(CUGCtrl::UGCT_CHECKBOX);
    box.SetText("0");
    grid.SetCell(0, 1, &box);
    CUGCell button;
    button.SetCellType(CUGCtrl::UGCT_BUTTON);
    button.SetText("Send");
    grid.SetCell(1, 1, &button);
    // One click both raises the event and flips the check box, whose state is its text: "0"
    // becomes "1".
    View().ClickCell(0, 1);
    EXPECT_TRUE(slots.Saw("OnCellTypeEvent 2 0 1 53"));
    EXPECT_EQ(grid.GetCellTextAt(0, 1), "1");
    // A single click on a button raises two events, told apart by their last number, 1 and 3.
    View().ClickCell(1, 1);
    EXPECT_TRUE(slots.Saw("OnCellTypeEvent 7 1 1 1"));
    EXPECT_TRUE(slots.Saw("OnCellTypeEvent 7 1 1 3"));
}

TEST_F(GridKitTest, HeadingSlotsAreRaisedByClicksOnTheHeadingsAndTheCorner) {
    Show(3, 3, 300, 200);
    View().ClickTopHeading(1);
    EXPECT_TRUE(slots.Saw("OnTopHeadingClick 1 1"));
    EXPECT_TRUE(slots.Saw("OnTopHeadingClick 1 0"));
    // Clicking the heading of column 1 must not move the current cell, which stays in column 0.
    EXPECT_EQ(grid.GetCurrentCol(), 0);
    View().ClickTopHeading(2, true);
    EXPECT_TRUE(slots.Saw("OnTopHeadingRightClick 2 1"));
    View().DoubleClickTopHeading(0);
    EXPECT_TRUE(slots.Saw("OnTopHeadingDoubleClick 0"));
    View().ClickSideHeading(2);
    EXPECT_TRUE(slots.Saw("OnSideHeadingClick 2 1"));
    View().ClickSideHeading(1, true);
    EXPECT_TRUE(slots.Saw("OnSideHeadingRightClick 1 1"));
    View().DoubleClickSideHeading(0);
    EXPECT_TRUE(slots.Saw("OnSideHeadingDoubleClick 0"));
    View().ClickCorner();
    EXPECT_TRUE(slots.Saw("OnCornerClick 1"));
    View().ClickCorner(true);
    EXPECT_TRUE(slots.Saw("OnCornerRightClick 1"));
    View().DoubleClickCorner();
    EXPECT_TRUE(slots.Saw("OnCornerDoubleClick"));
}

TEST_F(GridKitTest, SizingSlotsAreRaisedByDraggingBordersAndHeadingEdges) {
    Show(3, 3, 400, 200);
    // Measured before the drag, so the checks compare with the real starting width instead of
    // assuming a default.
    const int width = grid.GetColWidth(1);
    View().DragColumnBorder(1, 30);
    EXPECT_TRUE(slots.Saw("CanSizeColumn 1"));
    EXPECT_TRUE(slots.Saw("OnColumnSizing 1"));
    EXPECT_TRUE(slots.Saw("OnColumnSized 1"));
    EXPECT_EQ(slots.sizedWidth, width + 30);
    EXPECT_EQ(grid.GetColWidth(1), width + 30);
    // A width dragged by the user is also marked as a change of that column, just as a caller who
    // collects changes would need it.
    EXPECT_TRUE(grid.IsColChanged(1, CUGCtrl::COL_WIDTH));
    View().DragRowBorder(0, 10);
    EXPECT_TRUE(slots.Saw("CanSizeRow 0"));
    EXPECT_TRUE(slots.Saw("OnRowSizing 0"));
    EXPECT_TRUE(slots.Saw("OnRowSized 0"));
    const int top = grid.GetColumnHeadingHeight();
    View().DragTopHeadingEdge(12);
    EXPECT_TRUE(slots.Saw("CanSizeTopHeading"));
    EXPECT_TRUE(slots.Saw("OnTopHeadingSizing"));
    EXPECT_TRUE(slots.Saw("OnTopHeadingSized"));
    // Only growth is checked here, not that the height rises by exactly the 12 pixels dragged.
    EXPECT_GT(grid.GetColumnHeadingHeight(), top);
    View().DragSideHeadingEdge(15);
    EXPECT_TRUE(slots.Saw("CanSizeSideHeading"));
    EXPECT_TRUE(slots.Saw("OnSideHeadingSizing"));
    EXPECT_TRUE(slots.Saw("OnSideHeadingSized"));
}

TEST_F(GridKitTest, MenuSlotsAreRaisedByARightClickWithAMenu) {
    Show(3, 3, 300, 200);
    View().ClickCell(1, 1, true);
    // Without any menu items a right click does not even ask whether a menu may be shown.
    EXPECT_FALSE(slots.SawSlot("CanShowMenu"));
    grid.AddMenuItem(1000, "Copy");
    grid.AddMenuItem(1001, "Paste");
    // Stands in for the user's choice: it receives the items as id and text pairs and returns the
    // chosen id. It picks 1001 only if exactly two items arrive and the second reads "Paste";
    // otherwise it returns 0.
    platform::GridView::SetMenuAnswer([](const std::vector<std::pair<int, std::string>>& items) {
        return items.size() == 2 && items[1].second == "Paste" ? items[1].first : 0;
    });
    View().ClickCell(1, 2, true);
    // The answer belongs to the view class rather than to one window, so it is taken back here or
    // it would stay in force for later tests.
    platform::GridView::SetMenuAnswer(nullptr);
    EXPECT_TRUE(slots.Saw("CanShowMenu 1 2 0"));
    EXPECT_TRUE(slots.Saw("OnMenuItem 1 2 0 1001"));
}

TEST_F(GridKitTest, DragSlotsAreRaisedByDroppingTextAndDraggingAColumnHeading) {
    Show(3, 3, 300, 200);
    // Only column 1 accepts drops. The recorder leaves every decision to the grid, so this flag
    // alone makes the difference between the two drops below.
    grid.SetColFlagC(1, true);
    View().DropText(1, 2, "dropped");
    EXPECT_TRUE(slots.Saw("OnDragEnter"));
    EXPECT_TRUE(slots.Saw("OnDragOver 1 2"));
    EXPECT_TRUE(slots.Saw("OnDrop 1 2"));
    EXPECT_EQ(grid.GetCellTextAt(1, 2), "dropped");
    // Hovering over column 2 is still reported, but the refusal there means OnDrop is not raised
    // and the cell keeps "c2r2".
    View().DropText(2, 2, "refused");
    EXPECT_TRUE(slots.Saw("OnDragOver 2 2"));
    EXPECT_FALSE(slots.Saw("OnDrop 2 2"));
    EXPECT_EQ(grid.GetCellTextAt(2, 2), "c2r2");

    // Column moving has to be switched on before a heading is dragged.
    grid.SetColumnMoving(true);
    View().DragColumnHeading(0, 2);
    EXPECT_TRUE(slots.Saw("CanDragColumn 0"));
    EXPECT_TRUE(slots.Saw("CanMoveColumn 0 2"));
    // The column keeps its number and only its position changes: column 0 is now found at position
    // 2.
    EXPECT_EQ(grid.GetColTranslation(0), 2);
}

TEST_F(GridKitTest, AHeadingClickSortsTheShownRows) {
    Show(4, 2, 300, 200);
    const SortInfo keys[] = {{0, SortInfo::kHeadingDirection}};
    grid.SetSortInfo(keys, 1);
    View().ClickTopHeading(0);
    // The first click on column 0 sorts descending.
    platform::GridCellLook look;
    // Asks the view for what it shows in its top left cell, so this checks the displayed order:
    // the last of the four rows, "c0r3", comes first.
    View().ViewCell(0, 0, look);
    EXPECT_EQ(look.text, "c0r3");
    View().ClickTopHeading(0);
    View().ViewCell(0, 0, look);
    EXPECT_EQ(look.text, "c0r0");
}

TEST_F(GridKitTest, TheUsersSelectionIsWhatADragCarries) {
    Show(4, 3, 300, 200);
    grid.SetMultiSelect(true);
    View().DragAcrossCells(0, 1, 1, 2);
    // The flags are set after the selection was made and still count, because they are looked at
    // when the drag text is built.
    grid.SetColFlagC(0, true);
    grid.SetColFlagC(1, true);
    EXPECT_EQ(grid.GetSelectionDragText(), "c0r1\tc1r1\nc0r2\tc1r2");
    // A range selected with the mouse is not marked in the change mask.
    EXPECT_FALSE(grid.GetChangedMask() & CUGCtrl::CHANGED_SELECTEDRANGE);
}

TEST_F(GridKitTest, ACellHintWithoutAReceiverNamesTheCell) {
    Show(3, 3, 300, 200);
    std::string text;
    // The recorder is attached here and also answers 1, so this call alone cannot tell the two
    // sources apart; the text after detaching does.
    EXPECT_EQ(grid.OnHint(2, 5, 0, &text), 1);
    grid.SetGridContainer(nullptr);
    EXPECT_EQ(grid.OnHint(2, 5, 0, &text), 1);
    EXPECT_EQ(text, "Col:2 Row:5");
}

// Headings, grid lines, a selected range, a right-aligned column, value states and check box,
// button, progress and expander cells.
TEST_F(GridKitTest, TheGridMatchesItsPicture) {
    Show(6, 5, 420, 170);
    const char* headings[] = {"Name", "Price", "Live", "Action", "Filled"};
    for (int col = 0; col < 5; ++col)
        grid.SetCellTextAt(col, -1, headings[col]);
    grid.SetColWidth(0, 90);
    grid.SetColAlignment(1, CUGCell::UG_ALIGNRIGHT);
    grid.SetColCellType(2, CUGCtrl::UGCT_CHECKBOX);
    grid.SetColCellType(3, CUGCtrl::UGCT_BUTTON);
    grid.SetColCellType(4, CUGCtrl::UGCT_PROGRESS);
    const char* names[] = {"Bund", "Schatz", "Bobl", "Buxl", "Euribor", "Sonia"};
    for (long row = 0; row < 6; ++row) {
        grid.SetCellTextAt(-1, row, std::to_string(row + 1).c_str());
        grid.SetCellTextAt(0, row, names[row]);
        // The prices rise by 7 from row to row: row 3 shows "121.25".
        grid.SetCellTextAt(1, row, std::to_string(100 + row * 7).append(".25").c_str());
        // The odd rows are ticked.
        grid.SetCellTextAt(2, row, row % 2 ? "1" : "0");
        grid.SetCellTextAt(3, row, "Send");
        // Progress runs from 0 in the first row to 100 in the last, so both ends of the bar are in
        // the picture.
        grid.SetCellTextAt(4, row, std::to_string(row * 20).c_str());
    }
    grid.GetStoredCell(1, 4)->SetValueState(CUGCell::VALUESTATE_NA);
    grid.GetStoredCell(1, 5)->SetValueState(CUGCell::VALUESTATE_ERROR);
    // This one cell gets its own type, while the other special types are set for whole columns.
    CUGCell expander;
    expander.SetCellType(CUGCtrl::UGCT_TREE);
    expander.SetCellTypeEx(CUGCtrl::UGCT_TREE_EXPANDED);
    grid.SetCell(0, 3, &expander);
    // The current cell is also the lower right corner of the selected range, so the picture covers
    // a cell that is both.
    grid.GotoCell(1, 2);
    grid.SelectRange(0, 1, 1, 2);
    grid.RedrawAll();

    const auto picture = Picture();
    // Any change to the sizes, texts, states or selection above alters the picture, and the
    // reference image then has to be made anew.
    EXPECT_TRUE(testing::MatchesReferencePicture(*picture, "gui/grid-kit.png"));
}

} // namespace
} // namespace TheTovrik
