/*
 * Holds the state of a grid and serves with or without a window. A row is known by three numbers:
 * its grid row, the data row its translation names and its place in the view; methods such as
 * DataRowOf, RowOfDataRow and ViewOfRow turn one into another, the last two through cached indexes
 * rebuilt when stale. GetCell lays a shown cell together from defaults, the column's data source
 * and a hook. Changed cells are noted by data row, and redraws reach the window only while redraw
 * is on. Sort, filter and group settings are stored first and carried out by ApplySortInfo and
 * ApplySortColumn.
 */
#include "controls/GridCtrl.h"
#include "util/TextCase.h"

#include "controls/GridCellType.h"
#include "controls/GridDropData.h"
#include "controls/GridMemDataSource.h"
#include "controls/GridTreeCell.h"
#include "platform/gui/DC.h"
#include "platform/gui/GridView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <strings.h>

namespace TheTovrik {

namespace {

// Only these six fields decide whether two fonts are the same. A null font matches no spec, so the
// first font set on a column or row always goes through.
bool SameFontSpec(const platform::Font& font, const platform::LOGFONT& spec) {
    if (font.IsNull())
        return false;
    const platform::LOGFONT& current = font.GetLogFont();
    return current.lfHeight == spec.lfHeight && current.lfWeight == spec.lfWeight &&
           current.lfItalic == spec.lfItalic && current.lfUnderline == spec.lfUnderline &&
           current.lfStrikeOut == spec.lfStrikeOut && current.lfFaceName == spec.lfFaceName;
}

// A colour of a column's or row's defaults changes when it was not set or was another.
bool TextColorChanges(const CUGCell& cell, platform::COLORREF color) {
    // The set bit is asked first: an unset cell may already report the wanted colour, yet it takes
    // part in the merge of GetCell only once the property is really set.
    return !cell.IsPropertySet(CUGCell::UGCELL_TEXTCOLOR_SET) || cell.GetTextColor() != color;
}

bool BackColorChanges(const CUGCell& cell, platform::COLORREF color) {
    return !cell.IsPropertySet(CUGCell::UGCELL_BACKCOLOR_SET) || cell.GetBackColor() != color;
}

// Sizes of the one top heading row and one side heading column a new grid starts with, and of
// those SetHeadingCount adds later.
constexpr int kDefaultHeadingHeight = 20;
constexpr int kDefaultHeadingWidth = 30;

} // namespace

CUGCtrl::CUGCtrl()
    : defaultSource_(std::make_unique<CUGMemDataSource>()), topHeadingHeights_{kDefaultHeadingHeight},
      sideHeadingWidths_{kDefaultHeadingWidth} {
    defaultSource_->SetGrid(this);
    gridDefault_.SetTextColor(platform::GetSysColor(platform::COLOR_WINDOWTEXT));
    gridDefault_.SetBackColor(platform::GetSysColor(platform::COLOR_WINDOW));
    gridDefault_.SetHTextColor(platform::GetSysColor(platform::COLOR_HIGHLIGHTTEXT));
    gridDefault_.SetHBackColor(platform::GetSysColor(platform::COLOR_HIGHLIGHT));
    // The colours above are the starting state, so they must not count as changes.
    gridDefault_.ClearChanges();
    headingDefault_.SetTextColor(platform::GetSysColor(platform::COLOR_BTNTEXT));
    headingDefault_.SetBackColor(platform::GetSysColor(platform::COLOR_BTNFACE));
    headingDefault_.ClearChanges();
    // The order fixes the indices that screen definitions name.
    AddCellType(std::make_unique<CUGCellType>());
    // AddCellType hands out the number of types held so far: CUGCellType above gets 0, this one 1,
    // and CUGButtonType at the end 7. A new type belongs after the last, or the indices behind it
    // shift.
    AddCellType(std::make_unique<CUGDropListType>());
    AddCellType(std::make_unique<CUGCheckBoxType>());
    AddCellType(std::make_unique<CUGSpinButtonType>());
    AddCellType(std::make_unique<CTreeCell>());
    AddCellType(std::make_unique<CUGArrowType>());
    AddCellType(std::make_unique<CUGAdvProgressType>());
    AddCellType(std::make_unique<CUGButtonType>());
}

// The body runs before the members are destroyed, so rows, columns and the data source can still
// answer the window. Overrides in a derived class no longer run at this point.
CUGCtrl::~CUGCtrl() {
    // The window asks the grid for its cells while it goes.
    window_.reset();
}

// A column gets its default cell at once, so the column methods use defaultCell without a null
// check, unlike rows. The width is the default at this moment; a later SetDefColWidth leaves
// existing columns as they are.
CUGCtrl::ColumnRecord CUGCtrl::MakeColumn(int index) const {
    ColumnRecord record;
    record.width = defColWidth_;
    record.defaultCell = std::make_unique<CUGCell>();
    record.translation = index;
    return record;
}

// The row starts without a default cell of its own and shows the data row of the same number.
CUGCtrl::RowRecord CUGCtrl::MakeRow(long index) const {
    RowRecord record;
    record.height = defRowHeight_;
    record.translation = index;
    return record;
}

// Null for headings (negative numbers) and for columns past the end; callers rely on this as their
// range check. The pointer leads into cols_, so it must not be held while columns are added or
// removed.
CUGCtrl::ColumnRecord* CUGCtrl::Column(int col) {
    return col >= 0 && col < GetNumberCols() ? &cols_[static_cast<size_t>(col)] : nullptr;
}

const CUGCtrl::ColumnRecord* CUGCtrl::Column(int col) const {
    return col >= 0 && col < GetNumberCols() ? &cols_[static_cast<size_t>(col)] : nullptr;
}

// Same contract as Column: null out of range, and not to be held while rows_ grows or shrinks.
CUGCtrl::RowRecord* CUGCtrl::Row(long row) {
    return row >= 0 && row < GetNumberRows() ? &rows_[static_cast<size_t>(row)] : nullptr;
}

const CUGCtrl::RowRecord* CUGCtrl::Row(long row) const {
    return row >= 0 && row < GetNumberRows() ? &rows_[static_cast<size_t>(row)] : nullptr;
}

// Falls back to the default source for a column without its own and also for headings and columns
// out of range, so the result can be used without a null check.
CUGDataSource* CUGCtrl::SourceOf(int col) {
    const ColumnRecord* record = Column(col);
    return record && record->dataSource ? record->dataSource : defaultSource_.get();
}

CUGDataSource* CUGCtrl::GetDefaultDataSource() {
    return defaultSource_.get();
}

// The grid keeps only the pointer and does not own the source, which must outlive its use here.
// Null gives the column back to the default source.
int CUGCtrl::SetColDataSource(int col, CUGDataSource* source) {
    ColumnRecord* record = Column(col);
    if (!record)
        return 1;
    record->dataSource = source;
    if (source)
        source->SetGrid(this);
    return 0;
}

CUGDataSource* CUGCtrl::GetColDataSource(int col) {
    return SourceOf(col);
}

// Rows without a record pass through unchanged, so a heading row such as -1 reaches the data
// source under the same number.
long CUGCtrl::DataRowOf(long row) const {
    const RowRecord* record = Row(row);
    return record ? record->translation : row;
}

int CUGCtrl::SetNumberCols(int cols, bool redraw) {
    if (cols < 0)
        return 1;
    while (GetNumberCols() > cols)
        cols_.pop_back();
    while (GetNumberCols() < cols)
        cols_.push_back(MakeColumn(GetNumberCols()));
    // The current column must stay within the grid: with column 4 current, going from 5 columns to
    // 3 makes it 2. An empty grid keeps 0.
    if (currentCol_ >= cols)
        currentCol_ = cols > 0 ? cols - 1 : 0;
    Relayout();
    if (redraw)
        RedrawAll();
    return 0;
}

int CUGCtrl::SetNumberRows(long rows, bool redraw) {
    if (rows < 0)
        return 1;
    while (GetNumberRows() > rows)
        rows_.pop_back();
    while (GetNumberRows() < rows)
        rows_.push_back(MakeRow(GetNumberRows()));
    // The index from data row to grid row has one entry for each row, so a new row count makes it
    // stale.
    rowIndexStale_ = true;
    if (currentRow_ >= rows)
        currentRow_ = rows > 0 ? rows - 1 : 0;
    Relayout();
    if (redraw)
        RedrawAll();
    return 0;
}

// Takes -1 as the current row and the row count as "append". The new rows go into the default
// source as well, each in front of the data row that the grid row at this place shows. With
// translations 2, 0, 1 an insert at 0 makes a new data row 2; the old 2 becomes 3 and the rows
// read 2, 3, 0, 1.
int CUGCtrl::InsertRows(int count, long at) {
    if (at == -1)
        at = currentRow_;
    if (count < 0 || at < 0 || at > GetNumberRows())
        return 1;
    for (int i = 0; i < count; ++i) {
        // Looked up anew in each round, because the row at this place is then the one inserted in
        // the round before.
        const long dataRow = at < GetNumberRows() ? DataRowOf(at) : GetNumberRows();
        defaultSource_->InsertRow(dataRow);
        for (RowRecord& record : rows_)
            if (record.translation >= dataRow)
                ++record.translation;
        // Edited cells are kept by data row and must shift along with the translations: after an
        // insert at data row 2, edits of rows 1 and 4 are found under 1 and 5.
        RenumberEditedRows([dataRow](long old) { return old >= dataRow ? old + 1 : old; });
        RowRecord record = MakeRow(at);
        record.translation = dataRow;
        rows_.insert(rows_.begin() + at, std::move(record));
        rowIndexStale_ = true;
    }
    MarkGrid(CHANGED_ROWSINSERTED);
    Relayout();
    RedrawAll();
    return 0;
}

// A range that reaches past the end is refused as a whole, before anything is deleted. Grid
// neighbours need not be neighbours in the data, so each round looks up its own data row. With
// translations 2, 0, 1, deleting the row at 1 removes data row 0 and leaves 1, 0.
int CUGCtrl::DeleteRows(int count, long at) {
    if (at == -1)
        at = currentRow_;
    if (count < 0 || at < 0 || at + count > GetNumberRows())
        return 1;
    for (int i = 0; i < count; ++i) {
        // The place stays the same in each round, since the following rows move up into it.
        const long dataRow = DataRowOf(at);
        defaultSource_->DeleteRow(dataRow);
        rows_.erase(rows_.begin() + at);
        for (RowRecord& record : rows_)
            if (record.translation > dataRow)
                --record.translation;
        // The recorded cells of a deleted row belonged to the data source and are gone with it.
        RenumberEditedRows(
            [dataRow](long old) { return old == dataRow ? -1 : (old > dataRow ? old - 1 : old); });
    }
    rowIndexStale_ = true;
    if (currentRow_ >= GetNumberRows())
        currentRow_ = GetNumberRows() > 0 ? GetNumberRows() - 1 : 0;
    MarkGrid(CHANGED_ROWSDELETED);
    Relayout();
    RedrawAll();
    return 0;
}

// Gives the live cell, not a copy. Writing through it sets no change flag of the column and
// redraws nothing; the SetCol methods do this.
CUGCell* CUGCtrl::GetColDefault(int col) {
    ColumnRecord* record = Column(col);
    return record ? record->defaultCell.get() : nullptr;
}

const CUGCell* CUGCtrl::GetRowDefault(long row) const {
    const RowRecord* record = Row(row);
    return record ? &RowDefaultOf(*record) : nullptr;
}

// Most rows never get a default of their own; they all read the one empty cell.
const CUGCell& CUGCtrl::RowDefaultOf(const RowRecord& record) {
    static const CUGCell empty;
    return record.defaultCell ? *record.defaultCell : empty;
}

// Creates the row's own default at the first write. Code that only reads takes RowDefaultOf
// instead, otherwise rows would get a cell for nothing.
CUGCell& CUGCtrl::RowDefaultToWrite(RowRecord& record) {
    if (!record.defaultCell)
        record.defaultCell = std::make_unique<CUGCell>();
    return *record.defaultCell;
}

long CUGCtrl::CountRowDefaults() const {
    long count = 0;
    for (const RowRecord& record : rows_)
        count += record.defaultCell ? 1 : 0;
    return count;
}

// Lays the cell together in a fixed order: grid default, row default, column default, then the
// data source and last OnGetCell. Headings start from the heading default alone. Past the last
// column or row the result is 1, but the cell has already been filled with the heading default.
int CUGCtrl::GetCell(int col, long row, CUGCell* cell) {
    cell->SetPropertyFlags(0);
    ColumnRecord* column = Column(col);
    RowRecord* rowRecord = Row(row);
    const bool heading = col < 0 || row < 0;
    if (heading || !column || !rowRecord) {
        cell->CopyFrom(&headingDefault_);
    } else {
        cell->CopyFrom(&gridDefault_);
        cell->MergeFrom(&RowDefaultOf(*rowRecord));
        cell->MergeFrom(column->defaultCell.get());
    }
    if (col >= GetNumberCols() || row >= GetNumberRows())
        return 1;
    // The source is asked by data row, while the hook gets the grid row.
    SourceOf(col)->GetCell(col, DataRowOf(row), cell);
    OnGetCell(col, row, cell);
    return 0;
}

// Reads only what the source holds, without defaults or hook. The row is not checked here: one
// past the end goes to the source unchanged. For a column past the end the caller's cell is not
// even cleared.
int CUGCtrl::GetCellCopy(int col, long row, CUGCell* cell) {
    if (col >= GetNumberCols())
        return 1;
    cell->ClearAll();
    return SourceOf(col)->GetCell(col, DataRowOf(row), cell);
}

// Gives the source's own cell, or null when there is none. Getters that go through here, such as
// GetCellText, raise contentRevision_ too, although they change nothing.
CUGCell* CUGCtrl::GetStoredCell(int col, long row) {
    if (col >= GetNumberCols() || row >= GetNumberRows())
        return nullptr;
    // The caller may change the cell through the pointer.
    ++contentRevision_;
    return SourceOf(col)->GetStoredCell(col, DataRowOf(row));
}

int CUGCtrl::SetCell(int col, long row, const CUGCell* cell) {
    if (col >= GetNumberCols() || row >= GetNumberRows())
        return 1;
    ++contentRevision_;
    // The hook works on a copy: what it alters is what gets stored, and the caller's cell stays as
    // it was.
    CUGCell notified = *cell;
    OnSetCell(col, row, &notified);
    const long dataRow = DataRowOf(row);
    CUGDataSource* source = SourceOf(col);
    source->SetCell(col, dataRow, &notified);
    // The change mask is read from the cell as the source holds it after storing, so a store that
    // left no change is not recorded as an edit. It is redrawn all the same.
    CUGCell* stored = source->GetStoredCell(col, dataRow);
    if (stored && stored->GetChangedMask() != 0)
        RecordCell(col, row, stored);
    RedrawCell(col, row);
    return 0;
}

namespace {

// The stored cell of a data cell, made empty when there is none yet.
CUGCell* StoredOrNew(CUGDataSource& source, int col, long dataRow) {
    if (CUGCell* stored = source.GetStoredCell(col, dataRow))
        return stored;
    const CUGCell empty;
    // Storing an empty cell makes the source create the entry, whose pointer is fetched again.
    // ChangeCellAt uses that pointer at once, so a source has to hand out what it has just been
    // given.
    source.SetCell(col, dataRow, &empty);
    return source.GetStoredCell(col, dataRow);
}

} // namespace

// Changes a stored cell in place and creates it when there is none. Unlike SetCell it does not
// call OnSetCell, and unlike ChangeEditedCell it records and redraws without asking whether
// anything changed.
template <class Change> int CUGCtrl::ChangeCellAt(int col, long row, Change change) {
    if (col >= GetNumberCols() || row >= GetNumberRows())
        return 1;
    ++contentRevision_;
    CUGCell* stored = StoredOrNew(*SourceOf(col), col, DataRowOf(row));
    change(*stored);
    RecordCell(col, row, stored);
    RedrawCell(col, row);
    return 0;
}

// Changes only a cell that already exists. The shownBy bits name the changes that matter: unless
// one of them is in the cell's changed mask afterwards, nothing is recorded or redrawn and the
// result is false.
template <class Change> bool CUGCtrl::ChangeEditedCell(int col, long row, uint32_t shownBy, Change change) {
    CUGCell* stored = GetStoredCell(col, row);
    if (!stored)
        return false;
    change(*stored);
    if ((stored->GetChangedMask() & shownBy) == 0)
        return false;
    RecordCell(col, row, stored);
    RedrawCell(col, row);
    return true;
}

int CUGCtrl::SetCellTextAt(int col, long row, const char* text) {
    return ChangeCellAt(col, row, [text](CUGCell& cell) { cell.SetText(text); });
}

int CUGCtrl::SetCellBackColorAt(int col, long row, platform::COLORREF color) {
    return ChangeCellAt(col, row, [color](CUGCell& cell) { cell.SetBackColor(color); });
}

int CUGCtrl::SetCellTextColorAt(int col, long row, platform::COLORREF color) {
    return ChangeCellAt(col, row, [color](CUGCell& cell) { cell.SetTextColor(color); });
}

std::string CUGCtrl::GetCellTextAt(int col, long row) {
    std::string text;
    GetCellTextAt(col, row, &text);
    return text;
}

// Reads through a copy, so contentRevision_ stays as it is, whereas GetCellText goes through the
// stored cell. On failure the text is that of a new cell.
int CUGCtrl::GetCellTextAt(int col, long row, std::string* text) {
    CUGCell cell;
    const int result = GetCellCopy(col, row, &cell);
    *text = cell.GetText();
    return result;
}

// The type is written in either case, 0 when there is no stored cell; only the result, 1, tells
// this from a real type 0.
int CUGCtrl::GetCellValueType(int col, long row, int* type) {
    const CUGCell* stored = GetStoredCell(col, row);
    *type = stored ? stored->GetValueType() : 0;
    return stored ? 0 : 1;
}

int CUGCtrl::GetCellPropB(int col, long row) {
    const CUGCell* stored = GetStoredCell(col, row);
    return stored ? stored->GetPropB() : 0;
}

// Sets number and display text together and puts the value state back to normal. A change of the
// state alone is enough to record and redraw the cell.
bool CUGCtrl::SetEditedCellNumber(int col, long row, double value, const std::string& text) {
    return ChangeEditedCell(col, row, CUGCell::CHANGED_VALUE | CUGCell::CHANGED_VALUESTATE,
                            [&](CUGCell& cell) {
                                cell.SetDoubleValue(value, text);
                                cell.SetValueState(CUGCell::VALUESTATE_NORMAL);
                            });
}

// Here only a changed value counts: when just the state goes back to normal, the cell is neither
// recorded nor redrawn and the result is false.
bool CUGCtrl::SetEditedCellText(int col, long row, const std::string& text) {
    return ChangeEditedCell(col, row, CUGCell::CHANGED_VALUE, [&text](CUGCell& cell) {
        cell.SetText(text.c_str());
        cell.SetValueState(CUGCell::VALUESTATE_NORMAL);
    });
}

bool CUGCtrl::SetEditedCellPropB(int col, long row, int value) {
    return ChangeEditedCell(col, row, CUGCell::CHANGED_PROPB,
                            [value](CUGCell& cell) { cell.SetPropB(value); });
}

int CUGCtrl::GetCellText(int col, long row, std::string* text) {
    const CUGCell* stored = GetStoredCell(col, row);
    *text = stored ? stored->GetText() : std::string();
    return stored ? 0 : 1;
}

int CUGCtrl::GetCellDouble(int col, long row, double* value) {
    const CUGCell* stored = GetStoredCell(col, row);
    *value = stored ? stored->GetDoubleValue() : 0.0;
    return stored ? 0 : 1;
}

// A cheap test ahead of the full GetCell: does the stored cell or one of the defaults GetCell
// would use set a type extension? It has to follow the layers of GetCell; a layer added there
// belongs here too, or columns stop widening for it.
bool CUGCtrl::MayTakeCellTypeEx(int col, long row, const CUGCell& stored) {
    const auto sets = [](const CUGCell* cell) { return cell && cell->IsPropertySet(CUGCell::UGCELL_CELLTYPEEX_SET); };
    if (sets(&stored))
        return true;
    const ColumnRecord* column = Column(col);
    const RowRecord* rowRecord = Row(row);
    if (col < 0 || row < 0 || !column || !rowRecord)
        return sets(&headingDefault_);
    return sets(&gridDefault_) || sets(&RowDefaultOf(*rowRecord)) || sets(column->defaultCell.get());
}

// Does two things after a change of value: widens the column when the shown cell asks for it, then
// notes the cell as edited. The noting happens only while recording_ is on and never for headings.
void CUGCtrl::RecordCell(int col, long row, CUGCell* cell) {
    // Composing the shown cell is most of the cost of a change: only a cell type extension set
    // somewhere can make it one that widens its column.
    if ((cell->GetChangedMask() & CUGCell::CHANGED_VALUE) && MayTakeCellTypeEx(col, row, *cell)) {
        CUGCell shown;
        GetCell(col, row, &shown);
        ColumnRecord* column = Column(col);
        // The extension is taken from the shown cell, since it may come from a default and not
        // from the stored cell.
        if (column && shown.GetCellTypeEx() == UGCT_EX_WIDENTOFIT) {
            const platform::Font font =
                shown.IsPropertySet(CUGCell::UGCELL_FONT_SET) ? shown.GetFont() : platform::Font();
            // The column only grows. At width 60, a text measuring 80 makes it 80 plus
            // kWidenMargin; a later short text leaves that width alone.
            const int wanted = MeasureTextWidth(font, cell->GetText()) + kWidenMargin;
            if (column->width < wanted)
                SetColWidth(col, wanted);
        }
    }
    if (!recording_ || col < 0 || row < 0)
        return;
    // The columns of a row stay sorted and without duplicates, which the binary search here and in
    // GetNextEditedCell needs. Noting 3 in 1, 4 gives 1, 3, 4; noting 4 again changes nothing.
    EditedRow& cols = editedCells_[DataRowOf(row)];
    if (const auto at = std::lower_bound(cols.begin(), cols.end(), col); at == cols.end() || *at != col)
        cols.insert(at, col);
}

// Gives recorded rows new numbers; a negative result drops the row. Nodes are moved, so the column
// lists are not copied. A second map is needed because a new number may equal an old one still
// waiting: when rows 0 and 1 swap, writing in place would lose one of them.
void CUGCtrl::RenumberEditedRows(const std::function<long(long)>& newRow) {
    std::map<long, EditedRow> renumbered;
    while (!editedCells_.empty()) {
        auto node = editedCells_.extract(editedCells_.begin());
        if (const long to = newRow(node.key()); to >= 0) {
            node.key() = to;
            renumbered.insert(std::move(node));
        }
    }
    editedCells_ = std::move(renumbered);
    // The position kept by GetNextEditedCell points into the old map, so a walk in progress ends
    // here and must start again with GetFirstEditedCell.
    editedIterating_ = false;
}

// The entry at an old data row is its new number. Translations and recorded edits follow, so each
// grid row keeps its data: with moved holding 2, 0, 1, a row that showed data row 0 now points to
// 2. Numbers outside the list stay.
void CUGCtrl::DataRowsMoved(const std::vector<long>& moved) {
    const auto size = static_cast<long>(moved.size());
    for (RowRecord& record : rows_)
        if (record.translation >= 0 && record.translation < size)
            record.translation = moved[static_cast<size_t>(record.translation)];
    RenumberEditedRows(
        [&moved, size](long old) { return old >= 0 && old < size ? moved[static_cast<size_t>(old)] : old; });
    rowIndexStale_ = true;
    // Only the indexes are marked here; the window gets the new order with the next Relayout.
    viewStale_ = true;
}

// Measures on a device context of its own, so it works without a window. With a null font the
// context's own font is used.
int CUGCtrl::MeasureTextWidth(const platform::Font& font, const std::string& text) {
    const std::unique_ptr<platform::DC> dc = platform::DC::CreateCompatibleDC();
    if (!font.IsNull())
        dc->SelectFont(font);
    return dc->GetTextExtent(text).cx;
}

// Takes a bit number from 0 to 31. The range check comes first because shifting a 32-bit value by
// 32 or more is undefined.
bool CUGCtrl::IsChanged(int bit) const {
    return bit >= 0 && bit < 32 && (changedMask_ & (uint32_t{1} << bit)) != 0;
}

// Takes a bit number, while MarkGrid takes the finished mask: MarkChanged(3) and MarkGrid(8) set
// the same bit. A number out of range sets no bit but still raises the revision.
void CUGCtrl::MarkChanged(int bit) {
    ++contentRevision_;
    if (bit >= 0 && bit < 32)
        changedMask_ |= uint32_t{1} << bit;
}

// Returns 0, the success code of the setters, so that they can end with this call.
int CUGCtrl::MarkGrid(uint32_t bit) {
    ++contentRevision_;
    changedMask_ |= bit;
    return 0;
}

// The code is a bit number within the column's own flags; false means an unknown column or a code
// outside 0 to 31.
bool CUGCtrl::MarkColChanged(int col, int code) {
    ColumnRecord* record = Column(col);
    if (!record || code < 0 || code >= 32)
        return false;
    record->changeFlags |= uint32_t{1} << code;
    return true;
}

bool CUGCtrl::IsColChanged(int col, int code) const {
    const ColumnRecord* record = Column(col);
    return record && code >= 0 && code < 32 && (record->changeFlags & (uint32_t{1} << code)) != 0;
}

bool CUGCtrl::MarkRowChanged(long row, int code) {
    RowRecord* record = Row(row);
    if (!record || code < 0 || code >= 32)
        return false;
    record->changeFlags |= uint32_t{1} << code;
    return true;
}

bool CUGCtrl::IsRowChanged(long row, int code) const {
    const RowRecord* record = Row(row);
    return record && code >= 0 && code < 32 && (record->changeFlags & (uint32_t{1} << code)) != 0;
}

void CUGCtrl::ClearColChanges(int col) {
    if (ColumnRecord* record = Column(col))
        record->changeFlags = 0;
}

void CUGCtrl::ClearColChange(int col, int code) {
    ColumnRecord* record = Column(col);
    if (record && code >= 0 && code < 32)
        record->changeFlags &= ~(uint32_t{1} << code);
}

void CUGCtrl::ClearRowChanges(long row) {
    if (RowRecord* record = Row(row))
        record->changeFlags = 0;
}

void CUGCtrl::ClearRowChange(long row, int code) {
    RowRecord* record = Row(row);
    if (record && code >= 0 && code < 32)
        record->changeFlags &= ~(uint32_t{1} << code);
}

uint32_t CUGCtrl::GetColChanges(int col) const {
    const ColumnRecord* record = Column(col);
    return record ? record->changeFlags : 0;
}

uint32_t CUGCtrl::GetRowChanges(long row) const {
    const RowRecord* record = Row(row);
    return record ? record->changeFlags : 0;
}

// Flags and revision move only on a real change. The code is shifted unchecked, so callers must
// pass one from 0 to 31.
void CUGCtrl::MarkCol(ColumnRecord& record, int code, bool changed) {
    contentRevision_ += changed ? 1 : 0;
    if (changed)
        record.changeFlags |= uint32_t{1} << code;
}

void CUGCtrl::MarkRow(RowRecord& record, int code, bool changed) {
    contentRevision_ += changed ? 1 : 0;
    if (changed)
        record.changeFlags |= uint32_t{1} << code;
}

int CUGCtrl::SetGridFlagE(int mode) {
    sizingMode_ = mode;
    return MarkGrid(CHANGED_SIZINGMODE);
}

// Width 0 is allowed here, whereas a default row height must be at least 1. Both apply only to
// columns and rows made afterwards.
int CUGCtrl::SetDefColWidth(int width) {
    if (width < 0)
        return 1;
    defColWidth_ = width;
    return MarkGrid(CHANGED_DEFCOLWIDTH);
}

int CUGCtrl::SetDefRowHeight(int height) {
    if (height < 1 || height > kMaxRowHeight)
        return 1;
    defRowHeight_ = height;
    return MarkGrid(CHANGED_DEFROWHEIGHT);
}

int CUGCtrl::SetDefFontSpec(const platform::LOGFONT& spec) {
    return SetDefFont(platform::Font::Create(spec));
}

int CUGCtrl::SetDefFont(const platform::Font& font) {
    gridDefault_.SetFont(font);
    if (window_)
        window_->SetViewFont(font);
    // A change of the default is told by the grid's own bit below, so it must not linger as a
    // change of the cell.
    gridDefault_.ClearChanges();
    return MarkGrid(CHANGED_DEFFONT);
}

int CUGCtrl::SetDefTextColor(platform::COLORREF color) {
    gridDefault_.SetTextColor(color);
    gridDefault_.ClearChanges();
    return MarkGrid(CHANGED_DEFTEXTCOLOR);
}

int CUGCtrl::SetDefBackColor(platform::COLORREF color) {
    gridDefault_.SetBackColor(color);
    gridDefault_.ClearChanges();
    return MarkGrid(CHANGED_DEFBACKCOLOR);
}

int CUGCtrl::SetDefHTextColor(platform::COLORREF color) {
    gridDefault_.SetHTextColor(color);
    return MarkGrid(CHANGED_DEFHTEXTCOLOR);
}

int CUGCtrl::SetDefHBackColor(platform::COLORREF color) {
    gridDefault_.SetHBackColor(color);
    return MarkGrid(CHANGED_DEFHBACKCOLOR);
}

int CUGCtrl::SetDefAlignment(int16_t alignment) {
    gridDefault_.SetAlignment(alignment);
    gridDefault_.ClearChanges();
    return MarkGrid(CHANGED_DEFALIGNMENT);
}

// Spreads a new total over the headings in their old proportions: 20 and 30 with a total of 100
// become 40 and 60. Each size is rounded by itself, so the sum can differ slightly: three of 20
// with a total of 100 become 33 each, 99 together.
void CUGCtrl::RescaleHeadings(std::vector<int>& sizes, int total) {
    int old = 0;
    for (int size : sizes)
        old += size;
    // With no size to take proportions from, the first heading gets the whole total, which also
    // avoids a division by zero. After a total of 0, setting 20 on two headings therefore gives 20
    // and 0, not the earlier split.
    if (old <= 0) {
        for (int& size : sizes)
            size = 0;
        if (!sizes.empty())
            sizes.front() = total;
        return;
    }
    for (int& size : sizes)
        size = static_cast<int>(std::lround(static_cast<double>(total) / old * size));
}

// The top headings (rows of heights) and the side headings (columns of widths) work alike.
int CUGCtrl::SetHeadingTotal(std::vector<int>& sizes, int total, uint32_t changeBit) {
    if (total < 0 || total > kMaxHeadingSize)
        return 1;
    RescaleHeadings(sizes, total);
    MarkGrid(changeBit);
    Relayout();
    return 0;
}

int CUGCtrl::SetHeadingCount(std::vector<int>& sizes, int count, int defaultSize) {
    if (count < 0)
        return 1;
    // Headings that remain keep their sizes; added ones get the default, and a smaller count drops
    // the last ones.
    sizes.resize(static_cast<size_t>(count), defaultSize);
    Relayout();
    return 0;
}

int CUGCtrl::HeadingTotal(const std::vector<int>& sizes) {
    int total = 0;
    for (int size : sizes)
        total += size;
    return total;
}

int CUGCtrl::HeadingAt(const std::vector<int>& sizes, int index) {
    return index >= 0 && index < static_cast<int>(sizes.size()) ? sizes[static_cast<size_t>(index)] : 0;
}

int CUGCtrl::SetColumnHeadingHeight(int height) {
    return SetHeadingTotal(topHeadingHeights_, height, CHANGED_TOPHEADINGHEIGHT);
}

int CUGCtrl::GetColumnHeadingHeight() const {
    return HeadingTotal(topHeadingHeights_);
}

int CUGCtrl::SetTopHeadingRows(int count) {
    return SetHeadingCount(topHeadingHeights_, count, kDefaultHeadingHeight);
}

int CUGCtrl::GetTopHeadingRowHeight(int index) const {
    return HeadingAt(topHeadingHeights_, index);
}

int CUGCtrl::SetRowHeadingWidth(int width) {
    return SetHeadingTotal(sideHeadingWidths_, width, CHANGED_SIDEHEADINGWIDTH);
}

int CUGCtrl::GetRowHeadingWidth() const {
    return HeadingTotal(sideHeadingWidths_);
}

int CUGCtrl::SetSideHeadingCols(int count) {
    return SetHeadingCount(sideHeadingWidths_, count, kDefaultHeadingWidth);
}

int CUGCtrl::GetSideHeadingColWidth(int index) const {
    return HeadingAt(sideHeadingWidths_, index);
}

// Switching off writes the shared height into each row, so the grid looks the same afterwards and
// earlier single heights are gone. Switching on leaves the single heights in place but unused.
int CUGCtrl::SetUniformRowHeight(bool on) {
    if (!on && uniformRowHeight_)
        for (RowRecord& record : rows_)
            record.height = uniformHeight_;
    uniformRowHeight_ = on;
    MarkGrid(CHANGED_UNIFORMROWHEIGHT);
    Relayout();
    return 0;
}

int CUGCtrl::SetGridFlagF(bool defaultBorder) {
    defaultBorder_ = defaultBorder;
    return MarkGrid(CHANGED_DEFAULTBORDER);
}

int CUGCtrl::SetGridFlagB(bool editOnDoubleClick) {
    editOnDoubleClick_ = editOnDoubleClick ? 1 : 0;
    return MarkGrid(CHANGED_EDITDBLCLICK);
}

int CUGCtrl::SetGridFlagA(bool dragAndDrop) {
    dragAndDrop_ = dragAndDrop ? 1 : 0;
    return MarkGrid(CHANGED_DRAGDROP);
}

// Cell and row selection are two bits of one mode. The window takes both at once, so each setter
// passes the other's present value along.
int CUGCtrl::EnableMultiSelect(bool on) {
    multiSelectMode_ =
        on ? (multiSelectMode_ | UG_MULTISELECT_CELL) : (multiSelectMode_ & ~UG_MULTISELECT_CELL);
    if (window_)
        window_->SetMultiSelect(on, (multiSelectMode_ & UG_MULTISELECT_ROW) != 0);
    return MarkGrid(CHANGED_MULTISELECT);
}

int CUGCtrl::SetRowSelection(bool on) {
    multiSelectMode_ =
        on ? (multiSelectMode_ | UG_MULTISELECT_ROW) : (multiSelectMode_ & ~UG_MULTISELECT_ROW);
    if (window_)
        window_->SetMultiSelect((multiSelectMode_ & UG_MULTISELECT_CELL) != 0, on);
    return MarkGrid(CHANGED_ROWSELECT);
}

// All four corners must exist. The rows and columns the user picked are dropped, since
// IsRowSelected and GetSelectionDragText would otherwise prefer them to this range.
int CUGCtrl::SelectRange(int startCol, long startRow, int endCol, long endRow) {
    if (!Column(startCol) || !Column(endCol) || !Row(startRow) || !Row(endRow))
        return 1;
    // The range is kept in grid numbers, while the window gets view numbers, which are -1 for a
    // hidden row or column.
    selectedRange_ = platform::RECT{startCol, static_cast<int>(startRow), endCol, static_cast<int>(endRow)};
    userRows_.clear();
    userCols_.clear();
    if (window_)
        window_->SelectRange(ViewOfCol(startCol), ViewOfRow(startRow), ViewOfCol(endCol), ViewOfRow(endRow));
    MarkGrid(CHANGED_SELECTEDRANGE);
    RedrawAll();
    return 0;
}

int CUGCtrl::SetColumnMoving(bool on) {
    columnMoving_ = on;
    if (window_)
        window_->SetColumnsMovable(on);
    return MarkGrid(CHANGED_COLUMNMOVING);
}

// Shared path of the column setters: find the record, note whether the value differs, then write
// it. The write runs even for an equal value, so a layout or redraw inside it happens in any case.
template <class Differs, class Apply>
int CUGCtrl::ChangeColumn(int col, int code, Differs differs, Apply apply) {
    ColumnRecord* record = Column(col);
    if (!record)
        return 1;
    // Must come before apply; afterwards old and new value would always be equal and no flag would
    // be set.
    MarkCol(*record, code, differs(*record));
    apply(*record);
    return 0;
}

// Like ChangeColumn, but for the row's default cell. The comparison reads the shared empty cell if
// the row has none of its own; only the write creates one.
template <class Differs, class Apply>
int CUGCtrl::ChangeRow(long row, int code, Differs differs, Apply apply) {
    RowRecord* record = Row(row);
    if (!record)
        return 1;
    MarkRow(*record, code, differs(RowDefaultOf(*record)));
    apply(RowDefaultToWrite(*record));
    RedrawRow(row);
    return 0;
}

int CUGCtrl::SetColValueType(int col, short type) {
    return ChangeColumn(
        col, COL_VALUETYPE,
        [type](const ColumnRecord& record) { return record.defaultCell->GetValueType() != type; },
        [type](ColumnRecord& record) { record.defaultCell->SetValueType(type); });
}

int CUGCtrl::SetColTextColor(int col, platform::COLORREF color) {
    return ChangeColumn(
        col, COL_TEXTCOLOR,
        [color](const ColumnRecord& record) { return TextColorChanges(*record.defaultCell, color); },
        [this, color](ColumnRecord& record) {
            record.defaultCell->SetTextColor(color);
            RedrawAll();
        });
}

int CUGCtrl::SetColBackColor(int col, platform::COLORREF color) {
    return ChangeColumn(
        col, COL_BACKCOLOR,
        [color](const ColumnRecord& record) { return BackColorChanges(*record.defaultCell, color); },
        [this, color](ColumnRecord& record) {
            record.defaultCell->SetBackColor(color);
            RedrawAll();
        });
}

int CUGCtrl::SetColFontSpec(int col, const platform::LOGFONT& spec) {
    ColumnRecord* record = Column(col);
    if (!record)
        return 1;
    // The same spec ends here, before a font is created or the grid redrawn.
    if (SameFontSpec(record->defaultCell->GetFont(), spec))
        return 0;
    record->defaultCell->SetFont(platform::Font::Create(spec));
    MarkCol(*record, COL_FONT, true);
    RedrawAll();
    return 0;
}

int CUGCtrl::SetColWidth(int col, int width) {
    if (width < 0)
        return 1;
    // An equal width sets no flag but still lays the grid out again.
    return ChangeColumn(
        col, COL_WIDTH, [width](const ColumnRecord& record) { return record.width != width; },
        [this, width](ColumnRecord& record) {
            record.width = width;
            Relayout();
        });
}

int CUGCtrl::GetColWidth(int col) const {
    const ColumnRecord* record = Column(col);
    return record ? record->width : 0;
}

int CUGCtrl::SetColPropB(int col, int value) {
    return ChangeColumn(
        col, COL_PROPB,
        [value](const ColumnRecord& record) { return record.defaultCell->GetPropB() != value; },
        [value](ColumnRecord& record) { record.defaultCell->SetPropB(value); });
}

int CUGCtrl::SetColValueState(int col, int state) {
    return ChangeColumn(
        col, COL_VALUESTATE,
        [state](const ColumnRecord& record) { return record.defaultCell->GetValueState() != state; },
        [this, state](ColumnRecord& record) {
            record.defaultCell->SetValueState(state);
            RedrawAll();
        });
}

int CUGCtrl::SetColExtraText(int col, const std::string& text) {
    ColumnRecord* record = Column(col);
    if (!record)
        return 1;
    // Texts that differ only in upper and lower case count as equal, so setting ABC over Abc keeps
    // Abc.
    if (EqualsIgnoringCase(record->defaultCell->GetExtraText(), text))
        return 0;
    record->defaultCell->SetExtraText(text);
    MarkCol(*record, COL_EXTRATEXT, true);
    return 0;
}

int CUGCtrl::SetColAlignment(int col, int16_t alignment) {
    return ChangeColumn(
        col, COL_ALIGNMENT,
        [alignment](const ColumnRecord& record) {
            const CUGCell& cell = *record.defaultCell;
            return !cell.IsPropertySet(CUGCell::UGCELL_ALIGNMENT_SET) || cell.GetAlignment() != alignment;
        },
        [this, alignment](ColumnRecord& record) {
            record.defaultCell->SetAlignment(alignment);
            RedrawAll();
        });
}

// View() leaves out columns whose flagA is 0, so the grid must be laid out anew.
int CUGCtrl::SetColFlagA(int col, bool shown) {
    const uint8_t value = shown ? 1 : 0;
    return ChangeColumn(
        col, COL_FLAGA, [value](const ColumnRecord& record) { return record.flagA != value; },
        [this, value](ColumnRecord& record) {
            record.flagA = value;
            Relayout();
        });
}

int CUGCtrl::SetColFlagB(int col, bool moveOn) {
    const uint8_t value = moveOn ? 1 : 0;
    return ChangeColumn(
        col, COL_FLAGB, [value](const ColumnRecord& record) { return record.flagB != value; },
        [value](ColumnRecord& record) { record.flagB = value; });
}

// GetSelectionDragText skips the cells of a column whose flagC is 0.
int CUGCtrl::SetColFlagC(int col, bool dragDrop) {
    const uint8_t value = dragDrop ? 1 : 0;
    return ChangeColumn(
        col, COL_FLAGC, [value](const ColumnRecord& record) { return record.flagC != value; },
        [value](ColumnRecord& record) { record.flagC = value; });
}

int CUGCtrl::SetColCellType(int col, int index) {
    return ChangeColumn(
        col, COL_CELLTYPE,
        [index](const ColumnRecord& record) { return record.defaultCell->GetCellType() != index; },
        [this, index](ColumnRecord& record) {
            record.defaultCell->SetCellType(index);
            RedrawAll();
        });
}

int CUGCtrl::SetColCellTypeEx(int col, int extension) {
    return ChangeColumn(
        col, COL_CELLTYPEEX,
        [extension](const ColumnRecord& record) { return record.defaultCell->GetCellTypeEx() != extension; },
        [this, extension](ColumnRecord& record) {
            record.defaultCell->SetCellTypeEx(extension);
            RedrawAll();
        });
}

// An unknown column reports 1 here and for the other two flags; GetRowFlag answers 0 for an
// unknown row.
int CUGCtrl::GetColFlagA(int col) const {
    const ColumnRecord* record = Column(col);
    return record ? record->flagA : 1;
}

int CUGCtrl::GetColFlagB(int col) const {
    const ColumnRecord* record = Column(col);
    return record ? record->flagB : 1;
}

int CUGCtrl::GetColFlagC(int col) const {
    const ColumnRecord* record = Column(col);
    return record ? record->flagC : 1;
}

// Gives -1 for an unknown column.
int CUGCtrl::GetColTranslation(int col) const {
    const ColumnRecord* record = Column(col);
    return record ? record->translation : -1;
}

// Takes the position as it is, so gaps and ties can arise. ColumnsInOrder copes with both, and
// MoveColumn numbers the columns afresh.
int CUGCtrl::SetColTranslation(int col, int position) {
    ColumnRecord* record = Column(col);
    if (!record)
        return 1;
    record->translation = position;
    Relayout();
    return 0;
}

// Looks for exactly this translation and gives the position itself back when no column has it. It
// is not the inverse of GetColPlace when there are gaps: with translations 0, 5, 2, column 1 is at
// place 2 but is found here under 5.
int CUGCtrl::GetColumnAtOrder(int position) const {
    for (int col = 0; col < GetNumberCols(); ++col)
        if (cols_[static_cast<size_t>(col)].translation == position)
            return col;
    return position;
}

std::vector<int> CUGCtrl::ColumnsInOrder() const {
    std::vector<int> order(cols_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // The sort has to be stable so that columns with the same translation keep their index order.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return cols_[static_cast<size_t>(a)].translation < cols_[static_cast<size_t>(b)].translation;
    });
    return order;
}

