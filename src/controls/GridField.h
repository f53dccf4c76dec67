#pragma once

#include "controls/GridKQCtrl.h"
#include "controls/GridSortFilter.h"
#include "fields/BaseField.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TheTovrik {

class KQDate;
class KQInterface;

// The field that shows a table. The table itself lives in the grid control the field holds; the
// field adds typed cell values with their display texts, the mapping of every change onto its
// change mask, and the cached row and column counts every index check uses. Lives here rather
// than with the other fields because it holds the grid control by value.
class GridField : public BaseField {
public:
    // Cell data types, kept per cell and as column defaults; 0 leaves it to the defaults.
    static constexpr int kTypeUnset = 0;
    static constexpr int kTypeInt = 10;
    static constexpr int kTypeDouble = 11;
    static constexpr int kTypeDate = 12;
    static constexpr int kTypeString = 13;
    static constexpr int kTypeCommand = 37;

    static constexpr int kDefaultIntFormat = 1000;
    static constexpr int kDefaultDoubleFormat = 1002;
    static constexpr int kDefaultDateFormat = 2000;
    static constexpr int kMaxCols = 32000;
    // Beyond what a screen shows; keeps a count off the wire from taking all memory.
    static constexpr long kMaxRows = 1L << 20;
    // Columns times rows; a grid larger than this cannot be looked through, and its text form
    // alone would take hundreds of megabytes.
    static constexpr int64_t kMaxCells = int64_t{1} << 22;
    static constexpr int kTextFormCellWidth = 8;

    // Change mask bits of the grid's own groups.
    static constexpr int F_GRIDOPTIONS = 28;
    static constexpr int F_GRIDCOLPROPS = 29;
    static constexpr int F_GRIDROWPROPS = 30;
    static constexpr int F_GRIDCOLHEADINGS = 31;
    static constexpr int F_GRIDROWHEADINGS = 33;
    static constexpr int F_GRIDCOLWIDTHS = 34;
    static constexpr int F_GRIDROWHEIGHTS = 35;
    static constexpr int F_GRIDROWCOUNT = 37;
    static constexpr int F_GRIDCOLCOUNT = 38;

    GridField(int32_t id, FieldList* list, int32_t type);
    ~GridField() override;

    std::unique_ptr<BaseField> Clone() const override;

    // Typed cell values: stored only when the cell's data type (with its defaults) matches.
    bool SetCellCommandText(int col, long row, const std::string& text);
    bool SetCellText(int col, long row, const std::string& text);
    bool SetCellInt(int col, long row, int32_t value);
    bool SetCellDouble(int col, long row, double value);
    bool SetCellDate(int col, long row, const KQDate& date);
    bool SetCellFormat(int col, long row, int code);
    bool SetCellDataType(int col, long row, int type);
    bool SetCellValueState(int col, long row, int state);
    bool SetCellAlignment(int col, long row, int alignment);
    bool SetCellEditable(int col, long row, bool editable);
    bool SetCellType(int col, long row, int index);
    bool SetCellTypeEx(int col, long row, int extension);
    // True for every cell within the counts, changed or not.
    bool SetCellBackColor(int col, long row, platform::COLORREF color);
    bool SetCellTextColor(int col, long row, platform::COLORREF color);
    // The cell's own values, without the defaults; alignment 1 outside the counts.
    int GetCellAlignment(int col, long row);
    bool IsCellEditable(int col, long row);
    int GetCellType(int col, long row);

    std::string GetCellText(int col, long row);
    std::string GetCellCommandText(int col, long row);
    int32_t GetCellInt(int col, long row);
    double GetCellDouble(int col, long row);
    // Today outside the grid or on a cell without a date; 1901-01-01, with the cell marked
    // "N/A", for a serial the date type cannot hold.
    KQDate GetCellDate(int col, long row);
    int GetCellFormat(int col, long row);
    int GetCellDataType(int col, long row);
    int GetCellValueState(int col, long row);
    int GetCellTypeEx(int col, long row);
    int GetColCellTypeEx(int col);

