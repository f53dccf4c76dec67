/*
 * Connects the grid control to a receiver and to the field it shows. Callbacks from the base grid
 * are passed to the receiver, usually with gridId_ so that it can tell grids apart; where an
 * answer is needed and no receiver is set, a default is given, mostly 1. The control itself keeps
 * the drag, double-click and heading-sort behaviour, which a receiver can pre-empt by returning
 * non-zero from a click. Sorting keeps the last heading choice as state, so that later sorts can
 * use it again. A finished edit marks the attached field as changed.
 */
#include "controls/GridKQCtrl.h"

#include "controls/GridDropData.h"
#include "controls/GridWindow.h"
#include "fields/BaseField.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/GridView.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace TheTovrik {

namespace {

constexpr int kValueTypeInteger = 10;
constexpr int kValueTypeDouble = 11;
constexpr int kValueTypeDate = 12;

// Dates count as numeric because OnSortEvaluate compares them by their double value.
bool IsNumericValueType(int type) {
    return type == kValueTypeInteger || type == kValueTypeDouble || type == kValueTypeDate;
}

} // namespace

KQGridCtrl::KQGridCtrl() = default;

KQGridCtrl::~KQGridCtrl() = default;

// The sizes and the id are stored before the window is made: ApplyDefaultSetup reads the sizes,
// and the receiver calls pass the id. Returns 1 on success and 0 on failure.
int KQGridCtrl::CreateGridWindow(platform::RECT rect, platform::Window* parent, int rows, int cols, int id) {
    initialRows_ = rows;
    initialCols_ = cols;
    gridId_ = id;
    return CreateGrid(std::make_unique<GridWindow>(*this), parent, rect, id) ? 1 : 0;
}

void KQGridCtrl::SetBounds(platform::RECT rect) {
    MoveGrid(rect);
}

void KQGridCtrl::SetGridFlagA(bool on) {
    // A copy of the flag is kept here because CanDropOn reads it for the whole grid.
    dragAndDrop_ = on ? 1 : 0;
    CUGCtrl::SetGridFlagA(on);
}

void KQGridCtrl::SetGridFlagB(bool on) {
    // OnDClicked reads this copy; when it is 0, the clicked cell's own setting decides.
    editOnDoubleClick_ = on ? 1 : 0;
    CUGCtrl::SetGridFlagB(on);
}

void KQGridCtrl::SetMultiSelect(bool on) {
    multiSelect_ = on ? 1 : 0;
    EnableMultiSelect(on);
}

void KQGridCtrl::SetRowSelect(bool on) {
    rowSelect_ = on ? 1 : 0;
    SetRowSelection(on);
}

bool KQGridCtrl::SetEditedCellText(int col, long row, const std::string& text) {
    // The receiver hears of the text only after the base grid has taken it. This is the way a
    // command cell's text gets to GridFieldNotifications::OnCellTextEdited.
    if (CUGCtrl::SetEditedCellText(col, row, text) && receiver_)
        receiver_->OnCellTextEdited(col, row, text, gridId_);
    return false;
}

void KQGridCtrl::ForwardNotifyC(int first, int second) {
    if (receiver_)
        receiver_->ForwardedNotifyC(first, second, gridId_);
}

void KQGridCtrl::ApplyDefaultSetup() {
    platform::LOGFONT spec;
    spec.lfHeight = kDefaultFontHeight;
    spec.lfWeight = kDefaultFontWeight;
    spec.lfFaceName = kDefaultFontFace;
    // The font is held in a member, so it outlives this call while the grid uses it as its
    // default.
    defaultFont_ = platform::Font::Create(spec);
    SetDefFont(defaultFont_);
    SetNumberRows(initialRows_, true);
    SetNumberCols(initialCols_, true);
}

void KQGridCtrl::OnSetup() {
    // A non-zero answer from the receiver replaces the default set-up completely. The receiver
    // must then see to the font and the row and column counts itself, since initialRows_ and
    // initialCols_ are not applied.
    if (!receiver_ || !receiver_->OnGridSetup(gridId_))
        ApplyDefaultSetup();
}