// Counts hidden columns too, so this place can differ from ViewOfCol.
int CUGCtrl::GetColPlace(int col) const {
    const std::vector<int> order = ColumnsInOrder();
    const auto found = std::find(order.begin(), order.end(), col);
    return found == order.end() ? -1 : static_cast<int>(found - order.begin());
}

// The place counts hidden columns and is that after the move: in the order 0, 1, 2, 3, moving
// column 0 to place 2 gives 1, 2, 0, 3.
int CUGCtrl::MoveColumn(int col, int place) {
    if (!Column(col) || place < 0 || place >= GetNumberCols())
        return 1;
    // Positions set one by one may leave gaps or ties: the order shown is made whole again.
    std::vector<int> order = ColumnsInOrder();
    order.erase(std::find(order.begin(), order.end(), col));
    order.insert(order.begin() + place, col);
    // Each column gets its place as translation, so afterwards the positions run from 0 without
    // gaps.
    for (size_t i = 0; i < order.size(); ++i)
        cols_[static_cast<size_t>(order[i])].translation = static_cast<int>(i);
    Relayout();
    return 0;
}

int CUGCtrl::SetRowTextColor(long row, platform::COLORREF color) {
    return ChangeRow(
        row, ROW_TEXTCOLOR, [color](const CUGCell& cell) { return TextColorChanges(cell, color); },
        [color](CUGCell& cell) { cell.SetTextColor(color); });
}

