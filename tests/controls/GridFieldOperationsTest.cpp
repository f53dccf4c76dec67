/*
 * Checks the grid field's property setters along three lines: what the setter answers, which
 * change group it marks, and what the getter reads back. Many setters answer true and mark their
 * group just when the value differs, but some mark on every call and some answer false although
 * they took the value. Turning on tracking of all changes adds a mark for an unchanged value
 * without altering the answer. Because marks stay until cleared, the tests empty the flags between
 * steps. Later tests cover the control's change records, headings, sorting and searching.
 */
#include "controls/GridField.h"
#include "fields/FieldFlags.h"
#include "fields/FieldType.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

class GridFieldOperationsTest : public ::testing::Test {
protected:
    // The grid has three columns and four rows and no parent list, so column 3 and row 4 are the
    // first indexes outside it. The marks left by setting the counts are cleared before a test
    // starts.
    GridFieldOperationsTest() : grid(7, nullptr, FT_GRIDCONTROL) {
        grid.SetNumberCols(3);
        grid.SetNumberRows(4);
        grid.GetChangeFlags().Clear();
    }
    bool Marked(int bit) const { return grid.GetChangeFlags().Test(bit); }

    GridField grid;
};

// One row of the table below: the name goes into failure messages, and bit is the change group the
// setter has to mark.
struct DefaultSetter {
    const char* name;
    int bit;
    // Sets a new value at index 1 and returns the setter's answer; then the same value again.
    std::function<bool(GridField&)> set;
    // Outside the counts.
    std::function<bool(GridField&)> outside;
};

