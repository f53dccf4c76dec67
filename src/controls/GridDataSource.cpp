/*
 * Sorts, filters and groups the rows of a grid's data source. The work runs on data rows;
 * filtering and grouping turn each one into a grid record through RowOfDataRow before setting
 * flags or cells. SortBy physically moves the rows and then tells the grid where they went.
 * BuildGroups joins only adjacent rows with equal key text, so rows must already be ordered by the
 * keys for a text to form a single group. The list in groups_ outlives a rebuild, which is how a
 * group keeps its key and its open or closed state.
 */
#include "controls/GridDataSource.h"

#include "controls/GridCell.h"
#include "controls/GridServices.h"

#include <algorithm>
#include <numeric>
#include <strings.h>

namespace TheTovrik {

namespace {

// Joins the two key texts of a row into the text a group is known by.
constexpr char kKeySeparator = '\x1f';

// An op outside the five listed rejects the value, and so does a NaN on either side, since every
// comparison with it is false.
bool NumericPasses(int op, double v, double f) {
    switch (op) {
    case FilterInfo::kLess:
        return v < f;
    case FilterInfo::kLessOrEqual:
        return v <= f;
    case FilterInfo::kEqual:
        return v == f;
    case FilterInfo::kGreaterOrEqual:
        return v >= f;
    case FilterInfo::kGreater:
        return v > f;
    default:
        return false;
    }
}

// The text branch compares the other way round from the numeric one, as stored descriptors
// expect.
bool TextPasses(int op, const std::string& cell, const std::string& descriptor) {
    // Case is ignored. With cell "pear" and descriptor "Apple" the order is positive, so kLess
    // passes and kGreater does not.
    const int order = strcasecmp(cell.c_str(), descriptor.c_str());
    switch (op) {
    case FilterInfo::kLess:
        return order > 0;
    case FilterInfo::kLessOrEqual:
        return order >= 0;
    case FilterInfo::kEqual:
        return order == 0;
    case FilterInfo::kGreaterOrEqual:
        return order <= 0;
    case FilterInfo::kGreater:
        return order < 0;
    default:
        return false;
    }
}

} // namespace

// Returns 1 and leaves the caller's cell untouched when nothing is stored at the position, 0 after
// merging.
int CUGDataSource::GetCell(int col, long row, CUGCell* cell) {
    const CUGCell* stored = GetStoredCell(col, row);
    if (!stored)
        return 1;
    cell->MergeFrom(stored);
    return 0;
}

// Returns 0 when the arguments are unusable, 1 when the rows are already in order and 2 when rows
// were moved.
int CUGDataSource::SortBy(const int* cols, int count, const int* directions) {
    if (!grid_ || !cols || !directions || count <= 0)
        return 0;
    const long rows = grid_->GetNumberRows();
    // Adjacent exchanges until none is left give the stable order of the keys: sort stably.
    // The key cells are looked up once, not once per comparison.
    std::vector<std::vector<CUGCell*>> keyCells(static_cast<size_t>(count));
    for (int key = 0; key < count; ++key) {
        keyCells[static_cast<size_t>(key)].reserve(static_cast<size_t>(rows));
        for (long row = 0; row < rows; ++row)
            keyCells[static_cast<size_t>(key)].push_back(GetStoredCell(cols[key], row));
    }
    std::vector<long> order(static_cast<size_t>(rows));
    std::iota(order.begin(), order.end(), 0L);
    std::stable_sort(order.begin(), order.end(), [&](long a, long b) {
        for (int key = 0; key < count; ++key) {
            const std::vector<CUGCell*>& cells = keyCells[static_cast<size_t>(key)];
            // The direction is handed to the grid's evaluator, not applied here; a negative result
            // puts row a first. Later keys are consulted only while earlier ones tie.
            const int result = grid_->OnSortEvaluate(cells[static_cast<size_t>(a)], cells[static_cast<size_t>(b)],
                                                     directions[key], cols[key]);
            if (result != 0)
                return result < 0;
        }
        // Rows equal on every key must compare as not less, both for a valid ordering and to keep
        // their present sequence.
        return false;
    });
    std::vector<long> moved(order.size());
    bool anyMoved = false;
    for (size_t to = 0; to < order.size(); ++to) {
        // Inverts the sorted order into a map from old row to new row: order {2, 0, 1} gives moved
        // {1, 2, 0}.
        moved[static_cast<size_t>(order[to])] = static_cast<long>(to);
        anyMoved = anyMoved || order[to] != static_cast<long>(to);
    }
    if (!anyMoved)
        return 1;
    MoveRows(moved);
    grid_->DataRowsMoved(moved);
    return 2;
}

void CUGDataSource::MoveRows(const std::vector<long>& moved) {
    // Follows each cycle of the permutation with exchanges.
    std::vector<bool> done(moved.size(), false);
    for (size_t start = 0; start < moved.size(); ++start) {
        if (done[start])
            continue;
        done[start] = true;
        // Each exchange puts the row held at start into its final place and brings in the next one
        // to place. With moved {1, 2, 0}, rows A B C become B A C, then C A B.
        for (long next = moved[start]; next != static_cast<long>(start); next = moved[static_cast<size_t>(next)]) {
            SwapRows(static_cast<long>(start), next);
            done[static_cast<size_t>(next)] = true;
        }
    }
}

// Neighbouring filters on the same column are alternatives, and the column groups must all pass.
// Columns 2, 2, 5 mean (first or second) and third, while 2, 5, 2 make three separate conditions.
// A row without a cell in a filtered column fails.
bool CUGDataSource::PassesFilter(long row, const std::vector<FilterInfo>& filters) {
    size_t i = 0;
    while (i < filters.size()) {
        const int column = filters[i].column;
        const CUGCell* cell = GetStoredCell(column, row);
        if (!cell)
            return false;
        bool groupPasses = false;
        for (; i < filters.size() && filters[i].column == column; ++i) {
            const FilterInfo& filter = filters[i];
            groupPasses = groupPasses ||
                          (filter.numeric ? NumericPasses(filter.op, cell->GetDoubleValue(), filter.value)
                                          : TextPasses(filter.op, cell->GetText(), filter.text));
        }
        if (!groupPasses)
            return false;
    }
    return true;
}

int CUGDataSource::Filter(const std::vector<FilterInfo>& filters) {
    if (!grid_ || filters.empty())
        return 0;
    const long rows = grid_->GetNumberRows();
    // The flag is written for passing rows too, so rows hidden by an earlier filter come back.
    for (long row = 0; row < rows; ++row)
        grid_->SetRowFilteredOut(grid_->RowOfDataRow(row), !PassesFilter(row, filters));
    return 0;
}

bool CUGDataSource::GetKeyText(int col, long row, std::string& text) {
    const CUGCell* cell = GetStoredCell(col, row);
    text = cell ? cell->GetText() : std::string();
    return cell != nullptr;
}

// The result points into groups_, so it must not be kept across an insertion or removal there.
CUGDataSource::Group* CUGDataSource::FindGroup(const std::string& text) {
    for (Group& group : groups_)
        if (group.text == text)
            return &group;
    return nullptr;
}

void CUGDataSource::SetGroupState(int key, int state) {
    for (Group& group : groups_)
        if (group.key == key)
            group.state = state;
}

// Gives -1 for an unknown key, distinct from the collapsed state 0.
int CUGDataSource::GetGroupState(int key) const {
    for (const Group& group : groups_)
        if (group.key == key)
            return group.state;
    return -1;
}

void CUGDataSource::MakeExpander(long dataRow, int extension, int key) {
    CUGCell cell;
    // Starting from the stored cell keeps its content while the tree type, extension and key are
    // replaced.
    if (const CUGCell* stored = GetStoredCell(0, dataRow))
        cell = *stored;
    cell.SetCellType(GridServices::UGCT_TREE);
    cell.SetCellTypeEx(extension);
    cell.SetGroupKey(key);
    grid_->SetCell(0, grid_->RowOfDataRow(dataRow), &cell);
    // A merge keeps the stored key when the new one is 0, so the key is written directly.
    if (CUGCell* stored = GetStoredCell(0, dataRow))
        stored->SetGroupKey(key);
}

bool CUGDataSource::BuildGroups(int key1, int key2) {
    if (!grid_ || key1 < 0)
        return false;
    const long rows = grid_->GetNumberRows();
    // Clears the marks of an earlier grouping first, so rows that no longer belong to a group are
    // left expanded, without header or key.
    for (long row = 0; row < rows; ++row) {
        const long record = grid_->RowOfDataRow(row);
        grid_->SetRowExpanded(record, true);
        grid_->SetGroupHeader(record, false);
        MakeExpander(row, GridServices::UGCT_TREE_NOBOX, 0);
    }
    std::vector<std::string> texts(static_cast<size_t>(rows));
    std::vector<bool> present(static_cast<size_t>(rows));
    for (long row = 0; row < rows; ++row) {
        std::string& text = texts[static_cast<size_t>(row)];
        present[static_cast<size_t>(row)] = GetKeyText(key1, row, text);
        std::string second;
        if (key2 >= 0 && GetKeyText(key2, row, second))
            text.append(1, kKeySeparator).append(second);
    }
    // Groups whose text has vanished are dropped; the others keep their key and state, so a
    // collapsed group stays collapsed.
    std::erase_if(groups_, [&](const Group& group) {
        for (const std::string& text : texts)
            if (text == group.text)
                return false;
        return true;
    });
    std::vector<int> runKeys(static_cast<size_t>(rows), 0);
    for (long row = 0; row < rows; ++row) {
        const std::string& text = texts[static_cast<size_t>(row)];
        // Only the first row of a run receives the key. A text that returns in a later run finds
        // the same group and shares its key and state.
        if (row > 0 && texts[static_cast<size_t>(row - 1)] == text)
            continue;
        Group* group = FindGroup(text);
        if (!group) {
            // New groups start expanded, with a key taken from a counter that only moves forward
            // here.
            groups_.push_back(Group{text, nextGroupKey_++, 1});
            group = &groups_.back();
        }
        runKeys[static_cast<size_t>(row)] = group->key;
        MakeExpander(row, GridServices::UGCT_TREE_NOBOX, group->key);
    }
    // Walks the runs as half-open ranges: texts A, A, B give 0 to 2 and 2 to 3. The first row of a
    // run is never collapsed here.
    for (long start = 0; start < rows;) {
        const std::string& text = texts[static_cast<size_t>(start)];
        long end = start + 1;
        while (end < rows && texts[static_cast<size_t>(end)] == text)
            ++end;
        const Group* group = FindGroup(text);
        const int state = group ? group->state : 1;
        for (long row = start + 1; row < end; ++row)
            grid_->SetRowExpanded(grid_->RowOfDataRow(row), present[static_cast<size_t>(row)] && state != 0);
        // A run of one row gets no header. In longer runs the first row with its row flag set
        // becomes the header and takes the key recorded at the run's start.
        if (end - start > 1) {
            for (long row = start; row < end; ++row) {
                const long record = grid_->RowOfDataRow(row);
                if (!grid_->GetRowFlag(record))
                    continue;
                grid_->SetGroupHeader(record, true);
                MakeExpander(row,
                             state ? GridServices::UGCT_TREE_EXPANDED : GridServices::UGCT_TREE_COLLAPSED,
                             runKeys[static_cast<size_t>(start)]);
                break;
            }
        }
        start = end;
    }
    return true;
}

} // namespace TheTovrik