    // The stored cell as it is, without index checks; true when the control reports an error.
    bool GetCell(int col, long row, CUGCell* cell) { return grid_.GetCellCopy(col, row, cell) != 0; }
    // Writes the cell back without index checks or marks; true always.
    bool SetCell(int col, long row, const CUGCell* cell) {
        grid_.SetCell(col, row, cell);
        return true;
    }
    // The cell as it is drawn, the grid, row and column defaults under its own properties; false,
    // and the cell untouched, outside the counts.
    bool GetCellWithDefaults(int col, long row, CUGCell* cell);

    bool SetColDataType(int col, int type);
    int GetColDataType(int col);

    // Column defaults and flags: each setter marks the column group when it changes the value.
    bool SetColFormat(int col, int code);
    int GetColFormat(int col);
    bool SetColValueState(int col, int state);
    int GetColValueState(int col);
    bool SetColTextColor(int col, platform::COLORREF color);
    platform::COLORREF GetColTextColor(int col);
    bool SetColBackColor(int col, platform::COLORREF color);
    platform::COLORREF GetColBackColor(int col);
    bool SetColAlignment(int col, int alignment);
    int GetColAlignment(int col);
    bool SetColCellType(int col, int index);
    int GetColCellType(int col);
    bool SetColCellTypeEx(int col, int extension);
    // A change of letter case only is no change.
    bool SetColExtraText(int col, const std::string& text);
    std::string GetColExtraText(int col);
    bool SetColFlagA(int col, bool on);
    int GetColFlagA(int col);
    bool SetColFlagB(int col, bool on);
    int GetColFlagB(int col);
    // Passes the index to the control unchecked.
    bool SetColFlagC(int col, bool on);
    int GetColFlagC(int col);

    // Row defaults and flags: each setter marks the row group when it changes the value.
    bool SetRowValueState(long row, int state);
    int GetRowValueState(long row);
    bool SetRowTextColor(long row, platform::COLORREF color);
    platform::COLORREF GetRowTextColor(long row);
    bool SetRowBackColor(long row, platform::COLORREF color);
    platform::COLORREF GetRowBackColor(long row);
    // A change of letter case only is no change.
    bool SetRowExtraText(long row, const std::string& text);
    std::string GetRowExtraText(long row);
    bool SetRowFlag(long row, bool on);
    int GetRowFlag(long row);

    // Fonts by face (compared ignoring case), height and weight; with no font yet every call is a
    // change.
    bool SetColFont(int col, const std::string& face, int height, int weight);
    platform::Font GetColFont(int col);
    bool SetRowFont(long row, const std::string& face, int height, int weight);
    platform::Font GetRowFont(long row);
    bool SetDefFont(const std::string& face, int height, int weight);
    platform::Font GetDefFont() const { return grid_.GetDefFont(); }

