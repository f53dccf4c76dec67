/*
 * Keeps a grid's cells in memory, each row as an array of cells sorted by column. Lookups find the
 * row, then the column by binary search, and create nothing; a write makes the missing row and
 * cell first. Whole-row operations hand cell arrays from one row to another, and an empty array
 * stands for a row without cells.
 */
#include "controls/GridMemDataSource.h"

#include <algorithm>

namespace TheTovrik {

namespace {

// A row grows one cell at a time while short, so that a row of the usual few columns holds no
// unused room; a long one grows by half.
constexpr size_t kExactGrowthCells = 16;

// Gives the first stored cell whose column is not below col: the match, or the place to insert it.
// With columns 1, 4 and 7 stored, asking for 5 yields the cell of 7, so callers must check for the
// end and compare the column.
template <class Cells> auto FindCol(Cells& cells, int col) {
    return std::lower_bound(cells.begin(), cells.end(), col,
                            [](const auto& stored, int wanted) { return stored.col < wanted; });
}

} // namespace

CUGMemDataSource::CUGMemDataSource() = default;

CUGMemDataSource::~CUGMemDataSource() = default;

CUGMemDataSource::RowCells* CUGMemDataSource::FindRow(long row) {
    if (row >= 0)
        return static_cast<size_t>(row) < rows_.size() ? &rows_[static_cast<size_t>(row)] : nullptr;
    const auto found = headingRows_.find(row);
    return found == headingRows_.end() ? nullptr : &found->second;
}

// Writing row 9 when three rows exist also makes rows 3 to 8, empty. The resize can move the row
// arrays, so a reference obtained earlier must not be used after this call.
CUGMemDataSource::RowCells& CUGMemDataSource::RowToWrite(long row) {
    if (row < 0)
        return headingRows_[row];
    if (static_cast<size_t>(row) >= rows_.size())
        rows_.resize(static_cast<size_t>(row) + 1);
    return rows_[static_cast<size_t>(row)];
}

CUGCell* CUGMemDataSource::GetStoredCell(int col, long row) {
    RowCells* cells = FindRow(row);
    if (!cells)
        return nullptr;
    const auto found = FindCol(*cells, col);
    return found == cells->end() || found->col != col ? nullptr : &found->cell;
}

// Heading rows come first, from the lowest number up, then the data rows; columns ascend within a
// row.
std::vector<std::pair<int, long>> CUGMemDataSource::StoredCells() const {
    std::vector<std::pair<int, long>> cells;
    for (const auto& [row, columns] : headingRows_)
        for (const StoredCell& stored : columns)
            cells.emplace_back(stored.col, row);
    for (size_t row = 0; row < rows_.size(); ++row)
        for (const StoredCell& stored : rows_[row])
            cells.emplace_back(stored.col, static_cast<long>(row));
    return cells;
}

int CUGMemDataSource::SetCell(int col, long row, const CUGCell* cell) {
    RowCells& cells = RowToWrite(row);
    auto found = FindCol(cells, col);
    if (found == cells.end() || found->col != col) {
        if (cells.size() == cells.capacity()) {
            // The reserve invalidates found, so the position is kept as an index. A full row of 5
            // cells asks for room for 6, a full row of 20 for 30.
            const size_t at = static_cast<size_t>(found - cells.begin());
            cells.reserve(cells.size() < kExactGrowthCells ? cells.size() + 1 : cells.size() + cells.size() / 2);
            found = cells.begin() + static_cast<std::ptrdiff_t>(at);
        }
        found = cells.insert(found, StoredCell{col, CUGCell()});
    }
    found->cell.MergeFrom(cell);
    return 0;
}

// A negative number inserts at row 0. At or past the end there is nothing to shift, so nothing is
// stored.
int CUGMemDataSource::InsertRow(long row) {
    const size_t at = static_cast<size_t>(std::max(row, 0L));
    if (at < rows_.size())
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), RowCells());
    return 0;
}

int CUGMemDataSource::DeleteRow(long row) {
    if (row < 0)
        headingRows_.erase(row);
    else if (static_cast<size_t>(row) < rows_.size())
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
    return 0;
}

// A data row keeps its slot, so later rows keep their numbers; a heading row loses its map entry.
CUGMemDataSource::RowCells CUGMemDataSource::TakeRow(long row) {
    RowCells* cells = FindRow(row);
    if (!cells)
        return RowCells();
    RowCells taken = std::move(*cells);
    if (row < 0)
        headingRows_.erase(row);
    else
        cells->clear();
    return taken;
}

// Both rows are taken out before either is written, as RowToWrite may resize the array. An empty
// row is not written back, so it never lengthens the array, and swapping a row with itself leaves
// it as it was.
void CUGMemDataSource::SwapRows(long first, long second) {
    RowCells a = TakeRow(first);
    RowCells b = TakeRow(second);
    if (!a.empty())
        RowToWrite(second) = std::move(a);
    if (!b.empty())
        RowToWrite(first) = std::move(b);
}

void CUGMemDataSource::MoveRows(const std::vector<long>& moved) {
    // The rows' cell arrays move over whole; no cell is copied. Where two rows would land on one
    // number the first in row order stays, as when each is placed in turn.
    const auto size = static_cast<long>(moved.size());
    // moved gives each row's new number, and rows beyond the list keep theirs: {2, 0, 1} sends row
    // 0 to 2, while row 3 stays.
    const auto target = [&](size_t row) {
        return static_cast<long>(row) < size ? moved[row] : static_cast<long>(row);
    };
    std::vector<RowCells> rows = std::move(rows_);
    rows_.clear();
    long end = 0;
    for (size_t row = 0; row < rows.size(); ++row)
        if (!rows[row].empty())
            end = std::max(end, target(row) + 1);
    rows_.resize(static_cast<size_t>(end));
    std::vector<bool> placed(rows_.size(), false);
    for (size_t row = 0; row < rows.size(); ++row) {
        if (rows[row].empty())
            continue;
        const long to = target(row);
        if (to < 0) {
            headingRows_.try_emplace(to, std::move(rows[row]));
        } else if (!placed[static_cast<size_t>(to)]) {
            placed[static_cast<size_t>(to)] = true;
            rows_[static_cast<size_t>(to)] = std::move(rows[row]);
        }
    }
}

} // namespace TheTovrik
