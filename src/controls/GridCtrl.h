#pragma once

#include "controls/GridCell.h"
#include "controls/GridServices.h"
#include "controls/GridSortFilter.h"
#include "platform/gui/Font.h"
#include "platform/gui/GuiTypes.h"
#include "platform/gui/Pen.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TheTovrik {

namespace platform {
class DC;
class Window;
} // namespace platform

class CUGCellType;
class CUGDataSource;
class GridWindow;
namespace platform {
class GridView;
} // namespace platform
struct GridDropData;
class CUGMemDataSource;

// The grid: columns and rows with their default cells, the cells in a data source, and the
// change tracking the grid field's peers store from: a grid-wide changed-property mask, change
// codes per column and row, and the map of edited cells. Rows are numbered by identity: each row
// record names the data row that holds its data (its translation), and sorting moves data rows
// and renumbers the records. The notification operations are the grid's hooks; their defaults
// accept everything. GUI thread only.
class CUGCtrl : public GridServices {
public:
    // Changed-property mask bits.
    static constexpr uint32_t CHANGED_SIZINGMODE = 0x2;
    static constexpr uint32_t CHANGED_DEFCOLWIDTH = 0x4;
    static constexpr uint32_t CHANGED_DEFROWHEIGHT = 0x8;
    static constexpr uint32_t CHANGED_DEFFONT = 0x10;
    static constexpr uint32_t CHANGED_DEFTEXTCOLOR = 0x20;
    static constexpr uint32_t CHANGED_DEFBACKCOLOR = 0x40;
    static constexpr uint32_t CHANGED_TOPHEADINGHEIGHT = 0x80;
    static constexpr uint32_t CHANGED_SIDEHEADINGWIDTH = 0x100;
    static constexpr uint32_t CHANGED_UNIFORMROWHEIGHT = 0x200;
    static constexpr uint32_t CHANGED_DEFAULTBORDER = 0x400;
    static constexpr uint32_t CHANGED_DEFALIGNMENT = 0x800;
    static constexpr uint32_t CHANGED_EDITDBLCLICK = 0x1000;
    static constexpr uint32_t CHANGED_ROWSINSERTED = 0x2000;
    static constexpr uint32_t CHANGED_ROWSDELETED = 0x4000;
    static constexpr uint32_t CHANGED_DRAGDROP = 0x8000;
    static constexpr uint32_t CHANGED_MULTISELECT = 0x10000;
    static constexpr uint32_t CHANGED_ROWSELECT = 0x20000;
    static constexpr uint32_t CHANGED_SELECTEDRANGE = 0x40000;
    static constexpr uint32_t CHANGED_SORTINFO = 0x80000;
    static constexpr uint32_t CHANGED_FILTERINFO = 0x100000;
    static constexpr uint32_t CHANGED_GROUPING = 0x200000;
    static constexpr uint32_t CHANGED_INTLIST = 0x400000;
    static constexpr uint32_t CHANGED_DEFHTEXTCOLOR = 0x800000;
    static constexpr uint32_t CHANGED_DEFHBACKCOLOR = 0x1000000;
    static constexpr uint32_t CHANGED_COLUMNMOVING = 0x2000000;

    // Column change codes.
    static constexpr int COL_VALUETYPE = 1;
    static constexpr int COL_TEXTCOLOR = 2;
    static constexpr int COL_BACKCOLOR = 3;
    static constexpr int COL_FONT = 4;
    static constexpr int COL_WIDTH = 5;
    static constexpr int COL_PROPB = 6;
    static constexpr int COL_VALUESTATE = 7;
    static constexpr int COL_EXTRATEXT = 8;
    static constexpr int COL_ALIGNMENT = 11;
    static constexpr int COL_FLAGB = 12;
    static constexpr int COL_FLAGA = 13;
    static constexpr int COL_CELLTYPE = 14;
    static constexpr int COL_CELLTYPEEX = 15;
    static constexpr int COL_FLAGC = 16;