TEST_F(GridFieldOperationsTest, ColumnAndRowSettersMarkTheirGroupsOnce) {
    // The values must differ from what a new grid holds, or the first call would count as no
    // change. That is why ColFlagA and RowFlag are set to false: they start out as 1.
    const DefaultSetter setters[] = {
        {"ColFormat", GridField::F_GRIDCOLPROPS, [](GridField& g) { return g.SetColFormat(1, 1004); },
         [](GridField& g) { return g.SetColFormat(3, 1004); }},
        {"ColValueState", GridField::F_GRIDCOLPROPS, [](GridField& g) { return g.SetColValueState(1, 2); },
         [](GridField& g) { return g.SetColValueState(-1, 2); }},
        {"ColTextColor", GridField::F_GRIDCOLPROPS, [](GridField& g) { return g.SetColTextColor(1, 0x123456); },
         [](GridField& g) { return g.SetColTextColor(3, 0x123456); }},
        {"ColBackColor", GridField::F_GRIDCOLPROPS, [](GridField& g) { return g.SetColBackColor(1, 0x654321); },
         [](GridField& g) { return g.SetColBackColor(3, 0x654321); }},
        {"ColAlignment", GridField::F_GRIDCOLPROPS, [](GridField& g) { return g.SetColAlignment(1, 2); },
         [](GridField& g) { return g.SetColAlignment(3, 2); }},
        {"ColCellType", GridField::F_GRIDCOLPROPS, [](GridField& g) { return g.SetColCellType(1, 4); },
         [](GridField& g) { return g.SetColCellType(3, 4); }},
        {"ColCellTypeEx", GridField::F_GRIDCOLPROPS, [](GridField& g) { return g.SetColCellTypeEx(1, 8); },
         [](GridField& g) { return g.SetColCellTypeEx(3, 8); }},
        {"ColExtraText", GridField::F_GRIDCOLPROPS, [](GridField& g) { return g.SetColExtraText(1, "bp"); },
         [](GridField& g) { return g.SetColExtraText(3, "bp"); }},
        {"ColFlagA", GridField::F_GRIDCOLPROPS, [](GridField& g) { return g.SetColFlagA(1, false); },
         [](GridField& g) { return g.SetColFlagA(3, false); }},
        {"ColFlagB", GridField::F_GRIDCOLPROPS, [](GridField& g) { return g.SetColFlagB(1, true); },
         [](GridField& g) { return g.SetColFlagB(3, true); }},
        {"RowValueState", GridField::F_GRIDROWPROPS, [](GridField& g) { return g.SetRowValueState(1, 3); },
         [](GridField& g) { return g.SetRowValueState(4, 3); }},
        {"RowTextColor", GridField::F_GRIDROWPROPS, [](GridField& g) { return g.SetRowTextColor(1, 0x010203); },
         [](GridField& g) { return g.SetRowTextColor(4, 0x010203); }},
        {"RowBackColor", GridField::F_GRIDROWPROPS, [](GridField& g) { return g.SetRowBackColor(1, 0x030201); },
         [](GridField& g) { return g.SetRowBackColor(4, 0x030201); }},
        {"RowExtraText", GridField::F_GRIDROWPROPS, [](GridField& g) { return g.SetRowExtraText(1, "x"); },
         [](GridField& g) { return g.SetRowExtraText(-1, "x"); }},
        {"RowFlag", GridField::F_GRIDROWPROPS, [](GridField& g) { return g.SetRowFlag(1, false); },
         [](GridField& g) { return g.SetRowFlag(4, false); }},
    };
    for (const DefaultSetter& s : setters) {
        grid.GetChangeFlags().Clear();
        // The refused index comes first, while the group is still unmarked, so a mark left by the
        // refused call would be noticed.
        EXPECT_FALSE(s.outside(grid)) << s.name;
        EXPECT_FALSE(Marked(s.bit)) << s.name;
        EXPECT_TRUE(s.set(grid)) << s.name;
        EXPECT_TRUE(Marked(s.bit)) << s.name;
        grid.GetChangeFlags().Clear();
        // The callback sets the value it has just stored, so this call has nothing to change.
        EXPECT_FALSE(s.set(grid)) << s.name;
        EXPECT_FALSE(Marked(s.bit)) << s.name;
        // Tracking affects the mark and not the answer: the same unchanged call still returns
        // false, but its group is now marked.
        grid.SetTrackAllChanges(true);
        EXPECT_FALSE(s.set(grid)) << s.name;
        EXPECT_TRUE(Marked(s.bit)) << s.name;
        // Tracking has to go off again, or the next setter's unchanged call would be marked and
        // fail its check.
        grid.SetTrackAllChanges(false);
    }
    EXPECT_EQ(grid.GetColFormat(1), 1004);
    EXPECT_EQ(grid.GetColValueState(1), 2);
    EXPECT_EQ(grid.GetColTextColor(1), 0x123456u);
    EXPECT_EQ(grid.GetColExtraText(1), "bp");
    EXPECT_EQ(grid.GetColFlagA(1), 0);
    // Column 3 does not exist, so this is the default rather than a stored value; column 1 was set
    // to 0 above.
    EXPECT_EQ(grid.GetColFlagA(3), 1);
    EXPECT_EQ(grid.GetRowValueState(1), 3);
    EXPECT_EQ(grid.GetRowFlag(1), 0);
    EXPECT_EQ(grid.GetRowFlag(4), 1);
}