int CUGCtrl::SetRowBackColor(long row, platform::COLORREF color) {
    return ChangeRow(
        row, ROW_BACKCOLOR, [color](const CUGCell& cell) { return BackColorChanges(cell, color); },
        [color](CUGCell& cell) { cell.SetBackColor(color); });
}

int CUGCtrl::SetRowHeight(long row, int height) {
    RowRecord* record = Row(row);
    if (!record || height < 0 || height > kMaxRowHeight)
        return 1;
    // With one height for all rows, the call changes that shared height; the change flag still
    // goes to the named row alone.
    if (uniformRowHeight_) {
        MarkRow(*record, ROW_HEIGHT, uniformHeight_ != height);
        uniformHeight_ = height;
    } else {
        // Height 0 is stored but does not set the flag.
        MarkRow(*record, ROW_HEIGHT, height != 0 && record->height != height);
        record->height = height;
    }
    Relayout();
    return 0;
}

int CUGCtrl::GetRowHeight(long row) const {
    const RowRecord* record = Row(row);
    if (!record)
        return 0;
    return uniformRowHeight_ ? uniformHeight_ : record->height;
}

int CUGCtrl::SetRowFontSpec(long row, const platform::LOGFONT& spec) {
    RowRecord* record = Row(row);
    if (!record)
        return 1;
    // Compared before RowDefaultToWrite, so that an unchanged font does not create a default cell
    // for the row.
    if (SameFontSpec(RowDefaultOf(*record).GetFont(), spec))
        return 0;
    RowDefaultToWrite(*record).SetFont(platform::Font::Create(spec));
    MarkRow(*record, ROW_FONT, true);
    RedrawRow(row);
    return 0;
}