    // Row change codes.
    static constexpr int ROW_TEXTCOLOR = 1;
    static constexpr int ROW_BACKCOLOR = 2;
    static constexpr int ROW_HEIGHT = 3;
    static constexpr int ROW_FONT = 4;
    static constexpr int ROW_VALUESTATE = 5;
    static constexpr int ROW_EXTRATEXT = 6;
    static constexpr int ROW_SHOWN = 7;

    // Selection mode bits.
    static constexpr int UG_MULTISELECT_CELL = 1;
    static constexpr int UG_MULTISELECT_ROW = 2;

    static constexpr int kMaxHeadingSize = 1024;
    static constexpr int kMaxRowHeight = 1024;
    // Space a widened column keeps beside its text.
    static constexpr int kWidenMargin = 6;

    CUGCtrl();
    ~CUGCtrl() override;
    CUGCtrl(const CUGCtrl&) = delete;
    CUGCtrl& operator=(const CUGCtrl&) = delete;

    // Grid size. Both return 1 for a negative count.
    int SetNumberCols(int cols, bool redraw = true);
    int SetNumberRows(long rows, bool redraw = true);
    int GetNumberCols() const { return static_cast<int>(cols_.size()); }
    long GetNumberRows() const final { return static_cast<long>(rows_.size()); }
    // at -1 is the current row; 1 when at is beyond the last row.
    int InsertRows(int count, long at);
    int DeleteRows(int count, long at);

    // Cells. GetCell composes what the user sees: grid default, row and column defaults, then
    // the stored cell. Heading cells (negative col or row) start from the heading default.
    int GetCell(int col, long row, CUGCell* cell);
    // The stored cell only, the row translated to its data row; 1 when col is beyond the last.
    int GetCellCopy(int col, long row, CUGCell* cell);
    int SetCell(int col, long row, const CUGCell* cell) final;
    // The data source's own cell of the row's data row, null when none.
    CUGCell* GetStoredCell(int col, long row);
    // Quick setters; heading cells (negative coordinates) are set but never recorded.
    int SetCellTextAt(int col, long row, const char* text) final;
    int SetCellBackColorAt(int col, long row, platform::COLORREF color);
    int SetCellTextColorAt(int col, long row, platform::COLORREF color);
    std::string GetCellTextAt(int col, long row) final;
    int GetCellTextAt(int col, long row, std::string* text);
    CUGCell* GetGridDefault() { return &gridDefault_; }
    CUGCell* GetHeadingDefault() { return &headingDefault_; }
    CUGCell* GetColDefault(int col);
    // The row's own default properties; every row without any shares one empty cell.
    const CUGCell* GetRowDefault(long row) const;
    // The rows that hold a default cell of their own.
    long CountRowDefaults() const;
    CUGDataSource* GetDefaultDataSource();
    // Not owned; null goes back to the grid's default source.
    int SetColDataSource(int col, CUGDataSource* source);
    CUGDataSource* GetColDataSource(int col) final;

    // The added cell hooks, overridable by a grid that keeps its values elsewhere.
    virtual int GetCellValueType(int col, long row, int* type);
    virtual int GetCellPropB(int col, long row);
    virtual bool SetEditedCellNumber(int col, long row, double value, const std::string& text);
    virtual bool SetEditedCellText(int col, long row, const std::string& text);
    virtual bool SetEditedCellPropB(int col, long row, int value);
    virtual int GetCellText(int col, long row, std::string* text);
    virtual int GetCellDouble(int col, long row, double* value);

    // Changed-property mask; bit is a bit number 0 to 31.
    uint32_t GetChangedMask() const { return changedMask_; }
    void ClearChangedMask() { changedMask_ = 0; }
    bool IsChanged(int bit) const;
    void MarkChanged(int bit);
    bool MarkColChanged(int col, int code);
    bool IsColChanged(int col, int code) const;
    bool MarkRowChanged(long row, int code);
    bool IsRowChanged(long row, int code) const;
    void ClearColChanges(int col);
    void ClearColChange(int col, int code);
    void ClearRowChanges(long row);
    void ClearRowChange(long row, int code);
    uint32_t GetColChanges(int col) const;
    uint32_t GetRowChanges(long row) const;