void KQGridCtrl::OnSheetSetup(int sheet) {
    if (receiver_)
        receiver_->OnSheetSetup(sheet, gridId_);
}

// Without a receiver the move is allowed. The other permission queries that follow use the same
// default.
int KQGridCtrl::OnCanMove(int oldCol, long oldRow, int newCol, long newRow) {
    return receiver_ ? receiver_->CanMoveCurrentCell(oldCol, oldRow, newCol, newRow, gridId_) : 1;
}

int KQGridCtrl::OnCanViewMove(int oldCol, int newCol, long oldRow, long newRow) {
    return receiver_ ? receiver_->CanScrollView(oldCol, newCol, oldRow, newRow, gridId_) : 1;
}

void KQGridCtrl::OnHitBottom(long rows, long past, long found) {
    if (receiver_)
        receiver_->OnRowsPastEnd(rows, past, found, gridId_);
}

int KQGridCtrl::OnCanSizeCol(int col) {
    return receiver_ ? receiver_->CanSizeColumn(col, gridId_) : 1;
}

// The width is passed on as a pointer, so the receiver can write another value back while the user
// drags.
void KQGridCtrl::OnColSizing(int col, int* width) {
    if (receiver_)
        receiver_->OnColumnSizing(col, width, gridId_);
}

void KQGridCtrl::OnColSized(int col, int* width) {
    if (receiver_)
        receiver_->OnColumnSized(col, width, gridId_);
}

int KQGridCtrl::OnCanSizeRow(long row) {
    return receiver_ ? receiver_->CanSizeRow(row, gridId_) : 1;
}

void KQGridCtrl::OnRowSizing(long row, int* height) {
    if (receiver_)
        receiver_->OnRowSizing(row, height, gridId_);
}

void KQGridCtrl::OnRowSized(long row, int* height) {
    if (receiver_)
        receiver_->OnRowSized(row, height, gridId_);
}

int KQGridCtrl::OnCanSizeTopHdg() {
    return receiver_ ? receiver_->CanSizeTopHeading(gridId_) : 1;
}

int KQGridCtrl::OnCanSizeSideHdg() {
    return receiver_ ? receiver_->CanSizeSideHeading(gridId_) : 1;
}

int KQGridCtrl::OnTopHdgSizing(int* height) {
    return receiver_ ? receiver_->OnTopHeadingSizing(height, gridId_) : 1;
}

int KQGridCtrl::OnSideHdgSizing(int* width) {
    return receiver_ ? receiver_->OnSideHeadingSizing(width, gridId_) : 1;
}

int KQGridCtrl::OnTopHdgSized(int* height) {
    return receiver_ ? receiver_->OnTopHeadingSized(height, gridId_) : 1;
}

int KQGridCtrl::OnSideHdgSized(int* width) {
    return receiver_ ? receiver_->OnSideHeadingSized(width, gridId_) : 1;
}

void KQGridCtrl::OnColChange(int oldCol, int newCol) {
    if (receiver_)
        receiver_->OnCurrentColumnChanged(oldCol, newCol, gridId_);
}

void KQGridCtrl::OnRowChange(long oldRow, long newRow) {
    if (receiver_)
        receiver_->OnCurrentRowChanged(oldRow, newRow, gridId_);
}

void KQGridCtrl::OnCellChange(int oldCol, int newCol, long oldRow, long newRow) {
    if (receiver_)
        receiver_->OnCurrentCellChanged(oldCol, newCol, oldRow, newRow, gridId_);
}

void KQGridCtrl::OnLeftColChange(int oldCol, int newCol) {
    if (receiver_)
        receiver_->OnFirstVisibleColumnChanged(oldCol, newCol, gridId_);
}

void KQGridCtrl::OnTopRowChange(long oldRow, long newRow) {
    if (receiver_)
        receiver_->OnFirstVisibleRowChanged(oldRow, newRow, gridId_);
}

// True when the column has its flag C set or dragging is on for the whole grid. The column is
// translated first, because callers give the position on screen. The same test governs starting a
// drag, hovering and dropping.
bool KQGridCtrl::CanDropOn(int col) const {
    return GetColFlagC(GetColTranslation(col)) != 0 || dragAndDrop_ != 0;
}