TEST_F(GridFieldOperationsTest, GridDefaultsAndOptionsMarkTheOptionsOnce) {
    // GridFlagB and GridFlagF are set to the opposite of their current value, so the first call is
    // a change whatever the grid starts with. The other entries pass fixed values.
    const std::pair<const char*, std::function<bool(GridField&)>> setters[] = {
        {"DefTextColor", [](GridField& g) { return g.SetDefTextColor(0x112233); }},
        {"DefBackColor", [](GridField& g) { return g.SetDefBackColor(0x332211); }},
        {"DefHTextColor", [](GridField& g) { return g.SetDefHTextColor(0x445566); }},
        {"DefHBackColor", [](GridField& g) { return g.SetDefHBackColor(0x665544); }},
        {"DefAlignment", [](GridField& g) { return g.SetDefAlignment(2); }},
        {"DefColWidth", [](GridField& g) { return g.SetDefColWidth(77); }},
        {"DefRowHeight", [](GridField& g) { return g.SetDefRowHeight(33); }},
        {"SH_Width", [](GridField& g) { return g.SetSH_Width(45); }},
        {"TH_Height", [](GridField& g) { return g.SetTH_Height(25); }},
        {"GridFlagB", [](GridField& g) { return g.SetGridFlagB(!g.GetGridFlagB()); }},
        {"GridFlagD", [](GridField& g) { return g.SetGridFlagD(true); }},
        {"GridFlagF", [](GridField& g) { return g.SetGridFlagF(!g.GetGridFlagF()); }},
        {"DefFont", [](GridField& g) { return g.SetDefFont("Arial", 14, 700); }},
    };
    for (const auto& [name, set] : setters) {
        grid.GetChangeFlags().Clear();
        EXPECT_TRUE(set(grid)) << name;
        EXPECT_TRUE(Marked(GridField::F_GRIDOPTIONS)) << name;
        grid.GetChangeFlags().Clear();
        // These two flip on each call, so calling them again is another change and the repeat
        // check cannot apply to them.
        if (std::string(name) != "GridFlagB" && std::string(name) != "GridFlagF") {
            EXPECT_FALSE(set(grid)) << name;
            EXPECT_FALSE(Marked(GridField::F_GRIDOPTIONS)) << name;
        }
    }
    // The default size reaches every column and row, without marking their size groups.
    EXPECT_EQ(grid.GetColWidth(2), 77);
    EXPECT_EQ(grid.GetRowHeight(3), 33);
    EXPECT_FALSE(Marked(GridField::F_GRIDCOLWIDTHS));
    // A face name that differs just in letter case is the same font, while a new weight alone, 700
    // to 400, is a change.
    EXPECT_FALSE(grid.SetDefFont("ARIAL", 14, 700));
    EXPECT_TRUE(grid.SetDefFont("Arial", 14, 400));
}

TEST_F(GridFieldOperationsTest, SomeOptionsMarkAlwaysOthersOnlyUnderTrackAll) {
    // The flag is given the value it already has, and the call still answers true and marks the
    // options.
    EXPECT_TRUE(grid.SetGridFlagA(grid.GetGridFlagA()));
    EXPECT_TRUE(Marked(GridField::F_GRIDOPTIONS));
    grid.GetChangeFlags().Clear();
    EXPECT_TRUE(grid.SetMultiRowSelect(true));
    EXPECT_TRUE(grid.IsMultiRowSelect());
    EXPECT_TRUE(Marked(GridField::F_GRIDOPTIONS));
    grid.GetChangeFlags().Clear();
    // The false answer does not mean refusal: the sort column is on and reads back as 1 right
    // after. Neither this call nor SetGridFlagE marks the options while tracking is off.
    EXPECT_FALSE(grid.SetSortColumn(1, 2, true));
    EXPECT_TRUE(grid.IsSortColumnOn());
    EXPECT_EQ(grid.GetSortColumn(), 1);
    EXPECT_FALSE(grid.SetGridFlagE(1));
    EXPECT_EQ(grid.GetGridFlagE(), 1);
    EXPECT_FALSE(Marked(GridField::F_GRIDOPTIONS));
    grid.SetTrackAllChanges(true);
    // Again the new state is taken although the answer is false, and this time tracking leaves a
    // mark.
    EXPECT_FALSE(grid.SetSortColumnState(1, false));
    EXPECT_FALSE(grid.IsSortColumnOn());
    EXPECT_TRUE(Marked(GridField::F_GRIDOPTIONS));
}