    // Grid-wide properties.
    int SetGridFlagE(int mode);
    int GetGridFlagE() const { return sizingMode_; }
    int SetDefColWidth(int width);
    int GetDefColWidth() const { return defColWidth_; }
    int SetDefRowHeight(int height);
    int GetDefRowHeight() const { return defRowHeight_; }
    int SetDefFontSpec(const platform::LOGFONT& spec);
    int SetDefFont(const platform::Font& font);
    platform::Font GetDefFont() const { return gridDefault_.GetFont(); }
    int SetDefTextColor(platform::COLORREF color);
    int SetDefBackColor(platform::COLORREF color);
    int SetDefHTextColor(platform::COLORREF color);
    int SetDefHBackColor(platform::COLORREF color);
    int SetDefAlignment(int16_t alignment);
    int SetColumnHeadingHeight(int height);
    int GetColumnHeadingHeight() const;
    // Heading rows above the grid (row -1 is the one next to the cells).
    int SetTopHeadingRows(int count);
    int GetTopHeadingRowHeight(int index) const;
    int SetRowHeadingWidth(int width);
    int GetRowHeadingWidth() const;
    int SetSideHeadingCols(int count);
    int GetSideHeadingColWidth(int index) const;
    int SetUniformRowHeight(bool on);
    bool GetUniformRowHeight() const { return uniformRowHeight_; }
    int SetGridFlagF(bool defaultBorder);
    bool GetGridFlagF() const { return defaultBorder_; }
    int SetGridFlagB(bool editOnDoubleClick);
    bool GetKitEditOnDoubleClick() const { return editOnDoubleClick_ != 0; }
    int SetGridFlagA(bool dragAndDrop);
    bool GetKitDragAndDrop() const { return dragAndDrop_ != 0; }
    int EnableMultiSelect(bool on);
    int SetRowSelection(bool on);
    int GetMultiSelectMode() const { return multiSelectMode_; }
    int SelectRange(int startCol, long startRow, int endCol, long endRow);
    platform::RECT GetSelectedRange() const { return selectedRange_; }
    int SetColumnMoving(bool on);
    bool GetGridFlagD() const { return columnMoving_; }

    // Column properties; setters return 1 for a column out of range.
    int SetColValueType(int col, short type);
    int SetColTextColor(int col, platform::COLORREF color);
    int SetColBackColor(int col, platform::COLORREF color);
    int SetColFontSpec(int col, const platform::LOGFONT& spec);
    int SetColWidth(int col, int width);
    int GetColWidth(int col) const;
    int SetColPropB(int col, int value);
    int SetColValueState(int col, int state);
    int SetColExtraText(int col, const std::string& text);
    int SetColAlignment(int col, int16_t alignment);
    int SetColFlagA(int col, bool shown);
    int SetColFlagB(int col, bool moveOn);
    int SetColFlagC(int col, bool dragDrop);
    int SetColCellType(int col, int index);
    int SetColCellTypeEx(int col, int extension);
    // 1 for a column out of range.
    int GetColFlagA(int col) const;
    int GetColFlagB(int col) const;
    int GetColFlagC(int col) const;
    // The column position a column record displays; -1 out of range. The window shows the
    // columns by position, a tie by column number.
    int GetColTranslation(int col) const;
    int SetColTranslation(int col, int position);
    // The column displayed at the position; the position itself when none is.
    int GetColumnAtOrder(int position) const;
    // The column's place among all columns in the order shown; -1 out of range.
    int GetColPlace(int col) const;
    // Moves the column to the place; the columns between shift by one, and every column's
    // position becomes its place. 1 when either is out of range.
    int MoveColumn(int col, int place);