void KQGridCtrl::OnLClicked(int col, long row, int updn, platform::RECT* rect, platform::POINT* point,
                            bool processed) {
    if (receiver_ && receiver_->OnGridClick(col, row, updn, rect, point, processed, gridId_))
        return;
    // A drag starts on the press, not on the release, and not if the receiver has already taken
    // the click.
    if (updn && CanDropOn(col))
        StartSelectionDrag();
}

void KQGridCtrl::OnRClicked(int col, long row, int updn, platform::RECT* rect, platform::POINT* point,
                            bool processed) {
    if (receiver_)
        receiver_->OnGridRightClick(col, row, updn, rect, point, processed, gridId_);
}

void KQGridCtrl::OnDClicked(int col, long row, platform::RECT* rect, platform::POINT* point, bool processed) {
    if (receiver_ && receiver_->OnGridDoubleClick(col, row, rect, point, processed, gridId_))
        return;
    // The cell is fetched because editing can be enabled for a single cell while the grid-wide
    // switch is off.
    CUGCell cell;
    GetCell(col, row, &cell);
    if (editOnDoubleClick_ || cell.GetEditOnDoubleClick())
        StartEditCurrent();
}

void KQGridCtrl::OnMouseMove(int col, long row, platform::POINT* point, platform::UINT flags,
                             bool processed) {
    if (receiver_)
        receiver_->OnGridMouseMove(col, row, point, flags, processed, gridId_);
}

void KQGridCtrl::OnTH_LClicked(int col, long row, int updn, platform::RECT* rect, platform::POINT* point,
                               bool processed) {
    if (receiver_ && receiver_->OnTopHeadingClick(col, row, updn, rect, point, processed, gridId_))
        return;
    // The press just remembers the heading, and the sort waits for the release. With flag D on,
    // the release must be over the same heading: pressing column 2 and letting go over column 3
    // sorts nothing. With the flag off, the heading under the release is sorted.
    if (updn) {
        if (GetGridFlagD())
            pressedHeadingCol_ = col;
        return;
    }
    if (GetGridFlagD() && col != pressedHeadingCol_)
        return;
    SortByHeading(col);
}

// Builds the sort keys with the clicked column first. It swaps that column's key with the first
// one, so keys on columns 3, 5, 7 become 7, 5, 3 for position 7. A key whose direction is
// kHeadingDirection takes the given direction, and the others keep their own. The results are
// appended, so callers must pass empty vectors. Without a key for the position it returns false
// and adds nothing.
bool KQGridCtrl::HeadingKeys(int position, int direction, std::vector<int>& cols,
                             std::vector<int>& directions) const {
    std::vector<SortInfo> keys = SortDescriptors();
    int found = -1;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].column == position)
            found = static_cast<int>(i);
    // Also covers an empty key list, which would make the access to keys[0] below invalid.
    if (found < 0)
        return false;
    std::swap(keys[0], keys[static_cast<size_t>(found)]);
    for (const SortInfo& key : keys) {
        cols.push_back(key.column);
        directions.push_back(key.direction == SortInfo::kHeadingDirection ? direction : key.direction);
    }
    return true;
}

// Repeats the last heading sort if there was one. headingDirection_ equal to kHeadingDirection
// means that no heading has been chosen, as SortByHeading stores either ascending or descending.
// If the chosen column no longer has a sort key, HeadingKeys adds nothing and the base class
// supplies the keys.
void KQGridCtrl::SortKeysToApply(std::vector<int>& cols, std::vector<int>& directions) const {
    if (headingDirection_ != SortInfo::kHeadingDirection &&
        HeadingKeys(headingPosition_, headingDirection_, cols, directions))
        return;
    CUGCtrl::SortKeysToApply(cols, directions);
}