    // Grid defaults and options: each setter marks the options group when it changes the value.
    bool SetDefTextColor(platform::COLORREF color);
    bool SetDefBackColor(platform::COLORREF color);
    bool SetDefHTextColor(platform::COLORREF color);
    bool SetDefHBackColor(platform::COLORREF color);
    platform::COLORREF GetDefTextColor() { return grid_.GetGridDefault()->GetTextColor(); }
    platform::COLORREF GetDefBackColor() { return grid_.GetGridDefault()->GetBackColor(); }
    platform::COLORREF GetDefHTextColor() { return grid_.GetGridDefault()->GetHTextColor(); }
    platform::COLORREF GetDefHBackColor() { return grid_.GetGridDefault()->GetHBackColor(); }
    bool SetDefAlignment(int alignment);
    int GetDefAlignment() { return grid_.GetGridDefault()->GetAlignment(); }
    // Also every column's width, respectively every row's height.
    bool SetDefColWidth(int width);
    int GetDefColWidth() const { return grid_.GetDefColWidth(); }
    bool SetDefRowHeight(int height);
    int GetDefRowHeight() const { return grid_.GetDefRowHeight(); }
    bool SetSH_Width(int width);
    int GetSH_Width() const { return grid_.GetRowHeadingWidth(); }
    bool SetTH_Height(int height);
    int GetTH_Height() const { return grid_.GetColumnHeadingHeight(); }
    bool SetGridFlagB(bool on);
    bool GetGridFlagB() const { return grid_.GetGridFlagB(); }
    bool SetGridFlagD(bool on);
    bool GetGridFlagD() const { return grid_.GetGridFlagD(); }
    bool SetGridFlagF(bool on);
    bool GetGridFlagF() const { return grid_.GetGridFlagF(); }
    // False always; the options group is marked only under track-all.
    bool SetGridFlagE(int mode);
    int GetGridFlagE() const { return grid_.GetGridFlagE(); }
    // True always, and the options group marked on every call.
    bool SetGridFlagA(bool on);
    bool GetGridFlagA() const { return grid_.GetGridFlagA(); }
    bool SetMultiCellSelect(bool on);
    bool IsMultiCellSelect() const { return grid_.IsMultiCellSelect(); }
    bool SetMultiRowSelect(bool on);
    bool IsMultiRowSelect() const { return grid_.IsMultiRowSelect(); }
    // False always; the options group is marked only under track-all.
    bool SetSortColumn(int col, int second, bool on);
    bool SetSortColumnState(int col, bool on);
    bool IsSortColumnOn() const { return grid_.IsSortEnabled(); }
    int GetSortColumn() const { return grid_.GetSortKey1(); }
    void ApplySortColumn() { grid_.ApplySortColumn(); }
    void ExpandAllGroups() { grid_.ExpandAll(); }
    void CollapseAllGroups() { grid_.CollapseAll(); }
    void ExpandGroup(long row) { grid_.ExpandGroup(row); }
    void CollapseGroup(long row) { grid_.CollapseGroup(row); }
    void StopEditTracking() { grid_.StopRecording(); }
    void StartEditTracking() { grid_.StartRecording(); }
    // The edited cells recorded since they were last cleared; -1 when the walk is over.
    int GetFirstEditedCell(int* col, long* row, CUGCell** cell) { return grid_.GetFirstEditedCell(col, row, cell); }
    int GetNextEditedCell(int* col, long* row, CUGCell** cell) { return grid_.GetNextEditedCell(col, row, cell); }
    void ClearEditedCells() { grid_.ClearEditedCells(); }
    // The next group header below the row; anyShown tells whether the group shows rows.
    long GetNextGroup(long row, int* anyShown) { return grid_.FindNextGroupHeader(row, anyShown); }
    void GetSortColumns(int* col, int* second) const {
        *col = grid_.GetSortKey1();
        *second = grid_.GetSortKey2();
    }
    int GetIntList(std::unique_ptr<int[]>* values, int* count) const { return grid_.GetIntList(values, count); }
    bool EnableRedraw(bool on) {
        grid_.EnableRedraw(on);
        return true;
    }
    // 0 without a window.
    long GetCurrentRow() const { return controlCreated_ ? grid_.GetCurrentRow() : 0; }
    // No current row; only while the window exists.
    void ClearCurrentRow();
    // Whether the row lies in the selection; false outside the counts.
    bool IsRowSelected(long row) const;
    void EnableToolTips(bool on) { grid_.EnableToolTips(on); }

    // The order the window shows columns and rows in. Column positions and row places count
    // hidden ones too; a row's place is where sorting put it. Nothing is marked: the order is the
    // window's, not the table's. Without a window GetColumnAtOrder and GetRowAtOrder give 0,
    // GetColOrder and GetRowOrder -1 and SetColOrder false.
    int GetColumnAtOrder(int order);
    int GetColOrder(int col);
    bool SetColOrder(int col, int order);
    // Moves the column to the place among the columns in the order shown; the ones between shift.
    bool MoveColumn(int col, int to);
    long GetRowAtOrder(long order);
    long GetRowOrder(long row);