    // Row properties; setters return 1 for a row out of range.
    int SetRowTextColor(long row, platform::COLORREF color);
    int SetRowBackColor(long row, platform::COLORREF color);
    int SetRowHeight(long row, int height);
    int GetRowHeight(long row) const;
    int SetRowFontSpec(long row, const platform::LOGFONT& spec);
    int SetRowValueState(long row, int state);
    int SetRowExtraText(long row, const std::string& text);
    // Hiding the current row moves the current row to a visible one.
    int SetRowFlag(long row, bool shown);
    int GetRowFlag(long row) const final;
    bool IsRowFilteredOut(long row) const;
    bool IsRowExpanded(long row) const;
    bool IsGroupHeader(long row) const;
    void SetRowFilteredOut(long row, bool out) final;
    void SetRowExpanded(long row, bool expanded) final;
    void SetGroupHeader(long row, bool header) final;
    // Shown, not filtered out, and a group header or expanded.
    bool IsRowVisible(long row) const;
    // The data row a row record names, which is its place in the displayed order (hidden and
    // filtered rows keep theirs); -1 out of range.
    long GetRowTranslation(long row) const final;
    // The row displayed at the place; the place itself when no row is.
    long GetRowAtOrder(long order) const { return RowOfDataRow(order); }
    void SetRowTranslation(long row, long dataRow);
    // The sort moved data rows: moved[old data row] is the new one. Each row record follows its
    // data, and so do the edited cells.
    void DataRowsMoved(const std::vector<long>& moved) final;
    // The row whose record names the data row, the data row itself when none does.
    long RowOfDataRow(long dataRow) const final;

    // Shows the grid in window, made a child of parent; raises OnSetup and then OnSheetSetup(0).
    bool CreateGrid(std::unique_ptr<platform::GridView> window, platform::Window* parent,
                    const platform::RECT& rect, int id = 0);
    // Null while the grid has no window; the view also takes the user's actions (tests).
    platform::GridView* GetGridWindow() const;
    void MoveGrid(const platform::RECT& rect);
    // Sections of HitTest.
    static constexpr int kSectionNone = -1;
    static constexpr int kSectionGrid = 0;
    static constexpr int kSectionTopHeading = 1;
    static constexpr int kSectionSideHeading = 2;
    static constexpr int kSectionCorner = 3;
    // The cell under a point of the grid window's client area and its section; heading
    // coordinates are negative. kSectionNone without a window.
    int HitTest(platform::POINT point, int* col, long* row, platform::RECT* cellRect) const;
    // Begins editing the current cell (through OnEditStart, in the window's in-place editor when
    // there is a window); 1 when refused.
    int StartEditCurrent();
    // Ends editing with the given text (through OnEditFinish); 1 when the text was rejected.
    int FinishEdit(const std::string& text, bool cancelled);
    bool IsEditing() const { return editing_; }
    // The selected cells' text of the columns whose drag flag is set, tab and line separated.
    std::string GetSelectionDragText();
    // Takes the selection's text for a drag, which the window starts when the mouse moves on.
    void StartSelectionDrag();
    const std::string& GetDragText() const { return dragText_; }
    // The drop target's entry points.
    int DragEnter(const GridDropData& data);
    int DragOver(const GridDropData& data, int col, long row);
    int Drop(const GridDropData& data, int col, long row);
    // The popup menu of the grid (item ids above 999); empty shows none.
    void AddMenuItem(int id, const std::string& text);
    void EmptyMenu();

    // Current cell; the row is -1 after ClearCurrentRow until a cell is made current.
    int GetCurrentCol() const { return currentCol_; }
    long GetCurrentRow() const { return currentRow_; }
    void ClearCurrentRow();
    // Whether the row lies in the selected range: the program's, or the one that bounds what the
    // user selected.
    bool IsRowSelected(long row) const;
    // Asks OnCanMove first, then scrolls the window to show the cell; 1 when refused or out of
    // range.
    int GotoCell(int col, long row);

    void EnableRedraw(bool on);
    // Cell tool tips of the window; off until switched on.
    void EnableToolTips(bool on) { toolTips_ = on; }
    bool ToolTipsEnabled() const { return toolTips_; }

