/*
 * Checks the grid's multi-key sort against a plain reference sort on random grids, and checks
 * separately that rows with equal keys keep their order. The same records feed both sides: cells
 * are stored in the grid, while the reference builds equal cells on the fly and compares them
 * through the grid's own OnSortEvaluate. The comparison is thus shared, and what is tested is the
 * resulting order and the link between grid rows and data rows.
 */
#include "controls/GridCell.h"
#include "controls/GridDataSource.h"
#include "controls/GridKQCtrl.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace TheTovrik {
namespace {

// One row of the random grids: a short name, a price that may be missing, and the row's identity.
struct Record {
    std::string name;
    std::optional<double> price;
    // The row number at creation, which serves as grid row, as text in column 2 and as the row's
    // extra text.
    int id;
};

CUGCell NameCell(const Record& record) {
    CUGCell cell;
    cell.SetText(record.name.c_str());
    return cell;
}

// The price must be present, since the optional is dereferenced unchecked.
CUGCell PriceCell(const Record& record) {
    CUGCell cell;
    cell.SetDoubleValue(*record.price, std::to_string(*record.price));
    cell.SetValueType(11);
    return cell;
}

// The ordering the grid's sort must give: passes of adjacent exchanges until a pass makes none,
// each pair compared key by key with the grid's own cell comparison.
std::vector<Record> ReferenceSort(std::vector<Record> records, KQGridCtrl& comparer,
                                  const std::vector<std::pair<int, int>>& keys) {
    auto compare = [&](const Record& a, const Record& b, int col, int direction) {
        if (col == 0) {
            CUGCell first = NameCell(a);
            CUGCell second = NameCell(b);
            return comparer.OnSortEvaluate(&first, &second, direction, col);
        }
        // A missing price is passed as a null pointer, matching the grid, where no cell is stored
        // for it. The optionals keep the built cells alive during the call.
        std::optional<CUGCell> first = a.price ? std::optional(PriceCell(a)) : std::nullopt;
        std::optional<CUGCell> second = b.price ? std::optional(PriceCell(b)) : std::nullopt;
        return comparer.OnSortEvaluate(first ? &*first : nullptr, second ? &*second : nullptr, direction, col);
    };
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (size_t n = 0; n + 1 < records.size(); ++n) {
            for (const auto& [col, direction] : keys) {
                // The direction is already applied in the result. Negative means the pair is in
                // order and later keys no longer matter; zero passes on to the next key; positive
                // exchanges the pair. If all keys tie, nothing moves, which keeps equal rows in
                // their order.
                const int result = compare(records[n], records[n + 1], col, direction);
                if (result < 0)
                    break;
                if (result == 0)
                    continue;
                std::swap(records[n], records[n + 1]);
                exchanged = true;
                break;
            }
        }
    }
    return records;
}

TEST(GridSortPropertyTest, SortEqualsTheAdjacentExchangeOrderAndEveryRowKeepsItsData) {
    // The names include a pair differing only in case, an empty text, and "10" and "9", whose
    // order differs between text and number.
    const char* names[] = {"Bund", "bund", "Bobl", "Schatz", "10", "9", ""};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // The generator's sequence is fixed by the seed, so the seed in a failure message is
        // enough to rebuild the same grid.
        std::mt19937 random(seed);
        const int rows = 1 + static_cast<int>(random() % 120);
        std::vector<Record> records;
        for (int i = 0; i < rows; ++i) {
            Record record{names[random() % 7], std::nullopt, i};
            // About one price in five is missing. The others take six values from 0 to 2.5 in
            // steps of 0.5, so ties are frequent and the second key gets used.
            if (random() % 5 != 0)
                record.price = static_cast<double>(random() % 6) / 2;
            records.push_back(record);
        }
        std::vector<std::pair<int, int>> keys;
        const int first = static_cast<int>(random() % 2);
        keys.emplace_back(first, 1 + static_cast<int>(random() % 2));
        // A second key, when drawn, is always the other column, so no column appears twice.
        if (random() % 2)
            keys.emplace_back(1 - first, 1 + static_cast<int>(random() % 2));

        KQGridCtrl grid;
        grid.SetNumberCols(3);
        grid.SetNumberRows(rows);
        for (const Record& record : records) {
            const CUGCell name = NameCell(record);
            grid.SetCell(0, record.id, &name);
            if (record.price) {
                const CUGCell price = PriceCell(record);
                grid.SetCell(1, record.id, &price);
            }
            grid.SetCellTextAt(2, record.id, std::to_string(record.id).c_str());
            grid.SetRowExtraText(record.id, std::to_string(record.id));
        }
        std::vector<int> cols;
        std::vector<int> directions;
        for (const auto& [col, direction] : keys) {
            cols.push_back(col);
            directions.push_back(direction);
        }
        grid.SortByColumns(cols.data(), static_cast<int>(cols.size()), directions.data());

        // The records are passed by value and the grid serves only as comparer here, so the sorted
        // grid is not disturbed.
        const std::vector<Record> expected = ReferenceSort(records, grid, keys);
        for (long dataRow = 0; dataRow < rows; ++dataRow) {
            const std::string id = std::to_string(expected[static_cast<size_t>(dataRow)].id);
            ASSERT_EQ(grid.GetDefaultDataSource()->GetStoredCell(2, dataRow)->GetText(), id)
                << "seed " << seed << " data row " << dataRow;
            // The two translations must be inverse to each other. The id in the extra text stayed
            // with the grid row while the id in column 2 moved with the data, so both agree only
            // if the link is right.
            const long row = grid.RowOfDataRow(dataRow);
            ASSERT_EQ(grid.GetRowTranslation(row), dataRow);
            EXPECT_EQ(grid.GetRowDefault(row)->GetExtraText(), id) << "seed " << seed;
            EXPECT_EQ(grid.GetCellTextAt(2, row), id);
        }
    }
}

TEST(GridSortPropertyTest, RowsWithEqualKeysKeepTheirOrder) {
    KQGridCtrl grid;
    grid.SetNumberCols(2);
    grid.SetNumberRows(6);
    const char* keys[] = {"b", "a", "b", "a", "b", "a"};
    for (long row = 0; row < 6; ++row) {
        grid.SetCellTextAt(0, row, keys[row]);
        grid.SetCellTextAt(1, row, std::to_string(row).c_str());
    }
    const int cols[] = {0};
    const int descending[] = {SortInfo::kDescending};
    grid.SortByColumns(cols, 1, descending);
    std::vector<std::string> order;
    for (long dataRow = 0; dataRow < 6; ++dataRow)
        order.push_back(grid.GetDefaultDataSource()->GetStoredCell(1, dataRow)->GetText());
    // The "b" rows 0, 2, 4 come first and then the "a" rows 1, 3, 5, each group in its original
    // order. Reversing an ascending result would give 4, 2, 0 instead.
    EXPECT_EQ(order, (std::vector<std::string>{"0", "2", "4", "1", "3", "5"}));
}

} // namespace
} // namespace TheTovrik