int CUGCtrl::SetRowValueState(long row, int state) {
    return ChangeRow(
        row, ROW_VALUESTATE, [state](const CUGCell& cell) { return cell.GetValueState() != state; },
        [state](CUGCell& cell) { cell.SetValueState(state); });
}

int CUGCtrl::SetRowExtraText(long row, const std::string& text) {
    RowRecord* record = Row(row);
    if (!record)
        return 1;
    if (EqualsIgnoringCase(RowDefaultOf(*record).GetExtraText(), text))
        return 0;
    RowDefaultToWrite(*record).SetExtraText(text);
    MarkRow(*record, ROW_EXTRATEXT, true);
    return 0;
}

int CUGCtrl::SetRowFlag(long row, bool shown) {
    RowRecord* record = Row(row);
    if (!record)
        return 1;
    const uint8_t value = shown ? 1 : 0;
    if (record->shown == value)
        return 0;
    // Set before the current row is moved, so that the search no longer accepts this row.
    record->shown = value;
    MarkRow(*record, ROW_SHOWN, true);
    if (!shown && row == currentRow_)
        MoveCurrentRowOffHidden(row);
    Relayout();
    RedrawAll();
    return 0;
}

// Looks for a new current row in data order, which is the order of the view: first upwards from
// the hidden row, then from the top. With rows 0 to 4 in plain order and 1 already hidden, hiding
// 2 leads to 0; with 0 hidden as well, to 3. If no row is usable the current one stays. It writes
// currentRow_ directly, so the move hooks do not run.
void CUGCtrl::MoveCurrentRowOffHidden(long row) {
    auto usable = [this](long candidate) {
        const RowRecord* record = Row(candidate);
        return record && record->shown && !record->filteredOut;
    };
    for (long dataRow = DataRowOf(row) - 1; dataRow >= 0; --dataRow) {
        const long candidate = RowOfDataRow(dataRow);
        if (usable(candidate)) {
            currentRow_ = candidate;
            return;
        }
    }
    for (long dataRow = 0; dataRow < GetNumberRows(); ++dataRow) {
        const long candidate = RowOfDataRow(dataRow);
        if (usable(candidate)) {
            currentRow_ = candidate;
            return;
        }
    }
}

