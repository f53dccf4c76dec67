/*
 * Tests how a grid sorts and filters, and how it stores the descriptors that drive both. Sorting
 * reorders rows in the data source while grid row numbers stay with their content; a translation
 * table links the two numberings, and the tests read it in both directions. Filtering only hides
 * grid rows. The fixture fills a small grid and offers two views of it, the names in data order
 * and the names still visible. Descriptors take effect on the rows when ApplySortInfo is called,
 * after they have been set.
 */
#include "controls/GridCell.h"
#include "controls/GridCtrl.h"
#include "controls/GridDataSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// A grid whose column 0 holds names and column 1 numbers; row records keep a mark in their
// extra text so that tests can see each row keep its properties through a sort.
class GridSortFilterTest : public ::testing::Test {
protected:
    // Sets the size first, then writes the cells by row. The number's text is its value cut to an
    // integer, so 15.0 shows as "15"; the comparisons under test need the double itself. Call it
    // before sorting, while grid rows and data rows still coincide.
    void Fill(const std::vector<std::pair<std::string, double>>& rows) {
        grid.SetNumberCols(2);
        grid.SetNumberRows(static_cast<long>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            const long row = static_cast<long>(i);
            grid.SetCellTextAt(0, row, rows[i].first.c_str());
            CUGCell number;
            number.SetDoubleValue(rows[i].second, std::to_string(static_cast<int>(rows[i].second)));
            number.SetValueType(11);
            grid.SetCell(1, row, &number);
            grid.SetRowExtraText(row, rows[i].first);
        }
    }

    // Column 0 in data order.
    std::vector<std::string> DataOrder() {
        std::vector<std::string> names;
        // The stored cell is used without a null check, so every data row needs a cell in column
        // 0. The test with a missing cell looks at the store directly instead.
        for (long dataRow = 0; dataRow < grid.GetNumberRows(); ++dataRow)
            names.push_back(grid.GetDefaultDataSource()->GetStoredCell(0, dataRow)->GetText());
        return names;
    }

    // Walks the data rows in order but asks about visibility by grid row, hence the translation
    // first. The result is the filtered list in sorted order.
    std::vector<std::string> Visible() {
        std::vector<std::string> names;
        for (long dataRow = 0; dataRow < grid.GetNumberRows(); ++dataRow) {
            const long row = grid.RowOfDataRow(dataRow);
            if (grid.IsRowVisible(row))
                names.push_back(grid.GetCellTextAt(0, row));
        }
        return names;
    }

    CUGCtrl grid;
};

TEST_F(GridSortFilterTest, SortInfoIsCopiedInAndOutAndMarksTheMask) {
    const SortInfo keys[] = {{1, 2}, {0, 1}};
    EXPECT_TRUE(grid.SetSortInfo(keys, 2));
    EXPECT_TRUE(grid.GetChangedMask() & CUGCtrl::CHANGED_SORTINFO);
    std::unique_ptr<SortInfo[]> copy;
    int count = 0;
    EXPECT_EQ(grid.GetSortInfo(&copy, &count), 2);
    EXPECT_EQ(copy[0].column, 1);
    EXPECT_EQ(copy[1].direction, 1);
    // A null array clears the stored keys whatever the count says. The next read then returns 0
    // and also resets the pointer that still held the earlier copy.
    EXPECT_FALSE(grid.SetSortInfo(nullptr, 3));
    EXPECT_EQ(grid.GetSortInfo(&copy, &count), 0);
    EXPECT_EQ(copy, nullptr);
}