TEST_F(GridFieldOperationsTest, ColumnAndRowFontsCompareFaceHeightAndWeight) {
    // Starting from no font of its own, the column takes the font as a change; the next call
    // differs just in letter case and is not one.
    EXPECT_TRUE(grid.SetColFont(0, "Arial", 12, 400));
    EXPECT_TRUE(Marked(GridField::F_GRIDCOLPROPS));
    EXPECT_FALSE(grid.SetColFont(0, "arial", 12, 400));
    EXPECT_EQ(grid.GetColFont(0).GetLogFont().lfHeight, 12);
    // A column outside the grid gives a null font instead of failing.
    EXPECT_TRUE(grid.GetColFont(5).IsNull());
    EXPECT_TRUE(grid.SetRowFont(2, "Arial", 12, 700));
    EXPECT_TRUE(Marked(GridField::F_GRIDROWPROPS));
    EXPECT_FALSE(grid.SetRowFont(4, "Arial", 12, 700));
}

TEST_F(GridFieldOperationsTest, CellPropertiesMarkTheValueWhenTheyChange) {
    // The row is a parameter so that one callback serves both the row outside the grid, 4, and the
    // row that exists, 2.
    const std::pair<const char*, std::function<bool(GridField&, long)>> setters[] = {
        {"Alignment", [](GridField& g, long row) { return g.SetCellAlignment(1, row, 2); }},
        {"Editable", [](GridField& g, long row) { return g.SetCellEditable(1, row, true); }},
        {"Type", [](GridField& g, long row) { return g.SetCellType(1, row, 3); }},
        {"TypeEx", [](GridField& g, long row) { return g.SetCellTypeEx(1, row, 5); }},
    };
    for (const auto& [name, set] : setters) {
        grid.GetChangeFlags().Clear();
        // A refused row must leave the cell in row 2 untouched, or the next call would no longer
        // be a change.
        EXPECT_FALSE(set(grid, 4)) << name;
        EXPECT_TRUE(set(grid, 2)) << name;
        EXPECT_TRUE(Marked(FieldFlags::F_VALUE)) << name;
        grid.GetChangeFlags().Clear();
        EXPECT_FALSE(set(grid, 2)) << name;
        EXPECT_FALSE(Marked(FieldFlags::F_VALUE)) << name;
    }
    EXPECT_EQ(grid.GetCellAlignment(1, 2), 2);
    // Row 4 is outside the grid, so this 1 is the default alignment and not the 2 stored in row 2.
    EXPECT_EQ(grid.GetCellAlignment(1, 4), 1);
    EXPECT_TRUE(grid.IsCellEditable(1, 2));
    EXPECT_EQ(grid.GetCellType(1, 2), 3);
    EXPECT_EQ(grid.GetCellTypeEx(1, 2), 5);
    // Colours count as a change every time.
    grid.GetChangeFlags().Clear();
    EXPECT_TRUE(grid.SetCellBackColor(0, 0, 0x101010));
    grid.GetChangeFlags().Clear();
    EXPECT_TRUE(grid.SetCellBackColor(0, 0, 0x101010));
    EXPECT_TRUE(Marked(FieldFlags::F_VALUE));
    // Column 3 is outside the grid. The index check still applies to colours, even though an equal
    // colour counts as a change.
    EXPECT_FALSE(grid.SetCellTextColor(3, 0, 0x101010));
}