    // Printing: a range of cells laid out in pages of the window's size (the whole range without
    // a window), drawn with their headings as the options ask.
    static constexpr int kPrintTopHeading = 1;
    static constexpr int kPrintSideHeading = 2;
    static constexpr int kPrintFrame = 10;
    // Returns the number of pages.
    int PrintInit(platform::DC* dc, bool dialog, int startCol, long startRow, int endCol, long endRow);
    // Options 1 to 6 and 10; 1 for another.
    int PrintSetOption(int option, int value);
    int PrintGetOption(int option) const;
    // Page 1 first; 1 when the page does not exist or nothing was prepared.
    int PrintPage(platform::DC* dc, int page, int left, int top, double xScale, double yScale);
    // The pen of the grid lines drawn by the grid itself.
    platform::Pen SetLinePen(const platform::Pen& pen) { return std::exchange(linePen_, pen); }
    const platform::Pen& GetLinePen() const { return linePen_; }
    bool IsRedrawEnabled() const { return redraw_; }
    void RedrawAll() final;
    void RedrawCell(int col, long row);
    void RedrawRange(int startCol, long startRow, int endCol, long endRow);
    void RedrawRow(long row);
    // While one lives, the window refreshes the cells redrawn only when the last ends, together:
    // a load sets a cell several times, and neighbouring cells repaint as one block.
    class RedrawHold {
    public:
        explicit RedrawHold(CUGCtrl& grid) : grid_(grid) { ++grid_.redrawHolds_; }
        ~RedrawHold() { grid_.EndRedrawHold(); }
        RedrawHold(const RedrawHold&) = delete;
        RedrawHold& operator=(const RedrawHold&) = delete;

    private:
        CUGCtrl& grid_;
    };
    // Lays the parts out again after a change of sizes or visibility.
    void AdjustComponentSizes() override;
    // Redraw requests that were honoured (for a window-less grid, nothing else happens).
    int GetRedrawCount() const { return redrawCount_; }
    // Moves on with every change to a cell, a default, the size or the order, shown or not; what
    // is derived from the table is rebuilt only when it moved.
    uint64_t GetContentRevision() const { return contentRevision_; }

    // What the window shows: the visible rows in data order and the shown columns.
    int GetViewRowCount();
    int GetViewColCount();
    // -1 when out of range, or when the row or column is not shown.
    long RowOfView(int viewRow);
    int ViewOfRow(long row);
    int ColOfView(int viewCol);
    int ViewOfCol(int col);

    // Edited-cell map.
    int GetFirstEditedCell(int* col, long* row, CUGCell** cell);
    int GetNextEditedCell(int* col, long* row, CUGCell** cell);
    void ClearEditedCells();
    void StartRecording() { recording_ = 1; }
    void StopRecording() { recording_ = 0; }
    bool IsRecording() const { return recording_ != 0; }

    // Sort and filter descriptors.
    bool SetSortInfo(const SortInfo* items, int count);
    // Copies into a new array owned by the caller (none when there are no descriptors).
    int GetSortInfo(std::unique_ptr<SortInfo[]>* items, int* count) const;
    bool SetFilterInfo(const FilterInfo* items, int count);
    int GetFilterInfo(std::unique_ptr<FilterInfo[]>* items, int* count) const;
    void ClearSortInfo();
    void ClearFilterInfo();
    const std::vector<SortInfo>& SortDescriptors() const { return sortInfo_; }
    const std::vector<FilterInfo>& FilterDescriptors() const { return filterInfo_; }
    void SetIntList(const int* values, int count);
    // Only the count when values is null.
    int GetIntList(std::unique_ptr<int[]>* values, int* count) const;
    // Sorts by the keys of SortKeysToApply, then filters.
    bool ApplySortInfo();
    int SortByColumns(const int* cols, int count, const int* directions);
    // The descriptors with a direction of their own, in order. A heading-click key has no
    // direction until a heading is clicked: treated as descending it turned every grid the server
    // sent with such keys upside down on arrival.
    virtual void SortKeysToApply(std::vector<int>& cols, std::vector<int>& directions) const;

    // Row grouping.
    void SetSortColumn(int key1, int key2, bool on);
    void SetSortColumn(int key1, bool on);
    bool IsSortEnabled() const { return grouping_ != 0; }
    int GetSortKey1() const final { return groupKey1_; }
    int GetSortKey2() const final { return groupKey2_; }
    bool ApplySortColumn();
    void CollapseGroup(long row);
    void ExpandGroup(long row);
    void CollapseAll();
    void ExpandAll();
    long FindNextGroupHeader(long row, int* anyShown);

    // Cell types: the built-in ones hold indices 0 to 7.
    int AddCellType(std::unique_ptr<CUGCellType> type);
    CUGCellType* GetCellType(int index) const;
    int GetCellTypeCount() const { return static_cast<int>(cellTypes_.size()); }