TEST_F(GridSortFilterTest, FilterInfoCopiesTheTextOrTheValue) {
    FilterInfo filters[2];
    // The numeric flag, last in the list, decides which operand is kept. With 0 the text "abc"
    // stays and 5.0 becomes 0.0; with 1 the value 5.0 stays and the text becomes empty.
    filters[0] = FilterInfo{0, FilterInfo::kEqual, "abc", 5.0, 0};
    filters[1] = FilterInfo{1, FilterInfo::kLess, "ignored", 5.0, 1};
    EXPECT_TRUE(grid.SetFilterInfo(filters, 2));
    EXPECT_TRUE(grid.GetChangedMask() & CUGCtrl::CHANGED_FILTERINFO);
    std::unique_ptr<FilterInfo[]> copy;
    int count = 0;
    grid.GetFilterInfo(&copy, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(copy[0].text, "abc");
    EXPECT_EQ(copy[0].value, 0.0);
    EXPECT_EQ(copy[1].text, "");
    EXPECT_EQ(copy[1].value, 5.0);
}

TEST_F(GridSortFilterTest, IntListIsStoredAndReturned) {
    const int values[] = {3, 1, 4};
    grid.SetIntList(values, 3);
    EXPECT_TRUE(grid.GetChangedMask() & CUGCtrl::CHANGED_INTLIST);
    int count = 0;
    // A null destination asks for the count alone.
    EXPECT_EQ(grid.GetIntList(nullptr, &count), 3);
    std::unique_ptr<int[]> copy;
    grid.GetIntList(&copy, &count);
    EXPECT_EQ(copy[2], 4);
}

TEST_F(GridSortFilterTest, SortingMovesDataRowsAndEveryRowKeepsItsData) {
    Fill({{"c", 3}, {"a", 1}, {"b", 2}});
    grid.SetRowHeight(0, 40);
    const int cols[] = {0};
    const int directions[] = {SortInfo::kAscending};
    EXPECT_EQ(grid.SortByColumns(cols, 1, directions), 0);
    // The data order becomes a, b, c, yet grid row 0 still shows "c" because it now translates to
    // data row 2. Data row 0 holds "a", which is grid row 1. Height and extra text belong to the
    // grid row and so stay with "c".
    EXPECT_EQ(DataOrder(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(grid.GetCellTextAt(0, 0), "c");
    EXPECT_EQ(grid.GetRowTranslation(0), 2);
    EXPECT_EQ(grid.GetRowHeight(0), 40);
    EXPECT_EQ(grid.RowOfDataRow(0), 1);
    CUGCell shown;
    grid.GetCell(0, 0, &shown);
    EXPECT_EQ(shown.GetText(), "c");
    EXPECT_EQ(grid.GetRowDefault(0)->GetExtraText(), "c");
}

TEST_F(GridSortFilterTest, SortingDescendingAndByASecondKey) {
    Fill({{"a", 1}, {"b", 2}, {"a", 3}});
    const int cols[] = {0, 1};
    const int directions[] = {SortInfo::kAscending, SortInfo::kDescending};
    grid.SortByColumns(cols, 2, directions);
    // The two "a" rows tie on the first key, and the descending second key puts 3 before 1.
    EXPECT_EQ(DataOrder(), (std::vector<std::string>{"a", "a", "b"}));
    double first = 0;
    grid.GetCellDouble(1, grid.RowOfDataRow(0), &first);
    EXPECT_EQ(first, 3.0);
}

TEST_F(GridSortFilterTest, SortingASortedGridMakesOnePass) {
    Fill({{"a", 1}, {"b", 2}, {"c", 3}});
    const int cols[] = {0};
    const int directions[] = {SortInfo::kAscending};
    // SortBy returns its number of passes. A pass without exchanges ends the sort, so ordered data
    // needs just one.
    EXPECT_EQ(grid.GetDefaultDataSource()->SortBy(cols, 1, directions), 1);
    for (long row = 0; row < 3; ++row)
        EXPECT_EQ(grid.GetRowTranslation(row), row);
}

TEST_F(GridSortFilterTest, MissingCellsSortFirst) {
    Fill({{"b", 1}, {"a", 2}});
    // The added row has no cell in column 0. It sorts ahead of "a" and "b", so grid row 2
    // translates to data row 0, and its text reads as empty.
    grid.SetNumberRows(3);
    const int cols[] = {0};
    const int directions[] = {SortInfo::kAscending};
    grid.SortByColumns(cols, 1, directions);
    EXPECT_EQ(grid.GetDefaultDataSource()->GetStoredCell(0, 0), nullptr);
    EXPECT_EQ(grid.GetCellTextAt(0, 2), "");
    EXPECT_EQ(grid.GetRowTranslation(2), 0);
}

TEST_F(GridSortFilterTest, TwoNumericConditionsOnOneColumnCombineWithOr) {
    Fill({{"a", 5}, {"b", 15}, {"c", 25}});
    grid.SetNumberRows(4);
    grid.SetCellTextAt(0, 3, "d");
    FilterInfo filters[2];
    filters[0] = FilterInfo{1, FilterInfo::kGreaterOrEqual, "", 10.0, 1};
    filters[1] = FilterInfo{1, FilterInfo::kLessOrEqual, "", 20.0, 1};
    grid.SetFilterInfo(filters, 2);
    grid.ApplySortInfo();
    // 5 meets only the second condition, 25 only the first and 15 both, so all three stay;
    // combined with "and", only "b" would. Row 3 has no number cell and meets neither.
    EXPECT_EQ(Visible(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(grid.IsRowFilteredOut(3));
}

TEST_F(GridSortFilterTest, ConditionsOnTwoColumnsCombineWithAnd) {
    Fill({{"a", 5}, {"b", 15}, {"b", 25}});
    FilterInfo filters[2];
    filters[0] = FilterInfo{0, FilterInfo::kEqual, "B", 0.0, 0};
    filters[1] = FilterInfo{1, FilterInfo::kLess, "", 20.0, 1};
    grid.SetFilterInfo(filters, 2);
    grid.ApplySortInfo();
    // "B" matches "b", so text equality ignores case. Of the two "b" rows, 25 fails the limit of
    // 20. Clearing the filter then shows all rows again without another ApplySortInfo.
    EXPECT_EQ(Visible(), (std::vector<std::string>{"b"}));
    grid.ClearFilterInfo();
    EXPECT_EQ(Visible().size(), 3u);
}

TEST_F(GridSortFilterTest, TextOperatorsCompareTheOtherWayRound) {
    struct Case {
        int op;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {FilterInfo::kLess, {"c"}},    {FilterInfo::kLessOrEqual, {"B", "c"}},
        {FilterInfo::kEqual, {"B"}},   {FilterInfo::kGreaterOrEqual, {"a", "B"}},
        {FilterInfo::kGreater, {"a"}},
    };
    for (const Case& c : cases) {
        CUGCtrl fresh;
        fresh.SetNumberCols(1);
        fresh.SetNumberRows(3);
        fresh.SetCellTextAt(0, 0, "a");
        fresh.SetCellTextAt(0, 1, "B");
        fresh.SetCellTextAt(0, 2, "c");
        // For texts the filter's operand stands on the left: kLess keeps cells for which "b" is
        // less than the cell, which is "c". Numeric conditions put the cell on the left.
        const FilterInfo filter{0, c.op, "b", 0.0, 0};
        fresh.SetFilterInfo(&filter, 1);
        fresh.ApplySortInfo();
        std::vector<std::string> kept;
        for (long row = 0; row < 3; ++row)
            if (!fresh.IsRowFilteredOut(row))
                kept.push_back(fresh.GetCellTextAt(0, row));
        EXPECT_EQ(kept, c.kept) << c.op;
    }
}

TEST_F(GridSortFilterTest, ApplySortInfoSortsThenFilters) {
    Fill({{"c", 3}, {"a", 1}, {"b", 2}});
    const SortInfo key{0, SortInfo::kDescending};
    grid.SetSortInfo(&key, 1);
    const FilterInfo filter{1, FilterInfo::kGreater, "", 1.0, 1};
    grid.SetFilterInfo(&filter, 1);
    EXPECT_TRUE(grid.ApplySortInfo());
    EXPECT_EQ(DataOrder(), (std::vector<std::string>{"c", "b", "a"}));
    // The row "a" with the value 1 is hidden by the filter but remains in the data order above.
    EXPECT_EQ(Visible(), (std::vector<std::string>{"c", "b"}));
}

} // namespace
} // namespace TheTovrik
