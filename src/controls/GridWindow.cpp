/*
 * Connects a view that numbers columns and rows by view position to a grid that has its own
 * numbering. Callbacks from the view generally have their positions translated by GridCol and
 * GridRow before they reach the grid's handlers, and the handlers' answers go back as the view's
 * results. Painting has two routes: ViewCell describes a cell's look for the view, while
 * DrawViewCell lets the cell type paint it. Sizes, keys and hint texts travel by pointer, so a
 * handler can alter them.
 */
#include "controls/GridWindow.h"

#include "controls/GridCell.h"
#include "controls/GridCellType.h"
#include "controls/GridCtrl.h"
#include "controls/GridDropData.h"
#include "platform/gui/DC.h"

#include <algorithm>
#include <cstdlib>

namespace TheTovrik {

namespace {

// A progress cell shows its number (0 to 100) as the filled share.
int ProgressPercent(const CUGCell& cell) {
    // A stored number wins over the text, and atof gives 0 for text without a number. Adding 0.5
    // before the cast rounds positive values, so 42.6 becomes 43, and 150 is held at 100.
    const double value = cell.IsPropertySet(CUGCell::UGCELL_DOUBLEVALUE_SET) ? cell.GetDoubleValue()
                                                                               : std::atof(cell.GetText().c_str());
    return std::clamp(static_cast<int>(value + 0.5), 0, 100);
}

} // namespace

GridWindow::~GridWindow() {
    // Done in this destructor's body, while the overrides here can still serve callbacks raised by
    // the teardown.
    DestroyWindow();
}

int GridWindow::GridCol(int viewCol) const {
    // Negative view positions stand for headings and become -1 without asking the grid.
    return viewCol < 0 ? -1 : grid_.ColOfView(viewCol);
}

long GridWindow::GridRow(int viewRow) const {
    return viewRow < 0 ? -1 : grid_.RowOfView(viewRow);
}

int GridWindow::ViewRowCount() const {
    return grid_.GetViewRowCount();
}

int GridWindow::ViewColCount() const {
    return grid_.GetViewColCount();
}

void GridWindow::ViewCell(int col, int row, platform::GridCellLook& look) {
    CUGCell cell;
    grid_.GetCell(GridCol(col), GridRow(row), &cell);
    look.text = cell.GetText();
    look.textColor = cell.GetTextColor();
    look.backColor = cell.GetBackColor();
    look.highlightTextColor = cell.GetHTextColor();
    look.highlightBackColor = cell.GetHBackColor();
    // A cell without its own font resets the look to a default Font, so one left there from an
    // earlier cell cannot carry over.
    look.font = cell.IsPropertySet(CUGCell::UGCELL_FONT_SET) ? cell.GetFont() : platform::Font();
    look.alignment = CUGCellType::TextFormat(cell);
    // Headings stop here with text, colours, font and alignment set, so a cell type stored on them
    // does not change their style.
    if (col < 0 || row < 0)
        return;
    switch (cell.GetCellType()) {
    case CUGCtrl::UGCT_CHECKBOX:
        look.style = platform::GridCellStyle::CheckBox;
        // The cell text holds the state and the label is what is shown: "1" ticks the box, while
        // any other text, even "true", leaves it clear.
        look.checked = cell.GetText() == "1";
        look.text = cell.GetLabelText();
        break;
    case CUGCtrl::UGCT_BUTTON:
        look.style = platform::GridCellStyle::Button;
        break;
    case CUGCtrl::UGCT_PROGRESS:
        look.style = platform::GridCellStyle::Progress;
        look.percent = ProgressPercent(cell);
        // The number is already in percent, so it is not handed over as text as well.
        look.text.clear();
        break;
    case CUGCtrl::UGCT_TREE:
        // The expander box has no description in look, so its drawing is left to the cell type.
        look.style = platform::GridCellStyle::OwnerDrawn;
        break;
    default:
        break;
    }
}

int GridWindow::ViewColWidth(int col) const {
    return grid_.GetColWidth(GridCol(col));
}

int GridWindow::ViewRowHeight(int row) const {
    return grid_.GetRowHeight(GridRow(row));
}

void GridWindow::DrawViewCell(platform::DC& dc, const platform::RECT& rect, int col, int row) {
    const int gridCol = GridCol(col);
    const long gridRow = GridRow(row);
    CUGCell cell;
    grid_.GetCell(gridCol, gridRow, &cell);
    CUGCellType* type = grid_.GetCellType(cell.GetCellType());
    // A type the grid does not know falls back to the normal one, because the pointer is
    // dereferenced below.
    if (!type)
        type = grid_.GetCellType(CUGCtrl::UGCT_NORMAL);
    platform::RECT area = rect;
    // Compared in grid numbers, since the grid keeps its current cell in them; a view position can
    // differ from the grid number.
    const bool current = gridCol == grid_.GetCurrentCol() && gridRow == grid_.GetCurrentRow();
    type->OnDraw(&dc, &area, gridCol, gridRow, &cell, 0, current ? 1 : 0);
}

bool GridWindow::DrawViewFocus(platform::DC& dc, const platform::RECT& rect) {
    platform::RECT frame = rect;
    grid_.OnDrawFocusRect(&dc, &frame);
    return true;
}

// Sorts the event by section, then into double, left or right click. The result is false in every
// branch, whatever the handlers answer.
bool GridWindow::OnViewButton(platform::UINT message, int section, int col, int row, const platform::RECT& rect,
                              platform::POINT point) {
    const int gridCol = GridCol(col);
    const long gridRow = GridRow(row);
    // The handlers take non-const pointers, so they work on a copy and cannot alter the view's
    // rectangle.
    platform::RECT cellRect = rect;
    const bool doubleClick = message == platform::WM_LBUTTONDBLCLK;
    const bool left = message == platform::WM_LBUTTONDOWN || message == platform::WM_LBUTTONUP;
    // 1 for a press and 0 for a release of either button; double click handlers do not receive it.
    const int updn = message == platform::WM_LBUTTONDOWN || message == platform::WM_RBUTTONDOWN ? 1 : 0;
    switch (section) {
    case CUGCtrl::kSectionGrid: {
        // Tested first because left is false for a double click, which would otherwise be handled
        // as a right click.
        if (doubleClick) {
            grid_.OnDClicked(gridCol, gridRow, &cellRect, &point, false);
            return false;
        }
        if (!left) {
            grid_.OnRClicked(gridCol, gridRow, updn, &cellRect, &point, false);
            return false;
        }
        CUGCell cell;
        grid_.GetCell(gridCol, gridRow, &cell);
        bool processed = false;
        // The cell type sees the click before the grid, and a nonzero answer reaches the grid as
        // processed. The grid's handler runs either way, and without a type processed stays false.
        if (CUGCellType* type = grid_.GetCellType(cell.GetCellType()))
            processed = type->OnLClicked(gridCol, gridRow, updn, &cellRect, &point) != 0;
        grid_.OnLClicked(gridCol, gridRow, updn, &cellRect, &point, processed);
        return false;
    }
    case CUGCtrl::kSectionTopHeading:
        // Headings have no cell type step, so processed is passed as false, with -1 for the row.
        if (doubleClick)
            grid_.OnTH_DClicked(gridCol, -1, &cellRect, &point, false);
        else if (left)
            grid_.OnTH_LClicked(gridCol, -1, updn, &cellRect, &point, false);
        else
            grid_.OnTH_RClicked(gridCol, -1, updn, &cellRect, &point, false);
        return false;
    case CUGCtrl::kSectionSideHeading:
        if (doubleClick)
            grid_.OnSH_DClicked(-1, gridRow, &cellRect, &point, false);
        else if (left)
            grid_.OnSH_LClicked(-1, gridRow, updn, &cellRect, &point, false);
        else
            grid_.OnSH_RClicked(-1, gridRow, updn, &cellRect, &point, false);
        return false;
    default:
        if (doubleClick)
            grid_.OnCB_DClicked(&cellRect, &point, false);
        else if (left)
            grid_.OnCB_LClicked(updn, &cellRect, &point, false);
        else
            grid_.OnCB_RClicked(updn, &cellRect, &point, false);
        return false;
    }
}

void GridWindow::OnViewMouseMove(int col, int row, platform::POINT point, platform::UINT flags) {
    grid_.OnMouseMove(GridCol(col), GridRow(row), &point, flags, false);
}

bool GridWindow::OnViewKeyDown(platform::UINT* key) {
    grid_.OnKeyDown(key, false);
    // The result does not depend on the handler, which can still rewrite the key through the
    // pointer.
    return false;
}

void GridWindow::OnViewChar(platform::UINT* key) {
    grid_.OnCharDown(key, false);
}

bool GridWindow::OnViewCanMove(int oldCol, int oldRow, int newCol, int newRow) {
    return grid_.OnCanMove(GridCol(oldCol), GridRow(oldRow), GridCol(newCol), GridRow(newRow)) != 0;
}

void GridWindow::OnViewCurrentMoved(int col, int row) {
    grid_.MoveCurrent(GridCol(col), GridRow(row));
}

bool GridWindow::OnViewCanScroll(int oldLeft, int newLeft, int oldTop, int newTop) {
    return grid_.OnCanViewMove(GridCol(oldLeft), GridCol(newLeft), GridRow(oldTop), GridRow(newTop)) != 0;
}

void GridWindow::OnViewScrolled(int oldLeft, int newLeft, int oldTop, int newTop) {
    // Each axis is reported separately: going from left 0, top 5 to left 0, top 8 raises just the
    // row notification.
    if (oldLeft != newLeft)
        grid_.OnLeftColChange(GridCol(oldLeft), GridCol(newLeft));
    if (oldTop != newTop)
        grid_.OnTopRowChange(GridRow(oldTop), GridRow(newTop));
}

void GridWindow::OnViewPastEnd(int rows, int past) {
    grid_.OnHitBottom(rows, past, 0);
}

bool GridWindow::OnViewCanSizeColumn(int col) {
    return grid_.OnCanSizeCol(GridCol(col)) != 0;
}

void GridWindow::OnViewColumnSizing(int col, int* width, bool finished) {
    const int gridCol = GridCol(col);
    // During the drag the handler may adjust the width, but SizedByUser is not called until the
    // drag is finished.
    if (!finished) {
        grid_.OnColSizing(gridCol, width);
        return;
    }
    // Must run before SizedByUser: the handler may change the width through the pointer, and the
    // adjusted value is the one passed on. The -1 there says that no row was sized.
    grid_.OnColSized(gridCol, width);
    grid_.SizedByUser(gridCol, -1, *width);
}

bool GridWindow::OnViewCanSizeRow(int row) {
    return grid_.OnCanSizeRow(GridRow(row)) != 0;
}

void GridWindow::OnViewRowSizing(int row, int* height, bool finished) {
    const long gridRow = GridRow(row);
    if (!finished) {
        grid_.OnRowSizing(gridRow, height);
        return;
    }
    // Same order as for columns, so the grid is given the height as the handler left it.
    grid_.OnRowSized(gridRow, height);
    grid_.SizedByUser(-1, gridRow, *height);
}

bool GridWindow::OnViewCanSizeHeading(bool top) {
    return (top ? grid_.OnCanSizeTopHdg() : grid_.OnCanSizeSideHdg()) != 0;
}

void GridWindow::OnViewHeadingSizing(bool top, int* size, bool finished) {
    if (!finished) {
        if (top)
            grid_.OnTopHdgSizing(size);
        else
            grid_.OnSideHdgSizing(size);
        return;
    }
    if (top) {
        // The handler comes first here too, so the size it leaves behind is the one set on the
        // grid.
        grid_.OnTopHdgSized(size);
        grid_.SetColumnHeadingHeight(*size);
    } else {
        grid_.OnSideHdgSized(size);
        grid_.SetRowHeadingWidth(*size);
    }
}

bool GridWindow::OnViewCanDragColumn(int col) {
    return grid_.OnColSwapStart(GridCol(col)) != 0;
}

bool GridWindow::OnViewCanMoveColumn(int from, int to) {
    return grid_.OnCanColSwap(from, to) != 0;
}

// The moved column is named by its grid number but the target by its place, so the two positions
// are translated differently.
void GridWindow::OnViewColumnMoved(int from, int to) {
    // The column takes the place of the shown column it was dropped on.
    grid_.MoveColumn(GridCol(from), grid_.GetColPlace(GridCol(to)));
}

void GridWindow::OnViewSelected(int left, int top, int right, int bottom) {
    // What the user selects is what a drag of the selection carries; only the program's
    // selections are a change to store.
    grid_.NoteUserSelection(left, top, right, bottom);
}

bool GridWindow::OnViewEditStarting(int col, int row) {
    platform::Window* editor = this;
    if (!grid_.OnEditStart(GridCol(col), GridRow(row), &editor))
        return false;
    // Set once the grid has agreed, so a refused edit leaves the flag as it was.
    grid_.editing_ = true;
    return true;
}

void GridWindow::OnViewEditorKeyDown(platform::UINT* key) {
    grid_.OnEditKeyDown(key, this);
}

bool GridWindow::OnViewEditKey(int col, int row, platform::UINT* key) {
    return grid_.OnEditVerify(GridCol(col), GridRow(row), this, key) != 0;
}

bool GridWindow::OnViewEditFinished(int, int, const std::string& text, bool cancelled) {
    // Zero from FinishEdit becomes true, the reverse of the OnCan handlers, where nonzero means
    // yes.
    return grid_.FinishEdit(text, cancelled) == 0;
}

bool GridWindow::OnViewEditMoveOn(int col, int row, int* newCol, int* newRow) {
    // The proposed target goes to the handler in grid numbers, may be redirected there, and is
    // then turned back into view positions.
    int gridCol = GridCol(*newCol);
    long gridRow = GridRow(*newRow);
    if (!grid_.OnEditContinue(GridCol(col), GridRow(row), &gridCol, &gridRow))
        return false;
    *newCol = grid_.ViewOfCol(gridCol);
    *newRow = grid_.ViewOfRow(gridRow);
    // A target with no view position comes back negative and stops the move. Both outputs are
    // overwritten even then, so a caller must not rely on them after false.
    return *newCol >= 0 && *newRow >= 0;
}

bool GridWindow::OnViewMenuStarting(int col, int row, int section) {
    return grid_.OnMenuStart(GridCol(col), GridRow(row), section) != 0;
}

void GridWindow::OnViewMenuItem(int col, int row, int section, int item) {
    grid_.OnMenuCommand(GridCol(col), GridRow(row), section, item);
}

bool GridWindow::OnViewHint(int col, int row, int section, std::string* text) {
    // With tool tips disabled the handler is not called and the text stays untouched.
    return grid_.ToolTipsEnabled() && grid_.OnHint(GridCol(col), GridRow(row), section, text) != 0;
}

bool GridWindow::OnViewScrollHint(bool vertical, int index, std::string* text) {
    return (vertical ? grid_.OnVScrollHint(GridRow(index), text) : grid_.OnHScrollHint(GridCol(index), text)) != 0;
}

void GridWindow::OnViewLayout(platform::GridLayout&) {
    grid_.AdjustComponentSizes();
}

int GridWindow::OnViewDragEnter(const std::string* text) {
    // The first field tells absent text from empty text: null gives false with an empty string, an
    // empty text gives true. The test also keeps a null pointer from being dereferenced.
    return grid_.DragEnter(GridDropData{text != nullptr, text ? *text : std::string()});
}

int GridWindow::OnViewDragOver(const std::string* text, int col, int row) {
    return grid_.DragOver(GridDropData{text != nullptr, text ? *text : std::string()}, GridCol(col), GridRow(row));
}

int GridWindow::OnViewDrop(const std::string* text, int col, int row) {
    return grid_.Drop(GridDropData{text != nullptr, text ? *text : std::string()}, GridCol(col), GridRow(row));
}

void GridWindow::OnSetFocus(platform::Window*) {
    grid_.OnSetFocus(CUGCtrl::kSectionGrid + 1);
}

void GridWindow::OnKillFocus(platform::Window*) {
    grid_.OnKillFocus(CUGCtrl::kSectionGrid + 1);
}

} // namespace TheTovrik