    // Notifications of the grid. Defaults accept and do nothing.
    virtual void OnSetup() {}
    virtual void OnSheetSetup(int) {}
    virtual int OnCanMove(int, long, int, long) { return 1; }
    virtual int OnCanViewMove(int, int, long, long) { return 1; }
    virtual void OnHitBottom(long, long, long) {}
    virtual int OnCanSizeCol(int) { return 1; }
    virtual void OnColSizing(int, int*) {}
    virtual void OnColSized(int, int*) {}
    virtual int OnCanSizeRow(long) { return 1; }
    virtual void OnRowSizing(long, int*) {}
    virtual void OnRowSized(long, int*) {}
    virtual int OnCanSizeTopHdg() { return 1; }
    virtual int OnCanSizeSideHdg() { return 1; }
    virtual int OnTopHdgSizing(int*) { return 1; }
    virtual int OnSideHdgSizing(int*) { return 1; }
    virtual int OnTopHdgSized(int*) { return 1; }
    virtual int OnSideHdgSized(int*) { return 1; }
    virtual void OnColChange(int, int) {}
    virtual void OnRowChange(long, long) {}
    virtual void OnCellChange(int, int, long, long) {}
    virtual void OnLeftColChange(int, int) {}
    virtual void OnTopRowChange(long, long) {}
    virtual void OnLClicked(int, long, int, platform::RECT*, platform::POINT*, bool) {}
    virtual void OnRClicked(int, long, int, platform::RECT*, platform::POINT*, bool) {}
    virtual void OnDClicked(int, long, platform::RECT*, platform::POINT*, bool) {}
    virtual void OnMouseMove(int, long, platform::POINT*, platform::UINT, bool) {}
    virtual void OnTH_LClicked(int, long, int, platform::RECT*, platform::POINT*, bool) {}
    virtual void OnTH_RClicked(int, long, int, platform::RECT*, platform::POINT*, bool) {}
    virtual void OnTH_DClicked(int, long, platform::RECT*, platform::POINT*, bool) {}
    virtual void OnSH_LClicked(int, long, int, platform::RECT*, platform::POINT*, bool) {}
    virtual void OnSH_RClicked(int, long, int, platform::RECT*, platform::POINT*, bool) {}
    virtual void OnSH_DClicked(int, long, platform::RECT*, platform::POINT*, bool) {}
    virtual void OnCB_LClicked(int, platform::RECT*, platform::POINT*, bool) {}
    virtual void OnCB_RClicked(int, platform::RECT*, platform::POINT*, bool) {}
    virtual void OnCB_DClicked(platform::RECT*, platform::POINT*, bool) {}
    virtual void OnKeyDown(platform::UINT*, bool) {}
    virtual void OnCharDown(platform::UINT*, bool) {}
    virtual void OnEditKeyDown(platform::UINT*, platform::Window*) {}
    int OnCellTypeNotify(long, int, long, long, long) override { return 1; }
    virtual int OnEditStart(int, long, platform::Window**) { return 1; }
    virtual int OnEditVerify(int, long, platform::Window*, platform::UINT*) { return 1; }
    virtual int OnEditFinish(int, long, platform::Window*, const char*, bool) { return 1; }
    virtual int OnEditContinue(int, long, int*, long*) { return 1; }
    virtual void OnMenuCommand(int, long, int, int) {}
    virtual int OnMenuStart(int, long, int) { return 1; }
    virtual int OnHint(int, long, int, std::string*) { return 1; }
    virtual int OnVScrollHint(long, std::string*) { return 1; }
    virtual int OnHScrollHint(int, std::string*) { return 1; }
    virtual void OnGetCell(int, long, CUGCell*) {}
    virtual void OnSetCell(int, long, CUGCell*) {}
    virtual platform::COLORREF OnGetDefBackColor(int section);
    virtual void OnDrawFocusRect(platform::DC* dc, platform::RECT* rect);
    // Drop target: the result of drag over is the drop effect (0 none, 1 copy).
    virtual int OnDragEnter(const GridDropData* data);
    virtual int OnDragOver(const GridDropData* data, int col, long row);
    virtual int OnDragDrop(const GridDropData* data, int col, long row);
    virtual void OnSetFocus(int) {}
    virtual void OnKillFocus(int) {}
    virtual int OnColSwapStart(int) { return 1; }
    virtual int OnCanColSwap(int, int) { return 1; }
    virtual void OnTrackingWindowMove(platform::RECT*, platform::RECT*) {}
    virtual void OnTabSelected(int) {}
    virtual void OnAdjustComponentSizes(platform::RECT*, platform::RECT*, platform::RECT*, platform::RECT*,
                                        platform::RECT*, platform::RECT*, platform::RECT*) {}
    // The grid's cell comparison for sorting; flags carry the direction (1 ascending).
    int OnSortEvaluate(CUGCell* cell1, CUGCell* cell2, int flags, int col) override;

protected:
    // Text width in pixels, used to widen a column for a new value.
    virtual int MeasureTextWidth(const platform::Font& font, const std::string& text);
    // Records a changed stored cell of (col, row) in the edited-cell map under its data row (and
    // widens its column when asked).
    void RecordCell(int col, long row, CUGCell* cell);

private:
    // Changes the stored cell of (col, row), made empty first when there is none, then records
    // and repaints it; 1 for a cell beyond the grid.
    template <class Change> int ChangeCellAt(int col, long row, Change change);
    // Changes an existing stored cell; recorded and repainted only when a bit of shownBy changed.
    template <class Change> bool ChangeEditedCell(int col, long row, uint32_t shownBy, Change change);
    // Marks code on the column or row when differs, given the column's record or the row's default
    // cell, finds the value new, then applies it (a row's to its default cell, then repaints the
    // row); 1 for no such column or row.
    template <class Differs, class Apply> int ChangeColumn(int col, int code, Differs differs, Apply apply);
    template <class Differs, class Apply> int ChangeRow(long row, int code, Differs differs, Apply apply);
    struct ColumnRecord {
        int width;
        CUGDataSource* dataSource = nullptr;
        std::unique_ptr<CUGCell> defaultCell;
        int translation;
        uint32_t changeFlags = 0;
        uint8_t flagA = 1;
        uint8_t flagB = 0;
        uint8_t flagC = 0;
    };
    struct RowRecord {
        int height;
        std::unique_ptr<CUGCell> defaultCell;
        long translation;
        uint32_t changeFlags = 0;
        uint8_t shown = 1;
        uint8_t filteredOut = 0;
        uint8_t expanded = 1;
        uint8_t groupHeader = 0;
    };
    // The edited columns of a data row, in order. Kept by number, not by cell: a stored cell may
    // move within its data source.
    using EditedRow = std::vector<int>;