TEST_F(GridFieldOperationsTest, TheControlsChangeCodesAndLogsReadThroughTheField) {
    // Setting a text colour leaves code 2 in the control's record for that column and nothing in
    // its neighbour's.
    grid.SetColTextColor(2, 0x1);
    EXPECT_TRUE(grid.IsColChanged(2));
    EXPECT_FALSE(grid.IsColChanged(1));
    EXPECT_TRUE(grid.TestColChange(2, 2));
    grid.ClearColChanges(2);
    EXPECT_EQ(grid.GetColChanges(2), 0u);
    // A code marked by hand reads back the same way. It is the row's sole code, so clearing it
    // leaves the row unchanged.
    grid.MarkRowChange(1, 5);
    EXPECT_TRUE(grid.TestRowChange(1, 5));
    grid.ClearRowChange(1, 5);
    EXPECT_FALSE(grid.IsRowChanged(1));
    // The set-up has already touched the grid, so its record is emptied before one code is marked
    // and tested.
    grid.ClearGridChanges();
    grid.MarkGridChange(16);
    EXPECT_TRUE(grid.IsGridChanged());
    EXPECT_TRUE(grid.TestGridChange(16));

    // Both calls take the count first and the position second, while the logs hand back the
    // position first: two rows inserted at 1 read as 1 and 2, one row deleted at 0 reads as 0 and
    // 1.
    grid.InsertRows(2, 1);
    grid.DeleteRows(1, 0);
    int32_t at = 0;
    int32_t count = 0;
    // The log holds one entry for the call, not one for each of the two rows inserted.
    ASSERT_EQ(grid.GetRowInsertCount(), 1);
    ASSERT_TRUE(grid.GetRowInsert(0, &at, &count));
    EXPECT_EQ(std::make_pair(at, count), std::make_pair(1, 2));
    ASSERT_TRUE(grid.GetRowDelete(0, &at, &count));
    EXPECT_EQ(std::make_pair(at, count), std::make_pair(0, 1));
    EXPECT_FALSE(grid.GetRowDelete(1, &at, &count));
    EXPECT_EQ(grid.GetCurrentRow(), 0);
}

TEST_F(GridFieldOperationsTest, AddedTextDiffersOnlyBeyondLetterCase) {
    ASSERT_TRUE(grid.SetColExtraText(0, "Yield"));
    grid.GetChangeFlags().Clear();
    EXPECT_FALSE(grid.SetColExtraText(0, "YIELD"));
    EXPECT_FALSE(Marked(GridField::F_GRIDCOLPROPS));
    // The text with other letter case is not stored either, so the first spelling remains.
    EXPECT_EQ(grid.GetColExtraText(0), "Yield");
}

TEST_F(GridFieldOperationsTest, RowHeadingsSetOnceAndJoinWithoutEmptyOnes) {
    EXPECT_TRUE(grid.SetRowHeadings("One|Two"));
    EXPECT_TRUE(Marked(GridField::F_GRIDROWHEADINGS));
    EXPECT_EQ(grid.GetRowHeading(0), "One");
    EXPECT_EQ(grid.GetRowHeading(1), "Two");
    EXPECT_EQ(grid.GetRowHeading(2), "");
    grid.GetChangeFlags().Clear();
    EXPECT_FALSE(grid.SetRowHeadings("One|Two"));
    EXPECT_FALSE(Marked(GridField::F_GRIDROWHEADINGS));
    // Rows 0 and 2 are now empty. The joined text puts a separator before a filled heading after
    // row 0 and skips empty ones, giving "|Two|Four", so it no longer tells that "Four" belongs to
    // row 3.
    grid.SetRowHeading(0, "");
    EXPECT_TRUE(Marked(GridField::F_GRIDROWHEADINGS));
    grid.SetRowHeading(3, "Four");
    EXPECT_EQ(grid.GetRowHeadings(), "|Two|Four");

    // Without a side heading there are no row headings.
    grid.Grid().SetRowHeadingWidth(0);
    // Row 1 was given "Two" above, but with a heading width of zero it reads as empty.
    EXPECT_EQ(grid.GetRowHeading(1), "");
    EXPECT_EQ(grid.GetRowHeadings(), "");
}