void KQGridCtrl::SortByHeading(int col) {
    if (SortDescriptors().empty())
        return;
    const int position = GetColTranslation(col);
    std::vector<int> cols;
    std::vector<int> directions;
    // This first call just tests whether the column has a sort key. It comes before the state
    // below is touched, so a click on an unsortable heading does not disturb the remembered
    // direction.
    if (!HeadingKeys(position, SortInfo::kAscending, cols, directions))
        return;
    int direction;
    // Clicking column 4 three times gives ascending, descending, ascending; a click on column 6
    // after that starts with ascending again. The new direction is worked out from ascending_
    // before the flag is flipped.
    if (col == lastSortedCol_) {
        direction = ascending_ ? SortInfo::kDescending : SortInfo::kAscending;
        ascending_ = ascending_ ? 0 : 1;
    } else {
        lastSortedCol_ = col;
        ascending_ = 1;
        direction = SortInfo::kAscending;
    }
    // The vectors still hold the keys from the test call, and HeadingKeys appends, so without
    // clearing them each column would be listed twice.
    cols.clear();
    directions.clear();
    HeadingKeys(position, direction, cols, directions);
    // Stored before sorting, so that SortKeysToApply finds the new choice and not the previous
    // one. The translated position is kept here, while lastSortedCol_ holds the column as it was
    // clicked.
    headingPosition_ = position;
    headingDirection_ = direction;
    SortByColumns(cols.data(), static_cast<int>(cols.size()), directions.data());
    ApplySortColumn();
    // The rows are sorted even when there is no window; just the indicator is left out.
    if (platform::GridView* window = GetGridWindow())
        window->SetSortIndicator(ViewOfCol(col), direction == SortInfo::kAscending);
}

void KQGridCtrl::OnTH_RClicked(int col, long row, int updn, platform::RECT* rect, platform::POINT* point,
                               bool processed) {
    if (receiver_)
        receiver_->OnTopHeadingRightClick(col, row, updn, rect, point, processed, gridId_);
}

void KQGridCtrl::OnTH_DClicked(int col, long row, platform::RECT* rect, platform::POINT* point,
                               bool processed) {
    if (receiver_)
        receiver_->OnTopHeadingDoubleClick(col, row, rect, point, processed, gridId_);
}

void KQGridCtrl::OnSH_LClicked(int col, long row, int updn, platform::RECT* rect, platform::POINT* point,
                               bool processed) {
    if (receiver_)
        receiver_->OnSideHeadingClick(col, row, updn, rect, point, processed, gridId_);
}

void KQGridCtrl::OnSH_RClicked(int col, long row, int updn, platform::RECT* rect, platform::POINT* point,
                               bool processed) {
    if (receiver_)
        receiver_->OnSideHeadingRightClick(col, row, updn, rect, point, processed, gridId_);
}

void KQGridCtrl::OnSH_DClicked(int col, long row, platform::RECT* rect, platform::POINT* point,
                               bool processed) {
    if (receiver_)
        receiver_->OnSideHeadingDoubleClick(col, row, rect, point, processed, gridId_);
}

void KQGridCtrl::OnCB_LClicked(int updn, platform::RECT* rect, platform::POINT* point, bool processed) {
    if (receiver_)
        receiver_->OnCornerClick(updn, rect, point, processed, gridId_);
}

void KQGridCtrl::OnCB_RClicked(int updn, platform::RECT* rect, platform::POINT* point, bool processed) {
    if (receiver_)
        receiver_->OnCornerRightClick(updn, rect, point, processed, gridId_);
}

void KQGridCtrl::OnCB_DClicked(platform::RECT* rect, platform::POINT* point, bool processed) {
    if (receiver_)
        receiver_->OnCornerDoubleClick(rect, point, processed, gridId_);
}

void KQGridCtrl::OnKeyDown(platform::UINT* key, bool processed) {
    if (receiver_)
        receiver_->OnGridKeyDown(key, processed, gridId_);
}

void KQGridCtrl::OnCharDown(platform::UINT* key, bool processed) {
    if (receiver_)
        receiver_->OnGridChar(key, processed, gridId_);
}

void KQGridCtrl::OnEditKeyDown(platform::UINT* key, platform::Window* editor) {
    if (receiver_)
        receiver_->OnEditorKeyDown(key, editor, gridId_);
}