    ColumnRecord MakeColumn(int index) const;
    static const CUGCell& RowDefaultOf(const RowRecord& record);
    static CUGCell& RowDefaultToWrite(RowRecord& record);
    RowRecord MakeRow(long index) const;
    ColumnRecord* Column(int col);
    const ColumnRecord* Column(int col) const;
    RowRecord* Row(long row);
    const RowRecord* Row(long row) const;
    CUGDataSource* SourceOf(int col);
    long DataRowOf(long row) const;
    int MarkGrid(uint32_t bit);
    void MarkCol(ColumnRecord& record, int code, bool changed);
    void MarkRow(RowRecord& record, int code, bool changed);
    void ChangeGroup(long row, bool expand);
    bool KeyTexts(long dataRow, std::string& key1, std::string& key2);
    void MoveCurrentRowOffHidden(long row);
    void Relayout();
    void RebuildRowIndex() const;
    // Every column, by display position, a tie by column number.
    std::vector<int> ColumnsInOrder() const;
    // Keeps the edited-cell map on the data rows after data rows moved: newRow gives each old data
    // row its new number, -1 drops its entries.
    void RenumberEditedRows(const std::function<long(long)>& newRow);

    friend class GridWindow;
    // The user selected the shown rows and columns from top-left to bottom-right.
    void NoteUserSelection(int viewLeft, int viewTop, int viewRight, int viewBottom);
    // Moves the current cell (already allowed) and tells the column, row and cell changes; the
    // window's user moves come here directly.
    void MoveCurrent(int col, long row);
    // The user sized a column or row in the window, which already shows the new size.
    void SizedByUser(int col, long row, int size);
    void MarkCurrentInView();
    void EndRedrawHold();
    // Whether the cell, or a default it takes, sets a cell type extension.
    bool MayTakeCellTypeEx(int col, long row, const CUGCell& stored);
    static void RescaleHeadings(std::vector<int>& sizes, int total);
    int SetHeadingTotal(std::vector<int>& sizes, int total, uint32_t changeBit);
    int SetHeadingCount(std::vector<int>& sizes, int count, int defaultSize);
    static int HeadingTotal(const std::vector<int>& sizes);
    static int HeadingAt(const std::vector<int>& sizes, int index);