int CUGCtrl::GetRowFlag(long row) const {
    const RowRecord* record = Row(row);
    return record ? record->shown : 0;
}

bool CUGCtrl::IsRowFilteredOut(long row) const {
    const RowRecord* record = Row(row);
    return record && record->filteredOut;
}

bool CUGCtrl::IsRowExpanded(long row) const {
    const RowRecord* record = Row(row);
    return record && record->expanded;
}

bool CUGCtrl::IsGroupHeader(long row) const {
    const RowRecord* record = Row(row);
    return record && record->groupHeader;
}

// Only marks the view as stale, as SetRowExpanded and SetGroupHeader do. Many rows can be changed
// in a loop, followed by a single Relayout.
void CUGCtrl::SetRowFilteredOut(long row, bool out) {
    if (RowRecord* record = Row(row))
        record->filteredOut = out ? 1 : 0;
    viewStale_ = true;
}

void CUGCtrl::SetRowExpanded(long row, bool expanded) {
    if (RowRecord* record = Row(row))
        record->expanded = expanded ? 1 : 0;
    viewStale_ = true;
}

void CUGCtrl::SetGroupHeader(long row, bool header) {
    if (RowRecord* record = Row(row))
        record->groupHeader = header ? 1 : 0;
    viewStale_ = true;
}

// A header ignores its own expanded flag, so a collapsed group keeps its header in view while its
// members vanish. Hiding and filtering apply to both.
bool CUGCtrl::IsRowVisible(long row) const {
    const RowRecord* record = Row(row);
    return record && record->shown && !record->filteredOut && (record->groupHeader || record->expanded);
}

// Answers -1 for an unknown row, where DataRowOf gives the number back.
long CUGCtrl::GetRowTranslation(long row) const {
    const RowRecord* record = Row(row);
    return record ? record->translation : -1;
}

void CUGCtrl::SetRowTranslation(long row, long dataRow) {
    if (RowRecord* record = Row(row)) {
        record->translation = dataRow;
        rowIndexStale_ = true;
        viewStale_ = true;
    }
}

// Builds the inverse of the translations. If several rows name one data row, the first wins; data
// rows that no row names stay at -1. Translations 2, 0, 0 give 1, -1, 0.
void CUGCtrl::RebuildRowIndex() const {
    rowOfData_.assign(rows_.size(), -1);
    for (size_t i = 0; i < rows_.size(); ++i) {
        const long dataRow = rows_[i].translation;
        if (dataRow >= 0 && dataRow < static_cast<long>(rows_.size()) &&
            rowOfData_[static_cast<size_t>(dataRow)] < 0)
            rowOfData_[static_cast<size_t>(dataRow)] = static_cast<long>(i);
    }
    rowIndexStale_ = false;
}