TEST_F(GridFieldOperationsTest, SortAndFilterCallsAlwaysMarkTheOptions) {
    const SortInfo sort[] = {{2, SortInfo::kDescending}};
    EXPECT_TRUE(grid.SetSortInfo(sort, 1));
    EXPECT_TRUE(Marked(GridField::F_GRIDOPTIONS));
    ASSERT_EQ(grid.GetSortInfo().size(), 1u);
    EXPECT_EQ(grid.GetSortInfo()[0].column, 2);
    grid.GetChangeFlags().Clear();
    // The answer is false although the list is emptied and the options are marked, so the mark is
    // the sign to go by. SetFilterInfo and ClearFilterInfo below behave alike.
    EXPECT_FALSE(grid.ClearSortInfo());
    EXPECT_TRUE(Marked(GridField::F_GRIDOPTIONS));
    EXPECT_TRUE(grid.GetSortInfo().empty());
    grid.GetChangeFlags().Clear();
    FilterInfo filter;
    // The filter's other members keep their defaults; the test looks just at how many filters are
    // stored.
    filter.column = 1;
    EXPECT_FALSE(grid.SetFilterInfo(&filter, 1));
    EXPECT_TRUE(Marked(GridField::F_GRIDOPTIONS));
    EXPECT_EQ(grid.GetFilterInfo().size(), 1u);
    grid.GetChangeFlags().Clear();
    EXPECT_FALSE(grid.ClearFilterInfo());
    EXPECT_TRUE(Marked(GridField::F_GRIDOPTIONS));
    grid.GetChangeFlags().Clear();
    const int values[] = {4, 5};
    EXPECT_TRUE(grid.SetIntList(values, 2));
    EXPECT_TRUE(Marked(GridField::F_GRIDOPTIONS));
}

TEST_F(GridFieldOperationsTest, SortingByTheDescriptorsReordersTheRows) {
    for (long row = 0; row < 4; ++row)
        grid.SetCellText(0, row, std::string(1, static_cast<char>('d' - row)));
    const SortInfo sort[] = {{0, SortInfo::kAscending}};
    grid.SetSortInfo(sort, 1);
    // ApplySortInfo takes no arguments and sorts by the descriptors set before it. Rows 0 to 3
    // hold "d", "c", "b" and "a", so ascending order shows data row 3 first.
    grid.ApplySortInfo();
    // The first row shown is the data row holding "a"; the search still walks the data rows.
    EXPECT_EQ(grid.Grid().GetRowTranslation(0), 3);
    EXPECT_EQ(grid.FindFirstText("a", 0), 3);
}

TEST_F(GridFieldOperationsTest, FindWalksTheColumnFromTheTopThenOn) {
    // The column needs the double type first, because a cell takes a number only if its data type
    // allows it.
    grid.Grid().SetColValueType(1, GridField::kTypeDouble);
    const char* texts[] = {"EUR", "usd", "eur", "GBP"};
    const double numbers[] = {1.5, 2.0, 1.5, 3.0};
    for (long row = 0; row < 4; ++row) {
        grid.SetCellText(0, row, texts[row]);
        grid.SetCellDouble(1, row, numbers[row]);
    }
    EXPECT_EQ(grid.FindFirstText("Eur", 0), 0);
    // The search goes on below the last hit: row 0, then row 2, then -1 when the column has no
    // more. Letter case does not matter.
    EXPECT_EQ(grid.FindNextText("Eur", 0), 2);
    EXPECT_EQ(grid.FindNextText("Eur", 0), -1);
    EXPECT_EQ(grid.FindFirstText("JPY", 0), -1);
    EXPECT_EQ(grid.FindFirstNumber(1.5, 1), 0);
    EXPECT_EQ(grid.FindNextNumber(1.5, 1), 2);
    // Each first search starts at the top again, wherever the previous one stopped.
    EXPECT_EQ(grid.FindFirstNumber(3.0, 1), 3);
    // A difference of 0.0000001 is enough to miss, so numbers are not matched loosely.
    EXPECT_EQ(grid.FindFirstNumber(1.5000001, 1), -1);
    // Column 3 is outside the grid, which reads the same as text that is not found.
    EXPECT_EQ(grid.FindFirstText("EUR", 3), -1);
}

} // namespace
} // namespace TheTovrik
