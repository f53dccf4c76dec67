/*
 * Keeps grid cells in a map of rows, each a map from column to a heap cell, and edits rows by
 * moving whole column maps to new keys. Lookups add no entry, so a missing row or column simply
 * holds nothing.
 */
#include "controls/ReferenceMemStore.h"

namespace TheTovrik {

ReferenceUGCell* ReferenceMemStore::GetStoredCell(int col, long row) {
    const auto found = rows_.find(row);
    if (found == rows_.end())
        return nullptr;
    const auto cell = found->second.find(col);
    return cell == found->second.end() ? nullptr : cell->second.get();
}

std::vector<std::pair<int, long>> ReferenceMemStore::StoredCells() const {
    std::vector<std::pair<int, long>> cells;
    for (const auto& [row, columns] : rows_)
        for (const auto& [col, cell] : columns)
            if (cell)
                cells.emplace_back(col, row);
    return cells;
}

int ReferenceMemStore::SetCell(int col, long row, const ReferenceUGCell* cell) {
    std::unique_ptr<ReferenceUGCell>& stored = rows_[row][col];
    if (!stored)
        stored = std::make_unique<ReferenceUGCell>();
    stored->MergeFrom(cell);
    return 0;
}

int ReferenceMemStore::InsertRow(long row) {
    std::map<long, RowCells> moved;
    // An insert at 2 turns rows 1, 2, 3 into 1, 3, 4; negative rows stay.
    for (auto& [index, cells] : rows_)
        moved.emplace(index >= row && index >= 0 ? index + 1 : index, std::move(cells));
    rows_ = std::move(moved);
    return 0;
}

int ReferenceMemStore::DeleteRow(long row) {
    std::map<long, RowCells> kept;
    for (auto& [index, cells] : rows_) {
        if (index == row)
            continue;
        // Deleting 2 turns rows 1, 2, 3 into 1, 2; deleting a negative row shifts none.
        kept.emplace(index > row && row >= 0 ? index - 1 : index, std::move(cells));
    }
    rows_ = std::move(kept);
    return 0;
}

void ReferenceMemStore::SwapRows(long first, long second) {
    RowCells a;
    RowCells b;
    // Both rows come out before either goes back, so first equal to second leaves the row as it
    // was.
    if (const auto found = rows_.find(first); found != rows_.end()) {
        a = std::move(found->second);
        rows_.erase(found);
    }
    if (const auto found = rows_.find(second); found != rows_.end()) {
        b = std::move(found->second);
        rows_.erase(found);
    }
    if (!a.empty())
        rows_[second] = std::move(a);
    if (!b.empty())
        rows_[first] = std::move(b);
}

void ReferenceMemStore::MoveRows(const std::vector<long>& moved) {
    // The nodes move over with new keys; no cell is copied or reallocated.
    std::map<long, RowCells> placed;
    const auto size = static_cast<long>(moved.size());
    while (!rows_.empty()) {
        auto node = rows_.extract(rows_.begin());
        // Row i goes to moved[i]; negative rows and those past the vector keep their index. When
        // two land on one index, the row placed first stays.
        if (node.key() >= 0 && node.key() < size)
            node.key() = moved[static_cast<size_t>(node.key())];
        placed.insert(std::move(node));
    }
    rows_ = std::move(placed);
}

} // namespace TheTovrik
