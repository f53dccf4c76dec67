#pragma once

#include <string>
#include <vector>

namespace TheTovrik {

class CUGCell;
class CUGDataSource;

// What a grid's cell types and data sources ask of the grid they belong to: its row records, its
// cells, and the notifications a click or a sort raises. The grid implements it.
class GridServices {
public:
    // Built-in cell type indices and the extensions with a meaning in this system.
    static constexpr int UGCT_NORMAL = 0;
    static constexpr int UGCT_DROPLIST = 1;
    static constexpr int UGCT_CHECKBOX = 2;
    static constexpr int UGCT_SPINBUTTON = 3;
    static constexpr int UGCT_TREE = 4;
    static constexpr int UGCT_ARROW = 5;
    static constexpr int UGCT_PROGRESS = 6;
    static constexpr int UGCT_BUTTON = 7;
    static constexpr int UGCT_EX_WIDENTOFIT = 32;
    static constexpr int UGCT_TREE_EXPANDED = 1024;
    static constexpr int UGCT_TREE_COLLAPSED = 2048;
    static constexpr int UGCT_TREE_NOBOX = 4096;

    virtual ~GridServices() = default;

    virtual long GetNumberRows() const = 0;
    virtual int SetCell(int col, long row, const CUGCell* cell) = 0;
    virtual int SetCellTextAt(int col, long row, const char* text) = 0;
    virtual std::string GetCellTextAt(int col, long row) = 0;
    virtual CUGDataSource* GetColDataSource(int col) = 0;

    // Row records: each names the data row that holds its data.
    virtual int GetRowFlag(long row) const = 0;
    virtual void SetRowFilteredOut(long row, bool out) = 0;
    virtual void SetRowExpanded(long row, bool expanded) = 0;
    virtual void SetGroupHeader(long row, bool header) = 0;
    virtual long GetRowTranslation(long row) const = 0;
    virtual long RowOfDataRow(long dataRow) const = 0;
    // The data rows moved: moved[old] is the new data row of each.
    virtual void DataRowsMoved(const std::vector<long>& moved) = 0;
    virtual int GetSortKey1() const = 0;
    virtual int GetSortKey2() const = 0;

    virtual void AdjustComponentSizes() = 0;
    virtual void RedrawAll() = 0;

    virtual int OnCellTypeNotify(long id, int col, long row, long msg, long param) = 0;
    virtual int OnSortEvaluate(CUGCell* cell1, CUGCell* cell2, int flags, int col) = 0;
};

} // namespace TheTovrik