    uint32_t changedMask_ = 0;
    std::vector<ColumnRecord> cols_;
    std::vector<RowRecord> rows_;
    CUGCell gridDefault_;
    CUGCell headingDefault_;
    std::unique_ptr<CUGMemDataSource> defaultSource_;
    std::vector<std::unique_ptr<CUGCellType>> cellTypes_;
    std::vector<int> topHeadingHeights_;
    std::vector<int> sideHeadingWidths_;
    int defColWidth_ = 75;
    int defRowHeight_ = 20;
    bool uniformRowHeight_ = false;
    int uniformHeight_ = 20;
    int sizingMode_ = 1;
    bool defaultBorder_ = true;
    int multiSelectMode_ = 0;
    platform::RECT selectedRange_{-1, -1, -1, -1};
    // The data rows and columns of the user's selection in the order the window shows them (a
    // sorted view or moved columns put them out of data order); empty after the program selects.
    std::vector<long> userRows_;
    std::vector<int> userCols_;
    bool columnMoving_ = false;
    int currentCol_ = 0;
    long currentRow_ = 0;
    bool redraw_ = true;
    int redrawCount_ = 0;
    int redrawHolds_ = 0;
    // The window's cells redrawn while held, as the window showed them then.
    static constexpr size_t kHeldRedrawsKept = 4096;
    std::vector<platform::POINT> heldRedraws_;
    uint64_t contentRevision_ = 0;
    std::unique_ptr<platform::GridView> window_;
    std::vector<std::pair<int, std::string>> menu_;
    // The data row of each row record turned round, and the rows and columns the window shows;
    // rebuilt when stale.
    mutable std::vector<long> rowOfData_;
    mutable bool rowIndexStale_ = true;
    struct ViewIndex {
        std::vector<long> rows;
        std::vector<int> rowOf;
        std::vector<int> cols;
        std::vector<int> colOf;
    };
    ViewIndex view_;
    bool viewStale_ = true;
    // The view index, rebuilt first when stale.
    const ViewIndex& View();
    bool editing_ = false;
    std::string dragText_;
    bool toolTips_ = false;
    platform::Pen linePen_{platform::PS_SOLID, 1, 0xC0C0C0};
    // The prepared print: shown columns and visible rows of the range, in display order, cut into
    // bands that fit a page.
    struct PrintLayout {
        std::vector<int> cols;
        std::vector<long> rows;
        std::vector<size_t> colBands;
        std::vector<size_t> rowBands;
        bool prepared = false;
    };
    PrintLayout print_;
    int printOptions_[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    static std::vector<size_t> Bands(const std::vector<int>& sizes, int room);
    void PrintCell(platform::DC& dc, const platform::RECT& rect, int col, long row);

    int groupKey1_ = -1;
    int groupKey2_ = -1;
    uint8_t grouping_ = 0;
    uint8_t editOnDoubleClick_ = 0;
    uint8_t dragAndDrop_ = 0;
    std::vector<SortInfo> sortInfo_;
    std::vector<FilterInfo> filterInfo_;
    std::vector<int> intList_;
    std::map<long, EditedRow> editedCells_;
    std::map<long, EditedRow>::iterator editedRowPos_;
    // The smallest column of the current row not yet returned.
    int editedNextCol_ = 0;
    bool editedIterating_ = false;
    uint8_t recording_ = 1;
};

} // namespace TheTovrik