// Events from inside a cell, such as a toggled check box, take this way to
// GridFieldNotifications::OnCellTypeEvent.
int KQGridCtrl::OnCellTypeNotify(long id, int col, long row, long msg, long param) {
    return receiver_ ? receiver_->OnCellTypeEvent(id, col, row, msg, param, gridId_) : 1;
}

int KQGridCtrl::OnEditStart(int col, long row, platform::Window** editor) {
    return receiver_ ? receiver_->OnEditStarting(col, row, editor, gridId_) : 1;
}

int KQGridCtrl::OnEditVerify(int col, long row, platform::Window* editor, platform::UINT* key) {
    return receiver_ ? receiver_->OnEditKey(col, row, editor, key, gridId_) : 1;
}

int KQGridCtrl::OnEditFinish(int col, long row, platform::Window* editor, const char* text, bool cancelled) {
    // The field is marked before the receiver is asked, so the receiver already sees it as
    // changed, and its answer does not take the mark back. A grid with no attached field just
    // passes the event on.
    if (field_) {
        field_->GetChangeFlags().Set(FieldFlags::F_VALUE);
        field_->SetManual(BaseField::kManualLocal);
    }
    return receiver_ ? receiver_->OnEditFinished(col, row, editor, text, cancelled, gridId_) : 1;
}

int KQGridCtrl::OnEditContinue(int oldCol, long oldRow, int* newCol, long* newRow) {
    if (receiver_)
        return receiver_->OnEditMoveOn(oldCol, oldRow, newCol, newRow, gridId_);
    // The default here is not a plain 1: flag B of the target column decides whether editing goes
    // on there.
    return GetColFlagB(*newCol);
}

void KQGridCtrl::OnMenuCommand(int col, long row, int section, int item) {
    if (receiver_)
        receiver_->OnMenuItem(col, row, section, item, gridId_);
}

int KQGridCtrl::OnMenuStart(int col, long row, int section) {
    return receiver_ ? receiver_->CanShowMenu(col, row, section, gridId_) : 1;
}

// A receiver replaces the built-in hint entirely, even if it returns 0 and sets no text. Without
// one, the hint shows the cell's column and row, and snprintf keeps it within the buffer.
int KQGridCtrl::OnHint(int col, long row, int section, std::string* text) {
    if (receiver_)
        return receiver_->OnCellHint(col, row, section, text, gridId_);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, kCellHintFormat, col, row);
    *text = buffer;
    return 1;
}

int KQGridCtrl::OnVScrollHint(long row, std::string* text) {
    return receiver_ ? receiver_->OnVScrollHint(row, text, gridId_) : 1;
}

int KQGridCtrl::OnHScrollHint(int col, std::string* text) {
    return receiver_ ? receiver_->OnHScrollHint(col, text, gridId_) : 1;
}

void KQGridCtrl::OnAdjustComponentSizes(platform::RECT* grid, platform::RECT* topHeading,
                                        platform::RECT* sideHeading, platform::RECT* corner,
                                        platform::RECT* vScroll, platform::RECT* hScroll,
                                        platform::RECT* tabs) {
    if (receiver_)
        receiver_->OnLayoutParts(grid, topHeading, sideHeading, corner, vScroll, hScroll, tabs, gridId_);
}

void KQGridCtrl::OnTabSelected(int id) {
    if (receiver_)
        receiver_->OnSheetTabClick(id, gridId_);
}

void KQGridCtrl::OnDrawFocusRect(platform::DC* dc, platform::RECT* rect) {
    // A non-zero result means that the receiver drew the frame itself, so the base drawing is
    // skipped.
    if (receiver_ && receiver_->OnDrawFocusFrame(dc, rect, gridId_))
        return;
    CUGCtrl::OnDrawFocusRect(dc, rect);
}

void KQGridCtrl::OnSetFocus(int section) {
    if (receiver_)
        receiver_->OnGridFocus(section, gridId_);
}

void KQGridCtrl::OnKillFocus(int section) {
    if (receiver_)
        receiver_->OnGridFocusLost(section, gridId_);
}