    // The change codes the control keeps per column, per row and for the grid; they pass to the
    // control without index checks.
    bool IsColChanged(int col) const { return grid_.GetColChanges(col) != 0; }
    uint32_t GetColChanges(int col) const { return grid_.GetColChanges(col); }
    bool TestColChange(int col, int code) const { return grid_.IsColChanged(col, code); }
    void ClearColChange(int col, int code) { grid_.ClearColChange(col, code); }
    void ClearColChanges(int col) { grid_.ClearColChanges(col); }
    void MarkColChange(int col, int code) { grid_.MarkColChanged(col, code); }
    bool IsRowChanged(long row) const { return grid_.GetRowChanges(row) != 0; }
    uint32_t GetRowChanges(long row) const { return grid_.GetRowChanges(row); }
    bool TestRowChange(long row, int code) const { return grid_.IsRowChanged(row, code); }
    void ClearRowChange(long row, int code) { grid_.ClearRowChange(row, code); }
    void ClearRowChanges(long row) { grid_.ClearRowChanges(row); }
    void MarkRowChange(long row, int code) { grid_.MarkRowChanged(row, code); }
    bool IsGridChanged() const { return grid_.GetChangedMask() != 0; }
    uint32_t GetGridChanges() const { return grid_.GetChangedMask(); }
    bool TestGridChange(int code) const { return grid_.IsChanged(code); }
    void MarkGridChange(int code) { grid_.MarkChanged(code); }

    // Sort and filter descriptors and the int list; every call marks the options group.
    bool SetSortInfo(const SortInfo* items, int count);
    bool ClearSortInfo();
    bool SetFilterInfo(const FilterInfo* items, int count);
    bool ClearFilterInfo();
    bool SetIntList(const int* values, int count);
    const std::vector<SortInfo>& GetSortInfo() const { return grid_.SortDescriptors(); }
    const std::vector<FilterInfo>& GetFilterInfo() const { return grid_.FilterDescriptors(); }
    // Sorts the rows by the sort descriptors.
    void ApplySortInfo();

    // The first data row from the top, or after the row found last, whose cell in the column holds
    // exactly the number, or the text ignoring case; it becomes the current row. -1 for none.
    long FindFirstNumber(double value, int col);
    long FindNextNumber(double value, int col);
    long FindFirstText(const std::string& text, int col);
    long FindNextText(const std::string& text, int col);

    bool SetColWidth(int col, int width);
    int GetColWidth(int col);
    bool SetRowHeight(long row, int height);
    int GetRowHeight(long row);

    // Rows inserted or deleted at (at, count); at -1 is the current row. Logged for the server.
    bool InsertRows(int count, long at);
    bool DeleteRows(int count, long at);
    using RowLog = std::vector<std::pair<int32_t, int32_t>>;
    const RowLog& RowInsertLog() const { return rowInserts_; }
    const RowLog& RowDeleteLog() const { return rowDeletes_; }
    int GetRowInsertCount() const { return static_cast<int>(rowInserts_.size()); }
    int GetRowDeleteCount() const { return static_cast<int>(rowDeletes_.size()); }
    // False for an entry the log does not hold.
    bool GetRowInsert(int index, int32_t* at, int32_t* count) const { return LogEntry(rowInserts_, index, at, count); }
    bool GetRowDelete(int index, int32_t* at, int32_t* count) const { return LogEntry(rowDeletes_, index, at, count); }
    bool SetSelectedRows(long first, long last);
    void GetSelectedRows(long* first, long* last) const;
    // The grid-level changed mask and both row logs.
    void ClearGridChanges();

    bool SetNumberCols(int count);
    bool SetNumberRows(long count);
    int GetNumberCols();
    long GetNumberRows();

    bool SetColHeadings(const std::string& text);
    bool SetColHeading(int col, const std::string& text);
    std::string GetColHeading(int col);
    std::string GetColHeadings();
    bool SetRowHeadings(const std::string& text);
    bool SetRowHeading(long row, const std::string& text);
    std::string GetRowHeading(long row);
    std::string GetRowHeadings();