// When no row shows the data row, its own number comes back, so a caller gets a number and not an
// error. Two data rows can therefore lead to the same grid row, which View() guards against.
long CUGCtrl::RowOfDataRow(long dataRow) const {
    if (rowIndexStale_)
        RebuildRowIndex();
    if (dataRow < 0 || dataRow >= static_cast<long>(rowOfData_.size()))
        return dataRow;
    const long row = rowOfData_[static_cast<size_t>(dataRow)];
    return row >= 0 ? row : dataRow;
}

int CUGCtrl::GotoCell(int col, long row) {
    if (!Column(col) || !Row(row))
        return 1;
    // The hook can refuse the move; then neither the current cell nor the window has changed.
    if (!OnCanMove(currentCol_, currentRow_, col, row))
        return 1;
    MoveCurrent(col, row);
    MarkCurrentInView();
    return 0;
}

// Sets no current row without calling the move hooks; the current column stays. The old row is
// remembered for its redraw.
void CUGCtrl::ClearCurrentRow() {
    const long old = currentRow_;
    currentRow_ = -1;
    if (window_)
        window_->ClearCurrentCell();
    RedrawRow(old);
}

// The rows picked by the user come first, because the stored range only spans them: if grid rows 2
// and 7 stand side by side in a sorted view, the range covers 2 to 7, yet row 4 is not selected.
bool CUGCtrl::IsRowSelected(long row) const {
    if (!userRows_.empty())
        return Row(row) && std::find(userRows_.begin(), userRows_.end(), row) != userRows_.end();
    return Row(row) && selectedRange_.top >= 0 && row >= selectedRange_.top && row <= selectedRange_.bottom;
}

// Takes view numbers, both ends included, and keeps the grid numbers in the order shown. Positions
// without a row or column are skipped.
void CUGCtrl::NoteUserSelection(int viewLeft, int viewTop, int viewRight, int viewBottom) {
    userRows_.clear();
    userCols_.clear();
    for (int view = viewTop; view <= viewBottom; ++view)
        if (const long row = RowOfView(view); row >= 0)
            userRows_.push_back(row);
    for (int view = viewLeft; view <= viewRight; ++view)
        if (const int col = ColOfView(view); col >= 0)
            userCols_.push_back(col);
    // A selection needs both rows and columns. Without them the lists go empty and the earlier
    // selectedRange_ stays in force.
    if (userRows_.empty() || userCols_.empty()) {
        userRows_.clear();
        userCols_.clear();
        return;
    }
    // The stored range spans every selected data row and column, whatever order they are shown in.
    const auto [firstRow, lastRow] = std::minmax_element(userRows_.begin(), userRows_.end());
    const auto [firstCol, lastCol] = std::minmax_element(userCols_.begin(), userCols_.end());
    selectedRange_ =
        platform::RECT{*firstCol, static_cast<int>(*firstRow), *lastCol, static_cast<int>(*lastRow)};
}

// Both numbers are set before any hook runs, so the hooks already see the new position. The column
// hook comes first, then the row hook, each only on a change, and OnCellChange last if either
// changed.
void CUGCtrl::MoveCurrent(int col, long row) {
    const int oldCol = currentCol_;
    const long oldRow = currentRow_;
    currentCol_ = col;
    currentRow_ = row;
    if (oldCol != col)
        OnColChange(oldCol, col);
    if (oldRow != row)
        OnRowChange(oldRow, row);
    if (oldCol != col || oldRow != row)
        OnCellChange(oldCol, col, oldRow, row);
}

// While redraw is off the window is not told; the Relayout of EnableRedraw makes up for it.
void CUGCtrl::MarkCurrentInView() {
    if (window_ && redraw_)
        window_->SetCurrentCell(ViewOfCol(currentCol_), ViewOfRow(currentRow_));
}

// A valid column wins; the row is looked at only when the column does not exist, so sizing a row
// needs a column such as -1.
void CUGCtrl::SizedByUser(int col, long row, int size) {
    if (ColumnRecord* record = Column(col)) {
        MarkCol(*record, COL_WIDTH, record->width != size);
        record->width = size;
    } else if (RowRecord* rowRecord = Row(row)) {
        int& height = uniformRowHeight_ ? uniformHeight_ : rowRecord->height;
        MarkRow(*rowRecord, ROW_HEIGHT, height != size);
        height = size;
        // A shared height changes all the rows and not just the one that was dragged, so the
        // window must take its sizes anew.
        if (uniformRowHeight_ && window_)
            window_->ResetView();
    }
}

// Switching on lays everything out once, which brings the window up to date with what was skipped
// meanwhile.
void CUGCtrl::EnableRedraw(bool on) {
    redraw_ = on;
    if (on)
        Relayout();
}

// The revision rises even while redraw is off, so a change of content can still be noticed.
// redrawCount_ counts only redraws let through, with or without a window.
void CUGCtrl::RedrawAll() {
    ++contentRevision_;
    if (!redraw_)
        return;
    ++redrawCount_;
    if (window_)
        window_->RefreshAll();
}

// On failure the new window is destroyed with the parameter and the grid keeps what it had.
bool CUGCtrl::CreateGrid(std::unique_ptr<platform::GridView> window, platform::Window* parent,
                         const platform::RECT& rect, int id) {
    if (!window->CreateGridView(parent, rect, id))
        return false;
    // Stored before the setup hooks, so that settings they make reach the window directly.
    window_ = std::move(window);
    OnSetup();
    OnSheetSetup(0);
    // Settings made before there was a window were kept only in the grid and are handed over here.
    window_->SetMultiSelect((multiSelectMode_ & UG_MULTISELECT_CELL) != 0,
                            (multiSelectMode_ & UG_MULTISELECT_ROW) != 0);
    window_->SetColumnsMovable(columnMoving_);
    window_->SetPopupMenu(menu_);
    Relayout();
    return true;
}

platform::GridView* CUGCtrl::GetGridWindow() const {
    return window_.get();
}

void CUGCtrl::MoveGrid(const platform::RECT& rect) {
    if (window_)
        window_->MoveWindow(rect);
    Relayout();
    RedrawAll();
}

// Turns the window's view numbers into grid numbers, with -1 where there is none. When nothing is
// hit, col and row are left untouched.
int CUGCtrl::HitTest(platform::POINT point, int* col, long* row, platform::RECT* cellRect) const {
    if (!window_)
        return kSectionNone;
    int viewCol = -1;
    int viewRow = -1;
    const int section = window_->HitTest(point, &viewCol, &viewRow, cellRect);
    if (section == kSectionNone)
        return kSectionNone;
    // The lookups may rebuild the cached view index, which a const method could not do.
    auto* self = const_cast<CUGCtrl*>(this);
    if (col)
        *col = viewCol < 0 ? -1 : self->ColOfView(viewCol);
    if (row)
        *row = viewRow < 0 ? -1 : self->RowOfView(viewRow);
    return section;
}

// With a window the result is that of its EditCell. Without one the grid asks OnEditStart itself
// and notes the edit in editing_, which FinishEdit requires.
int CUGCtrl::StartEditCurrent() {
    if (!Column(currentCol_) || !Row(currentRow_))
        return 1;
    if (window_)
        return window_->EditCell(ViewOfCol(currentCol_), ViewOfRow(currentRow_)) ? 0 : 1;
    platform::Window* editor = nullptr;
    if (!OnEditStart(currentCol_, currentRow_, &editor))
        return 1;
    editing_ = true;
    return 0;
}

int CUGCtrl::FinishEdit(const std::string& text, bool cancelled) {
    if (!editing_)
        return 1;
    platform::Window* editor = window_.get();
    // The hook may refuse, for instance for a text it does not accept; editing_ then stays set and
    // nothing is stored.
    if (!OnEditFinish(currentCol_, currentRow_, editor, text.c_str(), cancelled))
        return 1;
    editing_ = false;
    if (window_)
        window_->CloseEditor();
    // A cell not stored yet must be created, which SetEditedCellText does not do. An existing one
    // goes through that method, so an unchanged text is not recorded as an edit. A cancelled edit
    // stores nothing.
    if (!cancelled && GetStoredCell(currentCol_, currentRow_) == nullptr)
        SetCellTextAt(currentCol_, currentRow_, text.c_str());
    else if (!cancelled)
        CUGCtrl::SetEditedCellText(currentCol_, currentRow_, text);
    return 0;
}

// Takes the rows and columns the user picked, else the stored range, else the current cell. Two
// rows of two cells give a, tab, b, line feed, c, tab, d, the same form Drop reads.
std::string CUGCtrl::GetSelectionDragText() {
    std::vector<long> rows = userRows_;
    std::vector<int> cols = userCols_;
    if (rows.empty()) {
        platform::RECT range = selectedRange_;
        if (range.left < 0 || range.top < 0)
            range = platform::RECT{currentCol_, static_cast<int>(currentRow_), currentCol_,
                                   static_cast<int>(currentRow_)};
        for (long row = range.top; row <= range.bottom; ++row)
            rows.push_back(row);
        for (int col = range.left; col <= range.right; ++col)
            cols.push_back(col);
    }
    // The user's selection goes in the order it is shown.
    std::string text;
    // Row of the cell added last: the next cell is joined by a tab if it is in the same row and by
    // a line feed otherwise.
    long previousRow = -1;
    for (const long row : rows) {
        for (const int col : cols) {
            if (!Column(col) || !Row(row) || !GetColFlagC(col))
                continue;
            if (!text.empty())
                text += row == previousRow ? '\t' : '\n';
            text += GetCellTextAt(col, row);
            previousRow = row;
        }
    }
    return text;
}

void CUGCtrl::StartSelectionDrag() {
    dragText_ = GetSelectionDragText();
    if (window_)
        window_->PrepareTextDrag(dragText_);
}

// The menu is kept in the grid as well, so items added before the window exists are passed on by
// CreateGrid.
void CUGCtrl::AddMenuItem(int id, const std::string& text) {
    menu_.emplace_back(id, text);
    if (window_)
        window_->SetPopupMenu(menu_);
}

void CUGCtrl::EmptyMenu() {
    menu_.clear();
    if (window_)
        window_->SetPopupMenu(menu_);
}

int CUGCtrl::DragEnter(const GridDropData& data) {
    return OnDragEnter(&data);
}

int CUGCtrl::DragOver(const GridDropData& data, int col, long row) {
    return OnDragOver(&data, col, row);
}

