#pragma once

#include "controls/GridDataSource.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace TheTovrik {

// The grid's default data source: cells kept in memory, rows made on first write.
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
    using RowCells = std::map<int, std::unique_ptr<CUGCell>>;

    std::map<long, RowCells> rows_;
};

} // namespace TheTovrik