    // The table as text: a line feed, then each row from the top heading row on as 8-character
    // cells between bars; a single line feed when there are no columns.
    void FormatText() override;
    std::string GetText() const override;
    // The cells the text form was built from so far, over every rebuild.
    int64_t CountTextFormCells() const { return textFormCellsFormatted_; }

    bool HasControl() const override { return controlCreated_; }
    bool CreateControl(bool inert) override;
    // What a new window takes from its container's screen definition: the grid groups that the
    // interface peer leaves alone while there is no window. Set where the grid's peers are
    // registered; without it a new window takes nothing.
    using NewControlLoader = void (*)(const KQInterface& definition, GridField& grid);
    static void SetNewControlLoader(NewControlLoader loader);
    void MoveControl(int left, int top, int right, int bottom) override;
    bool SetVisible(bool visible) override;
    bool SetEnabled(bool enabled) override;
    bool SetRect(int left, int top, int width, int height) override;
    bool SetLeft(int left) override;
    bool SetTop(int top) override;
    bool SetWidth(int width) override;
    bool SetHeight(int height) override;
    void SetFocusMark(bool mark, platform::DC* dc) override;
    void Paint(platform::DC& dc) override;
    void PaintHighlight(platform::DC&) override {}
    void PaintFocusMark(platform::DC&) override {}

    KQGridCtrl& Grid() { return grid_; }

protected:
    GridField(const GridField& other);

private:
    static NewControlLoader& NewControlLoaderSlot();
    bool InGrid(int col, long row) const;
    static bool LogEntry(const RowLog& log, int index, int32_t* at, int32_t* count);
    // The cell's data type, else its column's, row's and grid's default.
    int ResolvedDataType(int col, long row);
    int ResolvedFormat(int col, long row);
    // The stored cell, made empty when the cell had none.
    CUGCell* StoredCell(int col, long row);
    bool SetNumber(int col, long row, double value, const std::string& text);
    bool FinishValueSet(bool changed);
    // Resets the values of the cells the shrink drops, by their data types.
    void ResetCells(int firstCol, int endCol, long firstRow, long endRow);
    void ResetCell(int col, long row);
    // False, with a log line, for a size past kMaxCells.
    bool AllowsSize(int64_t cols, int64_t rows) const;
    // Column headings, or row headings with columns false.
    int HeadingSize(bool columns) const;
    void PutHeading(bool columns, long index, const std::string& text, bool mark);
    void ApplyHeadings(bool columns, const std::string& text);
    std::string JoinHeadings(bool columns);
    // The column's or row's default cell; null outside the counts.
    const CUGCell* ColumnCell(int col);
    const CUGCell* RowCell(long row);
    // Changes a copy of the cell and writes it back when change says it changed; marks the value.
    bool ChangeCell(int col, long row, const std::function<bool(CUGCell&)>& change);
    // The stored cell; null outside the counts or without one.
    const CUGCell* CellIn(int col, long row);
    template <class Differs, class Apply> bool ChangeDefault(const CUGCell* cell, int bit, Differs differs, Apply apply);
    // A grid-level setter: applies a change and marks the options group.
    bool ChangeOption(bool changed, const std::function<void()>& apply);
    long FindFrom(long first, int col, const std::function<bool(long row)>& matches);
    std::function<bool(long)> NumberIn(int col, double value);
    std::function<bool(long)> TextIn(int col, const std::string& text);
    void PlaceWindow();

    int colCount_ = 0;
    long rowCount_ = 0;
    bool controlCreated_ = false;
    bool controlInert_ = false;
    std::string colHeadingsText_;
    std::string rowHeadingsText_;
    RowLog rowInserts_;
    RowLog rowDeletes_;
    long lastFound_ = -1;
    bool textFormBuilt_ = false;
    uint64_t textFormRevision_ = 0;
    int64_t textFormCellsFormatted_ = 0;
    KQGridCtrl grid_;
};

} // namespace TheTovrik