// A 0 from the hook refuses the drop, and the grid then writes nothing. Otherwise a text is spread
// over cells from the target on: a, tab, b, line feed, c dropped at column 2, row 5 puts a at 2,5,
// b at 3,5 and c at 2,6.
int CUGCtrl::Drop(const GridDropData& data, int col, long row) {
    const int result = OnDragDrop(&data, col, row);
    if (result == 0 || !data.hasText)
        return result;
    // The result is not looked at: the text is written even when the move to the target is
    // refused.
    GotoCell(col, row);
    // Tabs move to the next column, line feeds to the next row.
    int targetCol = col;
    long targetRow = row;
    std::string piece;
    // Runs one step past the end with a line feed in place of a character, so that the last piece
    // is written too.
    for (size_t i = 0; i <= data.text.size(); ++i) {
        const char c = i < data.text.size() ? data.text[i] : '\n';
        if (c != '\t' && c != '\n') {
            // Carriage returns are dropped, so line ends of either kind give the same cells.
            if (c != '\r')
                piece += c;
            continue;
        }
        // Pieces that fall outside the grid are refused by SetCellTextAt and thus lost; the grid
        // does not grow.
        SetCellTextAt(targetCol, targetRow, piece.c_str());
        piece.clear();
        if (c == '\t') {
            ++targetCol;
        } else {
            targetCol = col;
            ++targetRow;
        }
    }
    return result;
}

void CUGCtrl::RedrawCell(int col, long row) {
    ++contentRevision_;
    if (!redraw_)
        return;
    ++redrawCount_;
    if (!window_)
        return;
    // Converted at the time of the request, so a held redraw keeps the view position the cell had
    // then.
    const platform::POINT cell{ViewOfCol(col), ViewOfRow(row)};
    // During a hold the cells are collected instead of redrawn. Only a repeat of the last one is
    // dropped, which is enough for several changes in a row to one cell.
    if (redrawHolds_ == 0)
        window_->RefreshCell(cell.x, cell.y);
    else if (heldRedraws_.empty() || !(heldRedraws_.back() == cell))
        heldRedraws_.push_back(cell);
}

// Holds can be nested: only the end of the outermost one passes the collected cells on, in a
// single call.
void CUGCtrl::EndRedrawHold() {
    if (--redrawHolds_ > 0 || heldRedraws_.empty())
        return;
    if (window_)
        window_->RefreshCells(heldRedraws_);
    heldRedraws_.clear();
    // A whole grid's load holds a redraw of every cell; an update's few are kept room for.
    if (heldRedraws_.capacity() > kHeldRedrawsKept)
        heldRedraws_.shrink_to_fit();
}

// Redraws the whole grid, whichever range is given.
void CUGCtrl::RedrawRange(int, long, int, long) {
    RedrawAll();
}

void CUGCtrl::RedrawRow(long row) {
    ++contentRevision_;
    if (!redraw_)
        return;
    ++redrawCount_;
    if (window_)
        window_->RefreshRow(ViewOfRow(row));
}

// The view index is marked stale even while redraw is off, so conversions between grid and view
// numbers stay right without the window. The current cell is set last, in the numbering of the
// view just reset.
void CUGCtrl::Relayout() {
    ++contentRevision_;
    viewStale_ = true;
    if (window_ && redraw_) {
        window_->SetHeadingSizes(GetColumnHeadingHeight(), GetRowHeadingWidth());
        window_->SetViewBackground(OnGetDefBackColor(0));
        window_->ResetView();
        MarkCurrentInView();
    }
}

// Rebuilds the index only when it is stale. Visible rows appear in data order: translations 2, 0,
// 1 give the view rows 1, 2, 0, and rowOf, the way back, holds 2, 0, 1. Entries for what is not in
// view are -1.
const CUGCtrl::ViewIndex& CUGCtrl::View() {
    if (!viewStale_)
        return view_;
    ViewIndex& view = view_;
    view.rows.clear();
    view.rowOf.assign(rows_.size(), -1);
    for (long dataRow = 0; dataRow < GetNumberRows(); ++dataRow) {
        const long row = RowOfDataRow(dataRow);
        // RowOfDataRow can name one row for two data rows; the second time it is skipped, so a row
        // appears only once.
        if (!IsRowVisible(row) || view.rowOf[static_cast<size_t>(row)] >= 0)
            continue;
        view.rowOf[static_cast<size_t>(row)] = static_cast<int>(view.rows.size());
        view.rows.push_back(row);
    }
    view.cols.clear();
    view.colOf.assign(cols_.size(), -1);
    // Places are numbered over the shown columns only, so hidden ones leave no gap.
    for (const int col : ColumnsInOrder())
        if (GetColFlagA(col))
            view.cols.push_back(col);
    for (size_t i = 0; i < view.cols.size(); ++i)
        view.colOf[static_cast<size_t>(view.cols[i])] = static_cast<int>(i);
    viewStale_ = false;
    return view_;
}

int CUGCtrl::GetViewRowCount() {
    return static_cast<int>(View().rows.size());
}

int CUGCtrl::GetViewColCount() {
    return static_cast<int>(View().cols.size());
}

namespace {

// The entry of a view index table, -1 out of range.
template <typename T> T ViewEntry(const std::vector<T>& table, long index) {
    return index >= 0 && index < static_cast<long>(table.size()) ? table[static_cast<size_t>(index)] : T{-1};
}

} // namespace

long CUGCtrl::RowOfView(int viewRow) {
    return ViewEntry(View().rows, viewRow);
}

// Gives -1 for a row that is hidden, filtered out or in a collapsed group, as well as for one out
// of range.
int CUGCtrl::ViewOfRow(long row) {
    return ViewEntry(View().rowOf, row);
}

int CUGCtrl::ColOfView(int viewCol) {
    return ViewEntry(View().cols, viewCol);
}

int CUGCtrl::ViewOfCol(int col) {
    return ViewEntry(View().colOf, col);
}

void CUGCtrl::AdjustComponentSizes() {
    if (!window_)
        return;
    platform::GridLayout layout = window_->GetLayout();
    OnAdjustComponentSizes(&layout.cells, &layout.topHeading, &layout.sideHeading, &layout.corner,
                           &layout.vScroll, &layout.hScroll, &layout.tabs);
}

int CUGCtrl::GetFirstEditedCell(int* col, long* row, CUGCell** cell) {
    editedRowPos_ = editedCells_.begin();
    // The smallest int stands for "from the first column of the row".
    editedNextCol_ = std::numeric_limits<int>::min();
    editedIterating_ = true;
    return GetNextEditedCell(col, row, cell);
}

// Walks the edits by data row, then by column, and returns -1 at the end. The row given is a data
// row, not a grid row. For row 3 with columns 1 and 4, the first call gives 1 and notes 4, the
// second gives 4 and steps to the next row.
int CUGCtrl::GetNextEditedCell(int* col, long* row, CUGCell** cell) {
    if (!editedIterating_ || editedRowPos_ == editedCells_.end()) {
        *col = -1;
        *row = -1;
        *cell = nullptr;
        return -1;
    }
    *row = editedRowPos_->first;
    const EditedRow& cols = editedRowPos_->second;
    // The next column is kept as a number and searched for again, because an edit recorded between
    // two calls may move the list in memory.
    const auto next = std::lower_bound(cols.begin(), cols.end(), editedNextCol_);
    // With no column left in the row the result is still 0, but the cell is null, so callers must
    // check it.
    if (next == cols.end()) {
        *col = -1;
        *cell = nullptr;
    } else {
        *col = *next;
        *cell = SourceOf(*col)->GetStoredCell(*col, *row);
        if (std::next(next) != cols.end()) {
            editedNextCol_ = *std::next(next);
            return 0;
        }
    }
    ++editedRowPos_;
    editedNextCol_ = std::numeric_limits<int>::min();
    return 0;
}

void CUGCtrl::ClearEditedCells() {
    editedCells_.clear();
    // The walk's position pointed into the map just emptied.
    editedIterating_ = false;
}

// Only stores the keys; rows are sorted by ApplySortInfo. Null items or a count of 0 empty the
// list, and the result is false then.
bool CUGCtrl::SetSortInfo(const SortInfo* items, int count) {
    sortInfo_.clear();
    if (items)
        for (int i = 0; i < count; ++i)
            sortInfo_.push_back(SortInfo{items[i].column, items[i].direction});
    MarkGrid(CHANGED_SORTINFO);
    return !sortInfo_.empty();
}

// Either pointer may be null when only the other is wanted. The array belongs to the caller and is
// null, not of length 0, when there are no entries.
int CUGCtrl::GetSortInfo(std::unique_ptr<SortInfo[]>* items, int* count) const {
    const int n = static_cast<int>(sortInfo_.size());
    if (count)
        *count = n;
    if (items) {
        items->reset();
        if (n > 0) {
            *items = std::make_unique<SortInfo[]>(sortInfo_.size());
            for (size_t i = 0; i < sortInfo_.size(); ++i)
                (*items)[i] = sortInfo_[i];
        }
    }
    return n;
}

bool CUGCtrl::SetFilterInfo(const FilterInfo* items, int count) {
    filterInfo_.clear();
    if (items)
        for (int i = 0; i < count; ++i)
            filterInfo_.push_back(items[i]);
    MarkGrid(CHANGED_FILTERINFO);
    return !filterInfo_.empty();
}

int CUGCtrl::GetFilterInfo(std::unique_ptr<FilterInfo[]>* items, int* count) const {
    const int n = static_cast<int>(filterInfo_.size());
    if (count)
        *count = n;
    if (items) {
        items->reset();
        if (n > 0) {
            *items = std::make_unique<FilterInfo[]>(filterInfo_.size());
            for (size_t i = 0; i < filterInfo_.size(); ++i) {
                const FilterInfo& from = filterInfo_[i];
                FilterInfo& to = (*items)[i];
                to.column = from.column;
                to.op = from.op;
                to.numeric = from.numeric;
                // Only the member that numeric selects is copied; the other keeps its initial
                // value.
                if (from.numeric)
                    to.value = from.value;
                else
                    to.text = from.text;
            }
        }
    }
    return n;
}

// Forgets the keys only; the rows stay in their present order.
void CUGCtrl::ClearSortInfo() {
    sortInfo_.clear();
}

void CUGCtrl::ClearFilterInfo() {
    filterInfo_.clear();
    // The hidden rows come back at once, without a run of ApplySortInfo.
    for (RowRecord& record : rows_)
        record.filteredOut = 0;
    Relayout();
    RedrawAll();
}

