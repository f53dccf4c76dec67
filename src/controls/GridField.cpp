/*
 * A form field that owns a grid control and puts a checking, change-tracking layer over it.
 * Setters typically test the position against the cached colCount_ and rowCount_, compare with
 * what the grid holds, write through grid_ and report through MarkChange or the change flags. A
 * cell value is accepted when the cell's data type, looked up through the column, row and grid
 * defaults, fits the setter. The table works without a window; CreateControl later makes the
 * window, pushes the counts and headings into it and runs the registered loader. Display order,
 * focus and printing need that window, while the text form and the searches read the table row by
 * row.
 */
#include "controls/GridField.h"

#include "controls/GridMemDataSource.h"
#include "fields/ControlField.h"
#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"
#include "lists/StringMapping.h"
#include "platform/gui/DC.h"
#include "platform/gui/GridView.h"
#include "util/KQDate.h"
#include "util/KQException.h"
#include "util/Logger.h"
#include "util/SystemClock.h"
#include "util/TextCase.h"
#include "util/ValueFormat.h"

#include <algorithm>
#include <cmath>

namespace TheTovrik {

// The starting size goes through the field's own setters. There is no window yet, so PlaceWindow
// has nothing to move and the size is just recorded.
GridField::GridField(int32_t id, FieldList* list, int32_t type) : BaseField(id, list, type) {
    grid_.SetGridId(id);
    SetWidth(200);
    SetHeight(200);
}

// A clone keeps the field's properties but starts as an empty table without a window.
GridField::GridField(const GridField& other) : BaseField(other), controlInert_(other.controlInert_) {
    grid_.SetGridId(other.GetId());
}

GridField::~GridField() = default;

std::unique_ptr<BaseField> GridField::Clone() const {
    return std::unique_ptr<BaseField>(new GridField(*this));
}

// Checks against the cached counts, not the control's. Heading cells, addressed with column or row
// -1, are therefore outside the grid for every method that uses this test.
bool GridField::InGrid(int col, long row) const {
    return col >= 0 && col < colCount_ && row >= 0 && row < rowCount_;
}

namespace {

// The first non-zero value of the cell, its column's, row's and grid's default cells.
template <class Get> int Resolved(CUGCtrl& grid, int col, long row, Get get) {
    // The order is the precedence: the cell itself, then column, row and grid. Zero means not set,
    // so with a cell format of 0, a column format of 7 and a row format of 9 the result is 7. A
    // cell cannot override a default with zero for the same reason.
    const CUGCell* chain[] = {grid.GetStoredCell(col, row), grid.GetColDefault(col), grid.GetRowDefault(row),
                              grid.GetGridDefault()};
    for (const CUGCell* cell : chain)
        if (cell && get(*cell) != 0)
            return get(*cell);
    return 0;
}

} // namespace

// The type that decides which value setters and getters work on a cell. It can come from a
// default, so it may be non-zero where no cell is stored; GetCellDataType gives the stored cell's
// own type instead.
int GridField::ResolvedDataType(int col, long row) {
    return Resolved(grid_, col, row, [](const CUGCell& cell) { return cell.GetValueType(); });
}

int GridField::ResolvedFormat(int col, long row) {
    return Resolved(grid_, col, row, [](const CUGCell& cell) { return cell.GetPropB(); });
}

// Gives the cell a place in the storage before an edit. Writing an empty cell makes it; the lookup
// is then repeated because the result can still be null, which callers treat as a refused write.
CUGCell* GridField::StoredCell(int col, long row) {
    if (CUGCell* stored = grid_.GetStoredCell(col, row))
        return stored;
    const CUGCell empty;
    grid_.SetCell(col, row, &empty);
    return grid_.GetStoredCell(col, row);
}

// Common end of the value setters. It also runs when the type did not fit and nothing was written,
// so ClearState follows any attempt at a position inside the grid, successful or not.
bool GridField::FinishValueSet(bool changed) {
    MarkChange(FieldFlags::F_VALUE, changed);
    ClearState();
    return changed;
}

// Stores the number together with the text that displays it. The cell must exist first, and the
// result tells whether the grid took the edit as a change.
bool GridField::SetNumber(int col, long row, double value, const std::string& text) {
    if (!StoredCell(col, row))
        return false;
    return grid_.SetEditedCellNumber(col, row, value, text);
}

bool GridField::SetCellInt(int col, long row, int32_t value) {
    if (!InGrid(col, row))
        return false;
    bool changed = false;
    // An exact match is required: unlike the text setters, a cell whose type is unset refuses a
    // number. The column, row or grid default has to supply the type if the cell has none.
    if (ResolvedDataType(col, row) == kTypeInt) {
        const int code = ResolvedFormat(col, row);
        // Format code 0 means no format was set anywhere in the chain, so the default for whole
        // numbers applies.
        std::string text = ValueFormat::Instance().FormatInt(value, code != 0 ? code : kDefaultIntFormat);
        // Only the display text is cut to 127 characters; the number is passed on in full.
        changed = SetNumber(col, row, value, text.substr(0, 127));
    }
    return FinishValueSet(changed);
}

bool GridField::SetCellDouble(int col, long row, double value) {
    if (!InGrid(col, row))
        return false;
    bool changed = false;
    if (ResolvedDataType(col, row) == kTypeDouble) {
        const int code = ResolvedFormat(col, row);
        changed = SetNumber(col, row, value,
                            ValueFormat::Instance().FormatDateTime(value, code != 0 ? code : kDefaultDoubleFormat));
    }
    return FinishValueSet(changed);
}

// The date is kept as its serial number, with formatted text beside it. GetCellDate turns that
// serial back into a date.
bool GridField::SetCellDate(int col, long row, const KQDate& date) {
    if (!InGrid(col, row))
        return false;
    bool changed = false;
    if (ResolvedDataType(col, row) == kTypeDate) {
        const int code = ResolvedFormat(col, row);
        changed = SetNumber(col, row, date.AsDouble(),
                            ValueFormat::Instance().FormatDate(date, code != 0 ? code : kDefaultDateFormat));
    }
    return FinishValueSet(changed);
}

bool GridField::SetCellText(int col, long row, const std::string& text) {
    if (!InGrid(col, row))
        return false;
    bool changed = false;
    const int type = ResolvedDataType(col, row);
    // An unset type is treated as text, so a fresh grid takes text without any column set-up.
    // StoredCell is evaluated last, which keeps a refused write from leaving an empty cell behind.
    if ((type == kTypeString || type == kTypeUnset) && StoredCell(col, row))
        changed = grid_.CUGCtrl::SetEditedCellText(col, row, text);
    return FinishValueSet(changed);
}

bool GridField::SetCellCommandText(int col, long row, const std::string& text) {
    if (!InGrid(col, row))
        return false;
    bool changed = false;
    const int type = ResolvedDataType(col, row);
    if ((type == kTypeCommand || type == kTypeUnset) && StoredCell(col, row)) {
        // The control hands a changed command to its receiver as a client command.
        grid_.SetEditedCellText(col, row, text);
        // The cell is looked up again after the edit and its changed mask gives the result, since
        // the edit call's own return value is not used here.
        const CUGCell* stored = grid_.GetStoredCell(col, row);
        changed = stored && (stored->GetChangedMask() & CUGCell::CHANGED_VALUE) != 0;
    }
    return FinishValueSet(changed);
}

bool GridField::SetCellFormat(int col, long row, int code) {
    if (!InGrid(col, row))
        return false;
    bool changed = false;
    // The comparison is with the resolved format. If the column already supplies code 5, setting 5
    // on a cell without a format does nothing and stores no cell; setting 6 makes the cell if
    // needed and writes 6 into it.
    if (code != ResolvedFormat(col, row) && StoredCell(col, row))
        changed = grid_.SetEditedCellPropB(col, row, code);
    MarkChange(FieldFlags::F_VALUE, changed);
    return changed;
}

// Shared body of the property setters below. The callback edits a copy and returns whether it
// altered anything; the copy is written back only then, so setting an equal value causes no write.
// The callback must compare before it assigns, or every call would count as a change.
bool GridField::ChangeCell(int col, long row, const std::function<bool(CUGCell&)>& change) {
    if (!InGrid(col, row))
        return false;
    CUGCell cell;
    grid_.GetCellCopy(col, row, &cell);
    const bool changed = change(cell);
    if (changed)
        grid_.SetCell(col, row, &cell);
    return MarkChange(FieldFlags::F_VALUE, changed);
}

bool GridField::SetCellDataType(int col, long row, int type) {
    return ChangeCell(col, row, [type](CUGCell& cell) {
        if (cell.GetValueType() == type)
            return false;
        cell.SetValueType(static_cast<short>(type));
        return true;
    });
}

bool GridField::SetCellValueState(int col, long row, int state) {
    return ChangeCell(col, row, [state](CUGCell& cell) {
        if (cell.GetValueState() == state)
            return false;
        cell.SetValueState(state);
        return true;
    });
}

bool GridField::SetCellAlignment(int col, long row, int alignment) {
    return ChangeCell(col, row, [alignment](CUGCell& cell) {
        if (cell.GetAlignment() == alignment)
            return false;
        cell.SetAlignment(static_cast<int16_t>(alignment));
        return true;
    });
}

bool GridField::SetCellEditable(int col, long row, bool editable) {
    // The editable state is held as the cell's edit-on-double-click property, which IsCellEditable
    // reads back.
    return ChangeCell(col, row, [editable](CUGCell& cell) {
        if (cell.GetEditOnDoubleClick() == editable)
            return false;
        cell.SetEditOnDoubleClick(editable);
        return true;
    });
}

bool GridField::SetCellType(int col, long row, int index) {
    return ChangeCell(col, row, [index](CUGCell& cell) {
        if (cell.GetCellType() == index)
            return false;
        cell.SetCellType(index);
        return true;
    });
}

bool GridField::SetCellTypeEx(int col, long row, int extension) {
    return ChangeCell(col, row, [extension](CUGCell& cell) {
        if (cell.GetCellTypeEx() == extension)
            return false;
        cell.SetCellTypeEx(extension);
        return true;
    });
}

// Colours are written without a comparison: any position inside the grid sets the value flag and
// returns true, even when the colour was already the same.
bool GridField::SetCellBackColor(int col, long row, platform::COLORREF color) {
    if (!InGrid(col, row))
        return false;
    grid_.SetCellBackColorAt(col, row, color);
    GetChangeFlags().Set(FieldFlags::F_VALUE);
    return true;
}

bool GridField::SetCellTextColor(int col, long row, platform::COLORREF color) {
    if (!InGrid(col, row))
        return false;
    grid_.SetCellTextColorAt(col, row, color);
    GetChangeFlags().Set(FieldFlags::F_VALUE);
    return true;
}

// Null means either outside the grid or no stored cell. The getters built on it look at the stored
// cell alone, without the column, row and grid defaults.
const CUGCell* GridField::CellIn(int col, long row) {
    return InGrid(col, row) ? grid_.GetStoredCell(col, row) : nullptr;
}

int GridField::GetCellAlignment(int col, long row) {
    const CUGCell* cell = CellIn(col, row);
    // Separates the two cases behind a null cell: a position inside the grid without a stored cell
    // gives 0, a position outside gives 1.
    return cell ? cell->GetAlignment() : (InGrid(col, row) ? 0 : 1);
}

bool GridField::IsCellEditable(int col, long row) {
    const CUGCell* cell = CellIn(col, row);
    return cell && cell->GetEditOnDoubleClick();
}

int GridField::GetCellType(int col, long row) {
    const CUGCell* cell = CellIn(col, row);
    return cell ? cell->GetCellType() : 0;
}

std::string GridField::GetCellText(int col, long row) {
    if (!InGrid(col, row))
        return {};
    const int type = ResolvedDataType(col, row);
    // Numbers, dates and commands give an empty string here although the grid may hold display
    // text for them. GetCellCommandText is the wider getter, accepting commands as well as strings
    // and unset cells.
    return type == kTypeString || type == kTypeUnset ? grid_.GetCellTextAt(col, row) : std::string();
}

std::string GridField::GetCellCommandText(int col, long row) {
    if (!InGrid(col, row))
        return {};
    const int type = ResolvedDataType(col, row);
    return type == kTypeCommand || type == kTypeString || type == kTypeUnset ? grid_.GetCellTextAt(col, row)
                                                                              : std::string();
}

int32_t GridField::GetCellInt(int col, long row) {
    if (!InGrid(col, row) || ResolvedDataType(col, row) != kTypeInt)
        return 0;
    double value = 0.0;
    grid_.GetCellDouble(col, row, &value);
    // The fraction is dropped towards zero, so 2.9 gives 2 and -2.9 gives -2. If the grid supplies
    // no number, the 0.0 set beforehand is what gets returned.
    return static_cast<int32_t>(std::trunc(value));
}

double GridField::GetCellDouble(int col, long row) {
    if (!InGrid(col, row) || ResolvedDataType(col, row) != kTypeDouble)
        return 0.0;
    double value = 0.0;
    grid_.GetCellDouble(col, row, &value);
    return value;
}

KQDate GridField::GetCellDate(int col, long row) {
    double serial = 0.0;
    if (InGrid(col, row) && ResolvedDataType(col, row) == kTypeDate)
        grid_.GetCellDouble(col, row, &serial);
    // A serial of zero covers several cases at once: a position outside the grid, a cell of
    // another type and a date cell without a value. All of them yield today's date.
    if (serial == 0.0)
        return SystemClock::Today(false);
    try {
        return KQDate(serial);
    } catch (const ValueException&) {
        // A serial that KQDate rejects marks the cell as not available. This getter can therefore
        // write to the cell and mark the field as changed.
        SetCellValueState(col, row, CUGCell::VALUESTATE_NA);
        return KQDate(1901, 0, 1);
    }
}

int GridField::GetCellFormat(int col, long row) {
    return InGrid(col, row) ? ResolvedFormat(col, row) : 0;
}

// Reports the stored cell's own type, 0 when it has none or is not stored. A cell that takes its
// type from a column default still gives 0 here while accepting values of that type.
int GridField::GetCellDataType(int col, long row) {
    if (!InGrid(col, row))
        return 0;
    const CUGCell* stored = grid_.GetStoredCell(col, row);
    return stored ? stored->GetValueType() : 0;
}

int GridField::GetCellValueState(int col, long row) {
    const CUGCell* cell = CellIn(col, row);
    return cell ? cell->GetValueState() : 0;
}

int GridField::GetCellTypeEx(int col, long row) {
    const CUGCell* cell = CellIn(col, row);
    return cell ? cell->GetCellTypeEx() : 0;
}

bool GridField::GetCellWithDefaults(int col, long row, CUGCell* cell) {
    if (!InGrid(col, row))
        return false;
    grid_.GetCell(col, row, cell);
    return true;
}

int GridField::GetColCellTypeEx(int col) {
    if (col < 0 || col >= colCount_)
        return 0;
    const CUGCell* column = grid_.GetColDefault(col);
    return column ? column->GetCellTypeEx() : 0;
}

bool GridField::SetColDataType(int col, int type) {
    if (col < 0 || col >= colCount_)
        return false;
    const bool changed = GetColDataType(col) != type;
    // Cells without a type of their own look to this one next, so changing it also changes which
    // value setters and getters work on them.
    if (changed)
        grid_.SetColValueType(col, static_cast<short>(type));
    return MarkChange(F_GRIDCOLPROPS, changed);
}

int GridField::GetColDataType(int col) {
    if (col < 0 || col >= colCount_)
        return 0;
    const CUGCell* column = grid_.GetColDefault(col);
    return column ? column->GetValueType() : 0;
}

// Clears a value by its type, taken from the stored cell or else from the column default. Row and
// grid defaults are not consulted, and a cell with neither type is left as it is. An integer
// becomes 0 and a string becomes empty text.
void GridField::ResetCell(int col, long row) {
    const CUGCell* stored = grid_.GetStoredCell(col, row);
    int type = stored ? stored->GetValueType() : 0;
    if (type == 0)
        type = GetColDataType(col);
    if (type == kTypeInt)
        SetCellInt(col, row, 0);
    else if (type == kTypeDouble || type == kTypeDate)
        SetCellDouble(col, row, 0.0);
    else if (type == kTypeString || type == kTypeCommand)
        SetCellText(col, row, "");
}

// Only cells that hold something are reset: the work follows what was set, not the grid's size.
void GridField::ResetCells(int firstCol, int endCol, long firstRow, long endRow) {
    // The cast gives null when the default source is some other kind of storage. Nothing can be
    // listed from it then, and the loop below walks all the columns of the range.
    auto* memory = dynamic_cast<CUGMemDataSource*>(grid_.GetDefaultDataSource());
    // Positions are gathered first and reset afterwards, because a reset writes into the same
    // storage that is being listed.
    std::vector<std::pair<int, long>> cells;
    if (memory) {
        for (const auto& [col, dataRow] : memory->StoredCells()) {
            if (col < firstCol || col >= endCol || grid_.GetColDataSource(col) != memory)
                continue;
            // Stored cells are listed by data row while the range is in grid rows, and sorting can
            // make the two differ. The row is translated before it is tested and used.
            const long row = grid_.RowOfDataRow(dataRow);
            if (row >= firstRow && row < endRow)
                cells.emplace_back(col, row);
        }
    }
    for (int col = firstCol; col < endCol; ++col) {
        // A column with a source of its own is walked row by row.
        if (memory && grid_.GetColDataSource(col) == memory)
            continue;
        for (long row = firstRow; row < endRow; ++row)
            cells.emplace_back(col, row);
    }
    for (const auto& [col, row] : cells)
        ResetCell(col, row);
}

// The 64-bit parameters keep the product from overflowing: 100000 columns by 100000 rows is
// 10000000000, more than 32 bits hold. A product equal to the limit is still accepted.
bool GridField::AllowsSize(int64_t cols, int64_t rows) const {
    if (cols * rows <= kMaxCells)
        return true;
    KQ_LOG(LogId::Error, "Grid field " + std::to_string(GetId()) + ": " + std::to_string(cols) +
                             " columns by " + std::to_string(rows) + " rows refused; a grid holds at most " +
                             std::to_string(kMaxCells) + " cells");
    return false;
}

// The control holds the counts even before its window exists, so that cells set early are kept.
// A count the control cannot hold changes nothing, keeping the cached count in step with it.
bool GridField::SetNumberCols(int count) {
    const bool changed =
        count != colCount_ && count >= 0 && count <= kMaxCols && AllowsSize(count, rowCount_);
    if (changed) {
        // The cells about to go are reset while the old count still stands, since the setters
        // behind ResetCell refuse positions outside the cached counts. Going from 5 columns to 3
        // resets columns 3 and 4 in every row. Swapping this with the lines after it would turn
        // the reset into nothing.
        if (count < colCount_)
            ResetCells(count, colCount_, 0, rowCount_);
        grid_.SetNumberCols(count);
        colCount_ = count;
    }
    return MarkChange(F_GRIDCOLCOUNT, changed);
}

// Works like SetNumberCols with the axes exchanged. The total is checked against the current
// number of columns, so whether a row count is accepted can depend on which of the two counts is
// set first.
bool GridField::SetNumberRows(long count) {
    const bool changed =
        count != rowCount_ && count >= 0 && count <= kMaxRows && AllowsSize(colCount_, count);
    if (changed) {
        if (count < rowCount_)
            ResetCells(0, colCount_, count, rowCount_);
        grid_.SetNumberRows(count);
        rowCount_ = count;
    }
    return MarkChange(F_GRIDROWCOUNT, changed);
}

bool GridField::SetColWidth(int col, int width) {
    if (col < 0 || col >= colCount_)
        return false;
    // Widths are compared with the control's own value, so a width changed in the control itself
    // is taken into account.
    const bool changed = grid_.GetColWidth(col) != width;
    if (changed)
        grid_.SetColWidth(col, width);
    return MarkChange(F_GRIDCOLWIDTHS, changed);
}

int GridField::GetColWidth(int col) {
    return col >= 0 && col < colCount_ ? grid_.GetColWidth(col) : 0;
}

bool GridField::SetRowHeight(long row, int height) {
    if (row < 0 || row >= rowCount_)
        return false;
    const bool changed = grid_.GetRowHeight(row) != height;
    if (changed)
        grid_.SetRowHeight(row, height);
    return MarkChange(F_GRIDROWHEIGHTS, changed);
}

int GridField::GetRowHeight(long row) {
    return row >= 0 && row < rowCount_ ? grid_.GetRowHeight(row) : 0;
}

// Adds rows and keeps a record of the insertion. An insertion that would exceed the row or cell
// limit, or start past the end, returns true without touching the grid or the flags, so the result
// does not show whether rows were added.
bool GridField::InsertRows(int count, long at) {
    if (at > rowCount_ || count < 0 || rowCount_ + count > kMaxRows ||
        !AllowsSize(colCount_, rowCount_ + count))
        return true;
    // -1 stands for the current row. It is read before the insertion, which may move the current
    // row, so that the record holds the place where the rows went in.
    const long position = at == -1 ? grid_.GetCurrentRow() : at;
    // The grid answers 0 for success. A refused insertion leaves no record, though the options
    // flag below is still set.
    if (grid_.InsertRows(count, at) == 0)
        rowInserts_.emplace_back(static_cast<int32_t>(position), count);
    GetChangeFlags().Set(F_GRIDOPTIONS);
    return true;
}

bool GridField::DeleteRows(int count, long at) {
    if (at > rowCount_)
        return true;
    // As in InsertRows, -1 is turned into a real row before the grid changes; the record would
    // otherwise hold the row that is current afterwards.
    const long position = at == -1 ? grid_.GetCurrentRow() : at;
    if (grid_.DeleteRows(count, at) == 0)
        rowDeletes_.emplace_back(static_cast<int32_t>(position), count);
    GetChangeFlags().Set(F_GRIDOPTIONS);
    return true;
}

bool GridField::SetSelectedRows(long first, long last) {
    if (first < 0 || first > rowCount_ || last < 0 || last > rowCount_)
        return false;
    long oldFirst = 0;
    long oldLast = 0;
    GetSelectedRows(&oldFirst, &oldLast);
    // The selection spans all columns, so at least one must exist. Equal bounds end the test early
    // and the grid is not asked to select again; a non-zero answer from SelectRange counts as no
    // change.
    const bool changed = (first != oldFirst || last != oldLast) && colCount_ > 0 &&
                         grid_.SelectRange(0, first, colCount_ - 1, last) == 0;
    return MarkChange(F_GRIDOPTIONS, changed);
}

void GridField::GetSelectedRows(long* first, long* last) const {
    const platform::RECT range = grid_.GetSelectedRange();
    *first = range.top;
    *last = range.bottom;
}

void GridField::ClearCurrentRow() {
    if (controlCreated_)
        grid_.ClearCurrentRow();
}

bool GridField::IsRowSelected(long row) const {
    return row >= 0 && row < rowCount_ && grid_.IsRowSelected(row);
}

// Display order is available once the window exists; before that the answer is 0. GetColOrder
// answers -1 in the same situation, which cannot be mistaken for a column's position.
int GridField::GetColumnAtOrder(int order) {
    return controlCreated_ && order >= 0 && order <= colCount_ ? grid_.GetColumnAtOrder(order) : 0;
}

int GridField::GetColOrder(int col) {
    return controlCreated_ ? grid_.GetColTranslation(col) : -1;
}

bool GridField::SetColOrder(int col, int order) {
    return controlCreated_ && col >= 0 && col < colCount_ && grid_.SetColTranslation(col, order) == 0;
}

// Needs no window, unlike SetColOrder, but the column moved must be within the cached count.
bool GridField::MoveColumn(int col, int to) {
    return col >= 0 && col < colCount_ && grid_.MoveColumn(col, to) == 0;
}

long GridField::GetRowAtOrder(long order) {
    return controlCreated_ && order >= 0 && order <= rowCount_ ? grid_.GetRowAtOrder(order) : 0;
}

long GridField::GetRowOrder(long row) {
    return controlCreated_ ? grid_.GetRowTranslation(row) : -1;
}

// Forgets the cell marks and both row logs together. Entries must be read through LogEntry before
// this call, and numbering starts again at 0 for the next change.
void GridField::ClearGridChanges() {
    grid_.ClearChangedMask();
    rowInserts_.clear();
    rowDeletes_.clear();
}

// Takes the count from the control and refreshes the cache on the way. Calling it therefore also
// affects the range checks of later calls.
int GridField::GetNumberCols() {
    colCount_ = grid_.GetNumberCols();
    return colCount_;
}

long GridField::GetNumberRows() {
    rowCount_ = grid_.GetNumberRows();
    return rowCount_;
}

// A size of 0 means the heading is not shown. The heading methods use it as a switch and neither
// write nor read heading texts then.
int GridField::HeadingSize(bool columns) const {
    return columns ? grid_.GetColumnHeadingHeight() : grid_.GetRowHeadingWidth();
}

// Writes one heading cell. Column headings lie in row -1 and row headings in column -1, so the
// index fills whichever coordinate is left.
void GridField::PutHeading(bool columns, long index, const std::string& text, bool mark) {
    if (HeadingSize(columns) == 0)
        return;
    const int col = columns ? static_cast<int>(index) : -1;
    const long row = columns ? -1 : index;
    CUGCell cell;
    grid_.GetCell(col, row, &cell);
    // The marks are cleared on the copy before the text is set, so that a value mark afterwards
    // can only come from this text. Without it an older mark would be taken for a new change.
    cell.ClearChanges();
    cell.SetText(text.c_str());
    if (mark && (cell.GetChangedMask() & CUGCell::CHANGED_VALUE) != 0)
        GetChangeFlags().Set(columns ? F_GRIDCOLHEADINGS : F_GRIDROWHEADINGS);
    grid_.SetCell(col, row, &cell);
}

void GridField::ApplyHeadings(bool columns, const std::string& text) {
    if (text.empty() || HeadingSize(columns) == 0)
        return;
    StringMapping headings(text.c_str());
    // The shorter list decides: five texts on three columns fill three headings, and two texts
    // leave the third as it was. An empty text never gets this far and clears nothing.
    const long count = std::min<long>(columns ? colCount_ : rowCount_, headings.GetRowCount());
    for (long index = 0; index < count; ++index) {
        std::string heading;
        headings.GetShortNameCopy(static_cast<int>(index), heading);
        // Single headings are not marked here; SetColHeadings and SetRowHeadings mark the change
        // once for the whole list.
        PutHeading(columns, index, heading, false);
    }
}

// Builds the list from the heading cells themselves, including headings set one at a time. Empty
// ones are left out, so A, empty and C give A|C.
std::string GridField::JoinHeadings(bool columns) {
    if (HeadingSize(columns) == 0)
        return {};
    std::string joined;
    const long count = columns ? GetNumberCols() : GetNumberRows();
    for (long index = 0; index < count; ++index) {
        const std::string heading =
            columns ? grid_.GetCellTextAt(static_cast<int>(index), -1) : grid_.GetCellTextAt(-1, index);
        if (heading.empty())
            continue;
        if (index > 0)
            joined += '|';
        joined += heading;
    }
    return joined;
}

bool GridField::SetColHeadings(const std::string& text) {
    // The comparison is with the last list given here, not with the heading cells. The text is
    // kept even when the heading is hidden or there are no columns yet, because CreateControl
    // applies it again.
    const bool changed = text != colHeadingsText_;
    if (changed) {
        colHeadingsText_ = text;
        ApplyHeadings(true, text);
    }
    return MarkChange(F_GRIDCOLHEADINGS, changed);
}

bool GridField::SetColHeading(int col, const std::string& text) {
    // PutHeading marks the change itself when the text differs, so the return value here does not
    // say whether anything changed.
    PutHeading(true, col, text, true);
    return true;
}

std::string GridField::GetColHeading(int col) {
    return HeadingSize(true) == 0 ? std::string() : grid_.GetCellTextAt(col, -1);
}

std::string GridField::GetColHeadings() {
    return JoinHeadings(true);
}

bool GridField::SetRowHeadings(const std::string& text) {
    const bool changed = text != rowHeadingsText_;
    if (changed) {
        rowHeadingsText_ = text;
        ApplyHeadings(false, text);
    }
    return MarkChange(F_GRIDROWHEADINGS, changed);
}

bool GridField::SetRowHeading(long row, const std::string& text) {
    PutHeading(false, row, text, true);
    return true;
}

std::string GridField::GetRowHeading(long row) {
    return HeadingSize(false) == 0 ? std::string() : grid_.GetCellTextAt(-1, row);
}

std::string GridField::GetRowHeadings() {
    return JoinHeadings(false);
}

// The default cell used for checking and comparing column properties. Null for a column outside
// the count makes ChangeDefault refuse the change.
const CUGCell* GridField::ColumnCell(int col) {
    return col >= 0 && col < colCount_ ? grid_.GetColDefault(col) : nullptr;
}

const CUGCell* GridField::RowCell(long row) {
    return row >= 0 && row < rowCount_ ? grid_.GetRowDefault(row) : nullptr;
}

template <class Differs, class Apply>
bool GridField::ChangeDefault(const CUGCell* cell, int bit, Differs differs, Apply apply) {
    if (!cell)
        return false;
    const bool changed = differs(*cell);
    if (changed)
        apply();
    return MarkChange(bit, changed);
}

bool GridField::SetColFormat(int col, int code) {
    return ChangeDefault(ColumnCell(col), F_GRIDCOLPROPS, [&](const CUGCell& c) { return c.GetPropB() != code; },
                         [&] { grid_.SetColPropB(col, code); });
}

int GridField::GetColFormat(int col) {
    const CUGCell* cell = ColumnCell(col);
    return cell ? cell->GetPropB() : 0;
}

bool GridField::SetColValueState(int col, int state) {
    return ChangeDefault(ColumnCell(col), F_GRIDCOLPROPS,
                         [&](const CUGCell& c) { return c.GetValueState() != state; },
                         [&] { grid_.SetColValueState(col, state); });
}

int GridField::GetColValueState(int col) {
    const CUGCell* cell = ColumnCell(col);
    // A column outside the grid reports the normal state, the same answer a healthy column can
    // give.
    return cell ? cell->GetValueState() : kStateNormal;
}

bool GridField::SetColTextColor(int col, platform::COLORREF color) {
    return ChangeDefault(ColumnCell(col), F_GRIDCOLPROPS,
                         [&](const CUGCell& c) { return c.GetTextColor() != color; },
                         [&] { grid_.SetColTextColor(col, color); });
}

platform::COLORREF GridField::GetColTextColor(int col) {
    const CUGCell* cell = grid_.GetColDefault(col);
    return cell ? cell->GetTextColor() : 0;
}

bool GridField::SetColBackColor(int col, platform::COLORREF color) {
    return ChangeDefault(ColumnCell(col), F_GRIDCOLPROPS,
                         [&](const CUGCell& c) { return c.GetBackColor() != color; },
                         [&] { grid_.SetColBackColor(col, color); });
}

platform::COLORREF GridField::GetColBackColor(int col) {
    const CUGCell* cell = grid_.GetColDefault(col);
    return cell ? cell->GetBackColor() : 0;
}

bool GridField::SetColAlignment(int col, int alignment) {
    return ChangeDefault(ColumnCell(col), F_GRIDCOLPROPS,
                         [&](const CUGCell& c) { return c.GetAlignment() != alignment; },
                         [&] { grid_.SetColAlignment(col, static_cast<int16_t>(alignment)); });
}

int GridField::GetColAlignment(int col) {
    const CUGCell* cell = grid_.GetColDefault(col);
    return cell ? cell->GetAlignment() : 0;
}

bool GridField::SetColCellType(int col, int index) {
    return ChangeDefault(ColumnCell(col), F_GRIDCOLPROPS, [&](const CUGCell& c) { return c.GetCellType() != index; },
                         [&] { grid_.SetColCellType(col, index); });
}

int GridField::GetColCellType(int col) {
    const CUGCell* cell = ColumnCell(col);
    return cell ? cell->GetCellType() : 0;
}

bool GridField::SetColCellTypeEx(int col, int extension) {
    return ChangeDefault(ColumnCell(col), F_GRIDCOLPROPS,
                         [&](const CUGCell& c) { return c.GetCellTypeEx() != extension; },
                         [&] { grid_.SetColCellTypeEx(col, extension); });
}

bool GridField::SetColExtraText(int col, const std::string& text) {
    // Case is ignored, so replacing Total by TOTAL counts as no change and the old spelling stays.
    return ChangeDefault(ColumnCell(col), F_GRIDCOLPROPS,
                         [&](const CUGCell& c) { return !EqualsIgnoringCase(c.GetExtraText(), text); },
                         [&] { grid_.SetColExtraText(col, text); });
}

std::string GridField::GetColExtraText(int col) {
    const CUGCell* cell = ColumnCell(col);
    return cell ? cell->GetExtraText() : std::string();
}

bool GridField::SetColFlagA(int col, bool on) {
    // The flag belongs to the grid and not to the default cell, which serves here just to check
    // the column.
    return ChangeDefault(ColumnCell(col), F_GRIDCOLPROPS, [&](const CUGCell&) { return grid_.GetColFlagA(col) != on; },
                         [&] { grid_.SetColFlagA(col, on); });
}

int GridField::GetColFlagA(int col) {
    // A column outside the grid reads as 1 here, while GetColFlagB gives 0 for the same case.
    return ColumnCell(col) ? grid_.GetColFlagA(col) : 1;
}

bool GridField::SetColFlagB(int col, bool on) {
    return ChangeDefault(ColumnCell(col), F_GRIDCOLPROPS, [&](const CUGCell&) { return grid_.GetColFlagB(col) != on; },
                         [&] { grid_.SetColFlagB(col, on); });
}

int GridField::GetColFlagB(int col) {
    return ColumnCell(col) ? grid_.GetColFlagB(col) : 0;
}

// There is no range check on this flag; the column number goes to the grid as it is.
bool GridField::SetColFlagC(int col, bool on) {
    const bool changed = grid_.GetColFlagC(col) != static_cast<int>(on);
    if (changed)
        grid_.SetColFlagC(col, on);
    return MarkChange(F_GRIDCOLPROPS, changed);
}

int GridField::GetColFlagC(int col) {
    return grid_.GetColFlagC(col);
}

bool GridField::SetRowValueState(long row, int state) {
    return ChangeDefault(RowCell(row), F_GRIDROWPROPS, [&](const CUGCell& c) { return c.GetValueState() != state; },
                         [&] { grid_.SetRowValueState(row, state); });
}

int GridField::GetRowValueState(long row) {
    const CUGCell* cell = RowCell(row);
    return cell ? cell->GetValueState() : kStateNormal;
}

bool GridField::SetRowTextColor(long row, platform::COLORREF color) {
    return ChangeDefault(RowCell(row), F_GRIDROWPROPS, [&](const CUGCell& c) { return c.GetTextColor() != color; },
                         [&] { grid_.SetRowTextColor(row, color); });
}

platform::COLORREF GridField::GetRowTextColor(long row) {
    const CUGCell* cell = grid_.GetRowDefault(row);
    return cell ? cell->GetTextColor() : 0;
}

bool GridField::SetRowBackColor(long row, platform::COLORREF color) {
    return ChangeDefault(RowCell(row), F_GRIDROWPROPS, [&](const CUGCell& c) { return c.GetBackColor() != color; },
                         [&] { grid_.SetRowBackColor(row, color); });
}

platform::COLORREF GridField::GetRowBackColor(long row) {
    const CUGCell* cell = grid_.GetRowDefault(row);
    return cell ? cell->GetBackColor() : 0;
}

bool GridField::SetRowExtraText(long row, const std::string& text) {
    return ChangeDefault(RowCell(row), F_GRIDROWPROPS,
                         [&](const CUGCell& c) { return !EqualsIgnoringCase(c.GetExtraText(), text); },
                         [&] { grid_.SetRowExtraText(row, text); });
}

std::string GridField::GetRowExtraText(long row) {
    const CUGCell* cell = RowCell(row);
    return cell ? cell->GetExtraText() : std::string();
}

bool GridField::SetRowFlag(long row, bool on) {
    return ChangeDefault(RowCell(row), F_GRIDROWPROPS, [&](const CUGCell&) { return grid_.GetRowFlag(row) != on; },
                         [&] { grid_.SetRowFlag(row, on); });
}

int GridField::GetRowFlag(long row) {
    return RowCell(row) ? grid_.GetRowFlag(row) : 1;
}

namespace {

// Fills in the three properties the font setters offer; the remaining fields of the LOGFONT keep
// their initial values.
platform::LOGFONT FontSpec(const std::string& face, int height, int weight) {
    platform::LOGFONT spec;
    spec.lfFaceName = face;
    spec.lfHeight = height;
    spec.lfWeight = weight;
    return spec;
}

bool SameFont(const platform::Font& font, const std::string& face, int height, int weight) {
    // A default without a font matches nothing, so the first font set on it is always applied.
    if (font.IsNull())
        return false;
    const platform::LOGFONT& current = font.GetLogFont();
    // Height is compared with its sign, so 12 and -12 are different fonts. The face name is
    // compared without case.
    return EqualsIgnoringCase(current.lfFaceName, face) && current.lfHeight == height && current.lfWeight == weight;
}

} // namespace

bool GridField::SetColFont(int col, const std::string& face, int height, int weight) {
    return ChangeDefault(ColumnCell(col), F_GRIDCOLPROPS,
                         [&](const CUGCell& c) { return !SameFont(c.GetFont(), face, height, weight); },
                         [&] { grid_.SetColFontSpec(col, FontSpec(face, height, weight)); });
}

platform::Font GridField::GetColFont(int col) {
    const CUGCell* cell = ColumnCell(col);
    return cell ? cell->GetFont() : platform::Font();
}

bool GridField::SetRowFont(long row, const std::string& face, int height, int weight) {
    return ChangeDefault(RowCell(row), F_GRIDROWPROPS,
                         [&](const CUGCell& c) { return !SameFont(c.GetFont(), face, height, weight); },
                         [&] { grid_.SetRowFontSpec(row, FontSpec(face, height, weight)); });
}

platform::Font GridField::GetRowFont(long row) {
    const CUGCell* cell = RowCell(row);
    return cell ? cell->GetFont() : platform::Font();
}

bool GridField::SetDefFont(const std::string& face, int height, int weight) {
    // The grid default needs no index and so no range check. Like the other grid-wide defaults it
    // is reported as an option, not as a column or row property.
    return ChangeDefault(grid_.GetGridDefault(), F_GRIDOPTIONS,
                         [&](const CUGCell& c) { return !SameFont(c.GetFont(), face, height, weight); },
                         [&] { grid_.SetDefFontSpec(FontSpec(face, height, weight)); });
}

bool GridField::SetDefTextColor(platform::COLORREF color) {
    return ChangeDefault(grid_.GetGridDefault(), F_GRIDOPTIONS,
                         [&](const CUGCell& c) { return c.GetTextColor() != color; },
                         [&] { grid_.SetDefTextColor(color); });
}

bool GridField::SetDefBackColor(platform::COLORREF color) {
    return ChangeDefault(grid_.GetGridDefault(), F_GRIDOPTIONS,
                         [&](const CUGCell& c) { return c.GetBackColor() != color; },
                         [&] { grid_.SetDefBackColor(color); });
}

bool GridField::SetDefHTextColor(platform::COLORREF color) {
    return ChangeDefault(grid_.GetGridDefault(), F_GRIDOPTIONS,
                         [&](const CUGCell& c) { return c.GetHTextColor() != color; },
                         [&] { grid_.SetDefHTextColor(color); });
}

bool GridField::SetDefHBackColor(platform::COLORREF color) {
    return ChangeDefault(grid_.GetGridDefault(), F_GRIDOPTIONS,
                         [&](const CUGCell& c) { return c.GetHBackColor() != color; },
                         [&] { grid_.SetDefHBackColor(color); });
}

bool GridField::SetDefAlignment(int alignment) {
    return ChangeDefault(grid_.GetGridDefault(), F_GRIDOPTIONS,
                         [&](const CUGCell& c) { return c.GetAlignment() != alignment; },
                         [&] { grid_.SetDefAlignment(static_cast<int16_t>(alignment)); });
}

// The counterpart of ChangeDefault for settings that are not held in a default cell. The caller
// has already compared, and apply runs before the mark is set.
bool GridField::ChangeOption(bool changed, const std::function<void()>& apply) {
    if (changed)
        apply();
    return MarkChange(F_GRIDOPTIONS, changed);
}

bool GridField::SetDefColWidth(int width) {
    return ChangeOption(width != grid_.GetDefColWidth(), [&] {
        // Existing columns are set as well, so widths given to single columns are lost. When the
        // default already has this width nothing runs, and such widths stay.
        grid_.SetDefColWidth(width);
        for (int col = 0; col < colCount_; ++col)
            grid_.SetColWidth(col, width);
    });
}

bool GridField::SetDefRowHeight(int height) {
    return ChangeOption(height != grid_.GetDefRowHeight(), [&] {
        grid_.SetDefRowHeight(height);
        // Visits every row, so the cost of a new default height grows with the size of the table.
        for (long row = 0; row < rowCount_; ++row)
            grid_.SetRowHeight(row, height);
    });
}

bool GridField::SetSH_Width(int width) {
    return ChangeOption(width != grid_.GetRowHeadingWidth(), [&] { grid_.SetRowHeadingWidth(width); });
}

bool GridField::SetTH_Height(int height) {
    return ChangeOption(height != grid_.GetColumnHeadingHeight(), [&] { grid_.SetColumnHeadingHeight(height); });
}

bool GridField::SetGridFlagB(bool on) {
    return ChangeOption(on != grid_.GetGridFlagB(), [&] { grid_.SetGridFlagB(on); });
}

bool GridField::SetGridFlagD(bool on) {
    return ChangeOption(on != grid_.GetGridFlagD(), [&] { grid_.SetColumnMoving(on); });
}

bool GridField::SetGridFlagF(bool on) {
    return ChangeOption(on != grid_.GetGridFlagF(), [&] { grid_.SetGridFlagF(on); });
}

// The grid receives the new mode, but the change is not reported: MarkChange is given false and
// the result is false either way. SetSortColumn and SetSortColumnState behave the same.
bool GridField::SetGridFlagE(int mode) {
    if (mode != grid_.GetGridFlagE())
        grid_.SetGridFlagE(mode);
    MarkChange(F_GRIDOPTIONS, false);
    return false;
}

// The opposite convention to SetGridFlagE: the options flag is set and true returned even when the
// grid already had this value. The two multiple-selection setters follow it too.
bool GridField::SetGridFlagA(bool on) {
    if (on != grid_.GetGridFlagA())
        grid_.SetGridFlagA(on);
    GetChangeFlags().Set(F_GRIDOPTIONS);
    return true;
}

bool GridField::SetMultiCellSelect(bool on) {
    if (on != grid_.IsMultiCellSelect())
        grid_.SetMultiSelect(on);
    GetChangeFlags().Set(F_GRIDOPTIONS);
    return true;
}

bool GridField::SetMultiRowSelect(bool on) {
    if (on != grid_.IsMultiRowSelect())
        grid_.SetRowSelect(on);
    GetChangeFlags().Set(F_GRIDOPTIONS);
    return true;
}

bool GridField::SetSortColumn(int col, int second, bool on) {
    // One difference among the switch and the two key columns is enough to pass all three on
    // again.
    if (on != grid_.IsSortEnabled() || col != grid_.GetSortKey1() || second != grid_.GetSortKey2())
        grid_.SetSortColumn(col, second, on);
    MarkChange(F_GRIDOPTIONS, false);
    return false;
}

bool GridField::SetSortColumnState(int col, bool on) {
    // The column counts only when the switch itself flips. With sorting already on, a call with
    // true and another column leaves the grid alone.
    if (on != grid_.IsSortEnabled())
        grid_.SetSortColumn(col, on);
    MarkChange(F_GRIDOPTIONS, false);
    return false;
}

// Reads one entry of a row log as position and count. An index outside the log returns false and
// leaves both outputs untouched, which lets a caller count up from 0 until it fails.
bool GridField::LogEntry(const RowLog& log, int index, int32_t* at, int32_t* count) {
    if (index < 0 || index >= static_cast<int>(log.size()))
        return false;
    *at = log[static_cast<size_t>(index)].first;
    *count = log[static_cast<size_t>(index)].second;
    return true;
}

bool GridField::SetSortInfo(const SortInfo* items, int count) {
    grid_.SetSortInfo(items, count);
    GetChangeFlags().Set(F_GRIDOPTIONS);
    return true;
}

// The options flag is set although the result is false, whereas SetSortInfo sets the same flag and
// returns true. Look at the flags rather than the result to learn of a change.
bool GridField::ClearSortInfo() {
    grid_.ClearSortInfo();
    GetChangeFlags().Set(F_GRIDOPTIONS);
    return false;
}

bool GridField::SetFilterInfo(const FilterInfo* items, int count) {
    grid_.SetFilterInfo(items, count);
    GetChangeFlags().Set(F_GRIDOPTIONS);
    return false;
}

bool GridField::ClearFilterInfo() {
    grid_.ClearFilterInfo();
    GetChangeFlags().Set(F_GRIDOPTIONS);
    return false;
}

bool GridField::SetIntList(const int* values, int count) {
    grid_.SetIntList(values, count);
    GetChangeFlags().Set(F_GRIDOPTIONS);
    return true;
}

// Sets no change flag, unlike the methods that store the sort keys.
void GridField::ApplySortInfo() {
    grid_.ApplySortInfo();
}

// Rebuilt only when the table moved on since the last text form: a large grid read again and
// again costs nothing.
void GridField::FormatText() {
    // The separate built mark is needed for the first call, when no revision has been recorded
    // that could be compared.
    if (textFormBuilt_ && textFormRevision_ == grid_.GetContentRevision())
        return;
    std::string text(1, '\n');
    // Row -1 puts the column headings on the first line. Two columns and three rows thus make four
    // lines and eight formatted cells; without columns the text is a single newline.
    for (long row = -1; colCount_ > 0 && row < rowCount_; ++row) {
        for (int col = 0; col < colCount_; ++col) {
            std::string cell = grid_.GetCellTextAt(col, row);
            ++textFormCellsFormatted_;
            // Pads short texts and cuts long ones to one width, so the columns line up. Text
            // beyond that width does not appear in the text form.
            cell.resize(kTextFormCellWidth, ' ');
            text += '|';
            text += cell;
        }
        text += "|\n";
    }
    SetDisplayText(std::move(text));
    textFormBuilt_ = true;
    // The revision is taken after the cells were read, so the stored number belongs to the
    // finished text.
    textFormRevision_ = grid_.GetContentRevision();
}

std::string GridField::GetText() const {
    // The text form follows the table, which changes under the field's feet.
    const_cast<GridField*>(this)->FormatText();
    return DisplayText();
}

// One loader is shared by all grid fields. As a local static it is initialised on first use, so it
// can be registered at any point of program start; until then it is null and CreateControl skips
// it.
GridField::NewControlLoader& GridField::NewControlLoaderSlot() {
    static NewControlLoader loader = nullptr;
    return loader;
}

void GridField::SetNewControlLoader(NewControlLoader loader) {
    NewControlLoaderSlot() = loader;
}

// Makes the window once. A later call finds it present, applies just the inert state and returns
// false, so false does not by itself mean that creation failed.
bool GridField::CreateControl(bool inert) {
    bool created = false;
    if (!controlCreated_) {
        // The grid gets its field before the window is created, so the field is already known to
        // anything that runs during creation.
        grid_.SetAttachedField(this);
        const platform::RECT& rect = GetRect();
        created = grid_.CreateGridWindow(rect, ContainerWindowOf(*this), static_cast<int>(rowCount_), colCount_,
                                         GetId()) != 0;
        // Set before the loader runs: methods such as SetColOrder refuse to work until this is
        // true, and the loader is handed this very field.
        controlCreated_ = created;
        if (created) {
            // The set-up gives the control its starting dimensions; the field's counts rule.
            grid_.SetNumberCols(colCount_);
            grid_.SetNumberRows(rowCount_);
        }
        // Headings come after the counts, as ApplyHeadings fills no more of them than there are
        // columns and rows. Lists that were set while the heading had no cells to go to take
        // effect here.
        ApplyHeadings(true, colHeadingsText_);
        ApplyHeadings(false, rowHeadingsText_);
        // The definition's grid groups skipped while there was no window.
        FieldListContainer* container = GetFieldList() ? GetFieldList()->GetContainer() : nullptr;
        KQInterface* source = created && container ? container->GetSourceInterface() : nullptr;
        if (source && NewControlLoaderSlot())
            NewControlLoaderSlot()(*source, *this);
        // Shown last, after the sizes, headings and loaded settings are in place, and only if the
        // field is visible.
        if (created)
            grid_.GetGridWindow()->ShowWindow(IsVisible());
    }
    // An inert control is disabled, and SetVisible and SetEnabled no longer reach its window. Tool
    // tips are switched on for the other kind only.
    controlInert_ = inert;
    if (!controlInert_)
        grid_.EnableToolTips(true);
    else if (controlCreated_)
        grid_.GetGridWindow()->EnableWindow(false);
    return created;
}

void GridField::MoveControl(int left, int top, int right, int bottom) {
    if (controlCreated_)
        grid_.SetBounds(platform::RECT{left, top, right, bottom});
}

void GridField::PlaceWindow() {
    if (controlCreated_)
        grid_.SetBounds(GetRect());
}

bool GridField::SetVisible(bool visible) {
    const bool changed = BaseField::SetVisible(visible);
    // The window follows real changes of the field. For an inert control the field's own state
    // still changes, but the window keeps what CreateControl gave it.
    if (changed && controlCreated_ && !controlInert_)
        grid_.GetGridWindow()->ShowWindow(visible);
    return changed;
}

bool GridField::SetEnabled(bool enabled) {
    const bool changed = BaseField::SetEnabled(enabled);
    if (changed && controlCreated_ && !controlInert_)
        grid_.GetGridWindow()->EnableWindow(enabled);
    return changed;
}

bool GridField::SetRect(int left, int top, int width, int height) {
    // The window is moved only when the base class reports a change. The result is true
    // regardless, as it is for the other position and size setters.
    if (BaseField::SetRect(left, top, width, height))
        PlaceWindow();
    return true;
}

bool GridField::SetLeft(int left) {
    if (BaseField::SetLeft(left))
        PlaceWindow();
    return true;
}

bool GridField::SetTop(int top) {
    if (BaseField::SetTop(top))
        PlaceWindow();
    return true;
}

bool GridField::SetWidth(int width) {
    if (BaseField::SetWidth(width))
        PlaceWindow();
    return true;
}

bool GridField::SetHeight(int height) {
    if (BaseField::SetHeight(height))
        PlaceWindow();
    return true;
}

// Neither argument is used: the window takes the keyboard focus and no mark is drawn by the field.
void GridField::SetFocusMark(bool, platform::DC*) {
    if (controlCreated_)
        grid_.GetGridWindow()->SetFocus();
}

// The window draws itself on the screen; on paper the grid prints its cells from the first one,
// at the field's own rectangle, unzoomed.
void GridField::Paint(platform::DC& dc) {
    if (!dc.IsPrinting() || !controlCreated_)
        return;
    const platform::RECT rect = GetRect();
    // The window is put at the unzoomed rectangle for the duration of the printing; the last line
    // of the method moves it back to its zoomed place.
    MoveControl(rect.left, rect.top, rect.right, rect.bottom);
    // The range runs to the last column and row as the control counts them now, and reading the
    // counts refreshes the cache.
    grid_.PrintInit(&dc, false, 0, 0, GetNumberCols() - 1, GetNumberRows() - 1);
    grid_.PrintSetOption(CUGCtrl::kPrintTopHeading, 1);
    grid_.PrintSetOption(CUGCtrl::kPrintSideHeading, 1);
    // Swaps in a default-constructed pen for the lines and keeps the screen pen, which must be put
    // back after the page or the window would go on using the printing pen.
    const platform::Pen screenPen = grid_.SetLinePen(platform::Pen());
    // Saving the context lets the clipping below be undone; otherwise fields painted later would
    // be clipped to this rectangle.
    const int saved = dc.SaveDC();
    // A column wider than the field would print across its neighbours.
    dc.IntersectClipRect(rect);
    grid_.PrintPage(&dc, 1, rect.left, rect.top, 1.0, 1.0);
    dc.RestoreDC(saved);
    grid_.SetLinePen(screenPen);
    MoveControlToZoomedRect();
}

long GridField::FindFrom(long first, int col, const std::function<bool(long row)>& matches) {
    // Forgotten before the search, so a failed one makes the next search start from row 0. With
    // matches in rows 2 and 7, repeated calls give 2, 7, -1 and then 2 again.
    lastFound_ = -1;
    if (col < 0 || col >= colCount_)
        return -1;
    const long rows = GetNumberRows();
    // Negative starting rows are raised to 0, which keeps the heading row out of the search.
    for (long row = std::max(first, 0L); row < rows; ++row) {
        if (matches(row)) {
            lastFound_ = row;
            // A match also moves the grid to the cell found, so searching has a visible effect
            // besides its result.
            grid_.GotoCell(col, row);
            return row;
        }
    }
    return -1;
}

std::function<bool(long)> GridField::NumberIn(int col, double value) {
    return [this, col, value](long row) {
        double number = 0.0;
        // Cells for which the grid gives no number are passed over, so searching for 0 does not
        // stop at them. The comparison is exact, without any tolerance.
        return grid_.GetCellDouble(col, row, &number) == 0 && number == value;
    };
}

std::function<bool(long)> GridField::TextIn(int col, const std::string& text) {
    // The whole cell text has to match apart from case; part of a text is not found. The search
    // text is copied into the function, but the field is held by pointer and must outlive it.
    return [this, col, text](long row) { return EqualsIgnoringCase(grid_.GetCellTextAt(col, row), text); };
}

long GridField::FindFirstNumber(double value, int col) {
    return FindFrom(0, col, NumberIn(col, value));
}

long GridField::FindNextNumber(double value, int col) {
    // Goes on after the last hit of any search, since the number and text searches share
    // lastFound_ whatever column they looked in.
    return FindFrom(lastFound_ + 1, col, NumberIn(col, value));
}

long GridField::FindFirstText(const std::string& text, int col) {
    return FindFrom(0, col, TextIn(col, text));
}

long GridField::FindNextText(const std::string& text, int col) {
    return FindFrom(lastFound_ + 1, col, TextIn(col, text));
}

} // namespace TheTovrik