int KQGridCtrl::OnColSwapStart(int col) {
    return receiver_ ? receiver_->CanDragColumn(col, gridId_) : 1;
}

int KQGridCtrl::OnCanColSwap(int fromCol, int toCol) {
    return receiver_ ? receiver_->CanMoveColumn(fromCol, toCol, gridId_) : 1;
}

void KQGridCtrl::OnTrackingWindowMove(platform::RECT* cell, platform::RECT* window) {
    if (receiver_)
        receiver_->OnTrackingWindowMove(cell, window, gridId_);
}

// The receiver reports through handled whether its result counts, so it can refuse a drag with 0
// and still be obeyed. If it leaves handled false, the defaults apply. Entering is then accepted
// for the whole grid, since no column is known yet; OnDragOver and OnDragDrop decide by column.
int KQGridCtrl::OnDragEnter(const GridDropData* data) {
    if (receiver_) {
        bool handled = false;
        const int result = receiver_->OnDragEnter(data, &handled);
        if (handled)
            return result;
    }
    return 1;
}

int KQGridCtrl::OnDragOver(const GridDropData* data, int col, long row) {
    if (receiver_) {
        bool handled = false;
        const int result = receiver_->OnDragOver(data, col, row, &handled);
        if (handled)
            return result;
    }
    return CanDropOn(col) ? 1 : 0;
}

int KQGridCtrl::OnDragDrop(const GridDropData* data, int col, long row) {
    if (receiver_) {
        bool handled = false;
        const int result = receiver_->OnDrop(data, col, row, &handled);
        if (handled)
            return result;
    }
    return CanDropOn(col) ? 1 : 0;
}

platform::COLORREF KQGridCtrl::OnGetDefBackColor(int) {
    // The grid takes the background of the field list it belongs to, and the system window colour
    // when it has no field or the field has no list.
    if (field_ && field_->GetFieldList())
        return ColorManager::Instance().GetColorOrDefault(field_->GetFieldList()->GetBackgroundColorIndex());
    return platform::GetSysColor(platform::COLOR_WINDOW);
}

// Compares two cells for the sort and returns a negative, zero or positive order. Two cells of
// numeric type are compared as doubles, other pairs as text, including a number against a text. So
// 10 against 9 gives 1 as integers, but -1 as text, because '1' sorts before '9'.
int KQGridCtrl::OnSortEvaluate(CUGCell* cell1, CUGCell* cell2, int flags, int col) {
    if (!cell1 && !cell2)
        return 0;
    // A missing cell ranks below a present one. These returns come before the direction is
    // applied, so the result is the same for ascending and descending.
    if (!cell1)
        return -1;
    if (!cell2)
        return 1;
    const CUGCell* column = GetColDefault(col);
    const int columnType = column ? column->GetValueType() : 0;
    // A cell without a value type of its own takes that of its column, so cells left untyped in an
    // integer column still sort by value.
    const int type1 = cell1->GetValueType() != 0 ? cell1->GetValueType() : columnType;
    const int type2 = cell2->GetValueType() != 0 ? cell2->GetValueType() : columnType;
    int order;
    if (IsNumericValueType(type1) && IsNumericValueType(type2)) {
        const double a = cell1->GetDoubleValue();
        const double b = cell2->GetDoubleValue();
        order = a > b ? 1 : (a == b ? 0 : -1);
    } else {
        const int compared = std::strcmp(cell1->GetText().c_str(), cell2->GetText().c_str());
        order = compared > 0 ? 1 : (compared < 0 ? -1 : 0);
    }
    // A direction other than kAscending reverses the order; equal cells stay at 0.
    return flags == SortInfo::kAscending ? order : -order;
}

void KQGridCtrl::SetAttachedField(BaseField* field) {
    field_.Reset(field);
}

// Must be called before OnSetup runs if the receiver is to supply the set-up; otherwise
// ApplyDefaultSetup is used.
void KQGridCtrl::SetGridContainer(GridContainer* receiver) {
    receiver_.Reset(receiver);
}

} // namespace TheTovrik
