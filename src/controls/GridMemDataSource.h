#pragma once

#include "controls/GridCell.h"
#include "controls/GridDataSource.h"

#include <map>
#include <utility>
#include <vector>

namespace TheTovrik {

// The grid's default data source: cells kept in memory, rows made on first write. The data rows
// lie in one array by number, each row's cells side by side in column order, so that a grid of
// thousands of rows costs about its cells' own size; the few heading rows (negative numbers)
// are kept apart.
//
// A stored cell's address holds until the next cell is made in the same row or rows are
// inserted, deleted, swapped or moved: keep the (col, row), not the pointer, across those.
class CUGMemDataSource : public CUGDataSource {
public:
    CUGMemDataSource();
    ~CUGMemDataSource() override;

    CUGCell* GetStoredCell(int col, long row) override;
    int SetCell(int col, long row, const CUGCell* cell) override;
    int InsertRow(long row) override;
    int DeleteRow(long row) override;
    void SwapRows(long first, long second) override;
    void MoveRows(const std::vector<long>& moved) override;

    // Every stored cell as (column, data row), whatever the grid's size: cells never set cost nothing.
    std::vector<std::pair<int, long>> StoredCells() const;

private:
    struct StoredCell {
        int col;
        CUGCell cell;
    };
    using RowCells = std::vector<StoredCell>;

    RowCells* FindRow(long row);
    RowCells& RowToWrite(long row);
    // The row's cells, the row left empty.
    RowCells TakeRow(long row);

    // Data rows 0 and up, by number; a row never written is empty.
    std::vector<RowCells> rows_;
    std::map<long, RowCells> headingRows_;
};

} // namespace TheTovrik