void CUGCtrl::SetIntList(const int* values, int count) {
    intList_.clear();
    // A negative count is taken as 0, so the end of the range never lies before its start.
    if (values)
        intList_.assign(values, values + (count > 0 ? count : 0));
    MarkGrid(CHANGED_INTLIST);
}

int CUGCtrl::GetIntList(std::unique_ptr<int[]>* values, int* count) const {
    const int n = static_cast<int>(intList_.size());
    if (count)
        *count = n;
    if (values) {
        values->reset();
        if (n > 0) {
            *values = std::make_unique<int[]>(intList_.size());
            for (size_t i = 0; i < intList_.size(); ++i)
                (*values)[i] = intList_[i];
        }
    }
    return n;
}

void CUGCtrl::SortKeysToApply(std::vector<int>& cols, std::vector<int>& directions) const {
    for (const SortInfo& info : sortInfo_) {
        // Entries with this direction stay in the stored list and are returned by GetSortInfo, but
        // take no part in sorting.
        if (info.direction == SortInfo::kHeadingDirection)
            continue;
        cols.push_back(info.column);
        directions.push_back(info.direction);
    }
}

bool CUGCtrl::ApplySortInfo() {
    std::vector<int> cols;
    std::vector<int> directions;
    SortKeysToApply(cols, directions);
    // Without a usable key the present order is kept. The filter below runs in any case, also with
    // an empty list.
    if (!cols.empty())
        SortByColumns(cols.data(), static_cast<int>(cols.size()), directions.data());
    defaultSource_->Filter(filterInfo_);
    Relayout();
    RedrawAll();
    return true;
}

int CUGCtrl::SortByColumns(const int* cols, int count, const int* directions) {
    if (!cols || !directions || count <= 0)
        return 1;
    // The source of the first key column sorts for all keys. The directions are matched to the
    // columns by position, so both arrays need count entries.
    SourceOf(cols[0])->SortBy(cols, count, directions);
    Relayout();
    RedrawAll();
    return 0;
}

void CUGCtrl::SetSortColumn(int key1, int key2, bool on) {
    const uint8_t value = on ? 1 : 0;
    // Only a change of the switch is taken. While grouping is on, other keys are ignored, so it
    // must be switched off and on again to group by them.
    if (grouping_ == value)
        return;
    grouping_ = value;
    groupKey1_ = key1;
    groupKey2_ = key2;
    MarkGrid(CHANGED_GROUPING);
}

void CUGCtrl::SetSortColumn(int key1, bool on) {
    SetSortColumn(key1, -1, on);
}

bool CUGCtrl::ApplySortColumn() {
    // Nothing to group counts as success.
    if (!grouping_ || groupKey1_ < 0)
        return true;
    const bool result = SourceOf(0)->BuildGroups(groupKey1_, groupKey2_);
    Relayout();
    RedrawAll();
    return result;
}

// True only when every key in use was found. An unused second key leaves its text empty in all
// rows, so comparing both texts works for one key and for two.
bool CUGCtrl::KeyTexts(long dataRow, std::string& key1, std::string& key2) {
    key1.clear();
    key2.clear();
    bool found = groupKey1_ >= 0 && SourceOf(groupKey1_)->GetKeyText(groupKey1_, dataRow, key1);
    // The call stands before found, so the second text is read even when the first key failed.
    if (groupKey2_ >= 0)
        found = SourceOf(groupKey2_)->GetKeyText(groupKey2_, dataRow, key2) && found;
    return found;
}

namespace {

// Turns an expander cell from one state to the other; false when it is not in the from state.
bool FlipExpander(CUGCell* cell, int from, int to) {
    if (!cell || cell->GetCellType() != CUGCtrl::UGCT_TREE || cell->GetCellTypeEx() != from)
        return false;
    cell->SetCellTypeEx(to);
    return true;
}

} // namespace

// Does nothing unless the row is a group header. Members are the data rows right after it with the
// same key texts, up to the next header: with headers at 0 and 3 and members 1 and 2, changing row
// 0 reaches 1 and 2. The walk goes by data row because grid rows may stand in another order.
void CUGCtrl::ChangeGroup(long row, bool expand) {
    if (!IsGroupHeader(row))
        return;
    const int from = expand ? UGCT_TREE_COLLAPSED : UGCT_TREE_EXPANDED;
    const int to = expand ? UGCT_TREE_EXPANDED : UGCT_TREE_COLLAPSED;
    CUGDataSource* source = SourceOf(0);
    const long dataRow = DataRowOf(row);
    CUGCell* header = source->GetStoredCell(0, dataRow);
    // The source is told of the group's new state only when the header's expander really turned.
    if (FlipExpander(header, from, to))
        source->SetGroupState(header->GetGroupKey(), expand ? 1 : 0);
    SetRowExpanded(row, expand);
    std::string key1;
    std::string key2;
    KeyTexts(dataRow, key1, key2);
    for (long next = dataRow + 1; next < GetNumberRows(); ++next) {
        const long member = RowOfDataRow(next);
        if (IsGroupHeader(member))
            break;
        std::string text1;
        std::string text2;
        KeyTexts(next, text1, text2);
        if (text1 != key1 || text2 != key2)
            break;
        FlipExpander(source->GetStoredCell(0, next), from, to);
        SetRowExpanded(member, expand);
    }
    Relayout();
    RedrawAll();
}

void CUGCtrl::CollapseGroup(long row) {
    ChangeGroup(row, false);
}

void CUGCtrl::ExpandGroup(long row) {
    ChangeGroup(row, true);
}

// One pass in data order that remembers the keys of the last header. Rows before the first header,
// or with keys other than its own, belong to no group and are skipped; collapsed, they would
// vanish with no header to open them.
void CUGCtrl::CollapseAll() {
    CUGDataSource* source = SourceOf(0);
    bool inGroup = false;
    std::string key1;
    std::string key2;
    for (long dataRow = 0; dataRow < GetNumberRows(); ++dataRow) {
        const long row = RowOfDataRow(dataRow);
        std::string text1;
        std::string text2;
        KeyTexts(dataRow, text1, text2);
        if (IsGroupHeader(row)) {
            inGroup = true;
            key1 = text1;
            key2 = text2;
        } else if (!inGroup || text1 != key1 || text2 != key2) {
            continue;
        }
        CUGCell* cell = source->GetStoredCell(0, dataRow);
        if (FlipExpander(cell, UGCT_TREE_EXPANDED, UGCT_TREE_COLLAPSED))
            source->SetGroupState(cell->GetGroupKey(), 0);
        SetRowExpanded(row, false);
    }
    Relayout();
    RedrawAll();
}

// Needs no keys: each row is marked as expanded, whether it belongs to a group or not.
void CUGCtrl::ExpandAll() {
    CUGDataSource* source = SourceOf(0);
    for (long dataRow = 0; dataRow < GetNumberRows(); ++dataRow) {
        CUGCell* cell = source->GetStoredCell(0, dataRow);
        if (FlipExpander(cell, UGCT_TREE_COLLAPSED, UGCT_TREE_EXPANDED))
            source->SetGroupState(cell->GetGroupKey(), 1);
        SetRowExpanded(RowOfDataRow(dataRow), true);
    }
    Relayout();
    RedrawAll();
}

// Gives the next group header in data order, or -1. From a header, anyShown tells whether the
// group has a member that is neither hidden nor filtered out, 1 or 0; from another row it is -1. A
// collapsed group still counts as shown, since the expanded flag is not asked. For an unknown row
// anyShown is left untouched.
long CUGCtrl::FindNextGroupHeader(long row, int* anyShown) {
    if (!Row(row))
        return -1;
    const long dataRow = DataRowOf(row);
    if (!IsGroupHeader(row)) {
        if (anyShown)
            *anyShown = -1;
        for (long next = dataRow + 1; next < GetNumberRows(); ++next)
            if (IsGroupHeader(RowOfDataRow(next)))
                return RowOfDataRow(next);
        return -1;
    }
    if (anyShown)
        *anyShown = 0;
    std::string key1;
    std::string key2;
    KeyTexts(dataRow, key1, key2);
    for (long next = dataRow + 1; next < GetNumberRows(); ++next) {
        const long member = RowOfDataRow(next);
        if (IsGroupHeader(member))
            return member;
        std::string text1;
        std::string text2;
        KeyTexts(next, text1, text2);
        const RowRecord* record = Row(member);
        if (anyShown && text1 == key1 && text2 == key2 && record->shown && !record->filteredOut)
            *anyShown = 1;
    }
    return -1;
}

// The grid takes ownership. The type learns its index, the count before it is added, which is also
// what GetCellType and SetColCellType take.
int CUGCtrl::AddCellType(std::unique_ptr<CUGCellType> type) {
    const int index = GetCellTypeCount();
    type->SetGrid(this, index);
    cellTypes_.push_back(std::move(type));
    return index;
}

CUGCellType* CUGCtrl::GetCellType(int index) const {
    return index >= 0 && index < GetCellTypeCount() ? cellTypes_[static_cast<size_t>(index)].get() : nullptr;
}

platform::COLORREF CUGCtrl::OnGetDefBackColor(int) {
    return platform::GetSysColor(platform::COLOR_WINDOW);
}

void CUGCtrl::OnDrawFocusRect(platform::DC* dc, platform::RECT* rect) {
    // Works on a copy, so the caller's rectangle keeps its size.
    platform::RECT frame = *rect;
    --frame.right;
    --frame.bottom;
    dc->DrawFocusRect(frame);
}

int CUGCtrl::OnDragEnter(const GridDropData*) {
    return 1;
}

int CUGCtrl::OnDragOver(const GridDropData*, int, long) {
    return 1;
}

// The base class accepts each drop; an override returns 0 to refuse, which Drop checks.
int CUGCtrl::OnDragDrop(const GridDropData*, int, long) {
    return 1;
}

// A missing cell sorts before a present one in either direction, because those cases return before
// the direction is applied. Texts are compared byte by byte, so 10 comes before 9 and upper case
// before lower case in ASCII. Any direction other than kAscending reverses the result.
int CUGCtrl::OnSortEvaluate(CUGCell* cell1, CUGCell* cell2, int flags, int) {
    if (!cell1 && !cell2)
        return 0;
    if (!cell1)
        return -1;
    if (!cell2)
        return 1;
    const int result = std::strcmp(cell1->GetText().c_str(), cell2->GetText().c_str());
    const int sign = result < 0 ? -1 : (result > 0 ? 1 : 0);
    return flags == SortInfo::kAscending ? sign : -sign;
}

} // namespace TheTovrik
