#pragma once

#include "controls/ReferenceGridCell.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace TheTovrik {

// The memory data source's store as it was before cells were stored compactly: a heap cell each
// behind a map per row. The oracle the compact store is compared with (GridStoreOracleTest).
class ReferenceMemStore {
public:
    ReferenceUGCell* GetStoredCell(int col, long row);
    int SetCell(int col, long row, const ReferenceUGCell* cell);
    int InsertRow(long row);
    int DeleteRow(long row);
    void SwapRows(long first, long second);
    void MoveRows(const std::vector<long>& moved);
    std::vector<std::pair<int, long>> StoredCells() const;

private:
    using RowCells = std::map<int, std::unique_ptr<ReferenceUGCell>>;

    std::map<long, RowCells> rows_;
};

} // namespace TheTovrik
