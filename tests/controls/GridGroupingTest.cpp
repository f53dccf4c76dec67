/*
 * Checks how a grid folds neighbouring rows with equal keys into groups, and how the tree cell
 * type toggles and draws the box for it. Most tests take the same path: Fill writes the keys,
 * SetSortColumn names the key columns, ApplySortColumn marks headers and puts expanders into
 * column 0, and only then is a group collapsed or expanded. Results are read from the expander
 * state in column 0 and from the rows still visible. The last tests draw a single expander into a
 * small bitmap and read its pixels.
 */
#include "controls/GridCell.h"
#include "controls/GridCtrl.h"
#include "controls/GridDataSource.h"
#include "controls/GridTreeCell.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/DC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// In the tests id is the cell type that raised the event, and msg is the new expander state or,
// for a cell that is no expander, the row number.
struct CellTypeEvent {
    long id;
    int col;
    long row;
    long msg;
};

class RecordingGrid : public CUGCtrl {
public:
    int OnCellTypeNotify(long id, int col, long row, long msg, long) override {
        events.push_back({id, col, row, msg});
        return 1;
    }
    std::vector<CellTypeEvent> events;
};

// Column 0 carries the expanders, column 1 the first key, column 2 the second.
class GridGroupingTest : public ::testing::Test {
protected:
    // The row count follows keys. A shorter seconds list leaves column 2 unwritten in the
    // remaining rows, and column 0 is left to the grouping.
    void Fill(const std::vector<std::string>& keys, const std::vector<std::string>& seconds = {}) {
        grid.SetNumberCols(3);
        grid.SetNumberRows(static_cast<long>(keys.size()));
        for (size_t i = 0; i < keys.size(); ++i) {
            grid.SetCellTextAt(1, static_cast<long>(i), keys[i].c_str());
            if (i < seconds.size())
                grid.SetCellTextAt(2, static_cast<long>(i), seconds[i].c_str());
        }
    }

    // Dereferences the stored cell, so column 0 must already have one in this row, from
    // ApplySortColumn or from a direct write.
    int Extension(long row) { return grid.GetStoredCell(0, row)->GetCellTypeEx(); }

    std::vector<long> VisibleRows() {
        std::vector<long> rows;
        for (long row = 0; row < grid.GetNumberRows(); ++row)
            if (grid.IsRowVisible(row))
                rows.push_back(row);
        return rows;
    }

    RecordingGrid grid;
};

TEST_F(GridGroupingTest, BuiltInCellTypesHaveFixedIndices) {
    ASSERT_EQ(grid.GetCellTypeCount(), 8);
    EXPECT_NE(dynamic_cast<CTreeCell*>(grid.GetCellType(CUGCtrl::UGCT_TREE)), nullptr);
    EXPECT_NE(dynamic_cast<CUGCheckBoxType*>(grid.GetCellType(CUGCtrl::UGCT_CHECKBOX)), nullptr);
    EXPECT_NE(dynamic_cast<CUGButtonType*>(grid.GetCellType(CUGCtrl::UGCT_BUTTON)), nullptr);
    // A type's index is also its ID, so the constant kept in a cell finds its type directly. Index
    // 8 is one past the last and gives null.
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(grid.GetCellType(index)->GetID(), index);
    EXPECT_EQ(grid.GetCellType(8), nullptr);
}

TEST_F(GridGroupingTest, GroupingMakesHeadersOfRunsOfEqualKeys) {
    // Three runs: A in rows 0 to 2, B alone in row 3, C in rows 4 and 5. A run of one row has
    // nothing to fold, so row 3 is no header and gets no box.
    Fill({"A", "A", "A", "B", "C", "C"});
    grid.SetSortColumn(1, true);
    EXPECT_TRUE(grid.GetChangedMask() & CUGCtrl::CHANGED_GROUPING);
    EXPECT_TRUE(grid.ApplySortColumn());
    EXPECT_TRUE(grid.IsGroupHeader(0));
    EXPECT_FALSE(grid.IsGroupHeader(3));
    EXPECT_TRUE(grid.IsGroupHeader(4));
    EXPECT_EQ(Extension(0), CUGCtrl::UGCT_TREE_EXPANDED);
    EXPECT_EQ(Extension(1), CUGCtrl::UGCT_TREE_NOBOX);
    EXPECT_EQ(Extension(3), CUGCtrl::UGCT_TREE_NOBOX);
    EXPECT_EQ(grid.GetStoredCell(0, 0)->GetCellType(), CUGCtrl::UGCT_TREE);
    EXPECT_EQ(VisibleRows().size(), 6u);
}

TEST_F(GridGroupingTest, CollapseAndExpandFoldTheMembers) {
    Fill({"A", "A", "A", "B", "C", "C"});
    grid.SetSortColumn(1, true);
    grid.ApplySortColumn();
    grid.CollapseGroup(0);
    EXPECT_EQ(Extension(0), CUGCtrl::UGCT_TREE_COLLAPSED);
    // Rows 1 and 2 are folded away; the header itself stays visible.
    EXPECT_EQ(VisibleRows(), (std::vector<long>{0, 3, 4, 5}));
    const int key = grid.GetStoredCell(0, 0)->GetGroupKey();
    EXPECT_NE(key, 0);
    // The state is also kept in the data source under the group's key, 0 for collapsed and 1 for
    // expanded.
    EXPECT_EQ(grid.GetDefaultDataSource()->GetGroupState(key), 0);
    grid.ExpandGroup(0);
    EXPECT_EQ(Extension(0), CUGCtrl::UGCT_TREE_EXPANDED);
    EXPECT_EQ(VisibleRows().size(), 6u);
    EXPECT_EQ(grid.GetDefaultDataSource()->GetGroupState(key), 1);
    // Row 3 is the single B and no header, so nothing folds.
    grid.CollapseGroup(3);
    EXPECT_EQ(VisibleRows().size(), 6u);
}

TEST_F(GridGroupingTest, CollapsingAnAlreadyCollapsedHeaderStillFoldsItsMembers) {
    Fill({"A", "A", "A"});
    grid.SetSortColumn(1, true);
    grid.ApplySortColumn();
    // Changes the expander alone, so it says collapsed while rows 1 and 2 still show.
    // CollapseGroup must not take the expander's word that the work is done.
    grid.GetStoredCell(0, 0)->SetCellTypeEx(CUGCtrl::UGCT_TREE_COLLAPSED);
    grid.CollapseGroup(0);
    EXPECT_EQ(VisibleRows(), (std::vector<long>{0}));
}

TEST_F(GridGroupingTest, RegroupingKeepsACollapsedGroupCollapsed) {
    Fill({"A", "A", "B", "B"});
    grid.SetSortColumn(1, true);
    grid.ApplySortColumn();
    grid.CollapseGroup(2);
    // Grouping again does not reset the header at row 2 to expanded, and its member, row 3, stays
    // hidden.
    grid.ApplySortColumn();
    EXPECT_EQ(Extension(2), CUGCtrl::UGCT_TREE_COLLAPSED);
    EXPECT_EQ(VisibleRows(), (std::vector<long>{0, 1, 2}));
}

TEST_F(GridGroupingTest, SecondKeySplitsGroups) {
    // Rows 0 and 1 share both keys; row 2 has the same first key but "y" as its second, so it
    // stands alone and stays visible when row 0 is collapsed.
    Fill({"A", "A", "A"}, {"x", "x", "y"});
    grid.SetSortColumn(1, 2, true);
    grid.ApplySortColumn();
    EXPECT_TRUE(grid.IsGroupHeader(0));
    EXPECT_FALSE(grid.IsGroupHeader(2));
    grid.CollapseGroup(0);
    EXPECT_EQ(VisibleRows(), (std::vector<long>{0, 2}));
}

TEST_F(GridGroupingTest, SortColumnWithTheFlagAlreadyOnKeepsTheOldKeys) {
    grid.SetSortColumn(1, true);
    // With sorting already on, the new key is ignored and stays 1. The call with false below
    // switches sorting off and does take key 2, so a change of key has to go through false.
    grid.SetSortColumn(2, true);
    EXPECT_EQ(grid.GetSortKey1(), 1);
    EXPECT_TRUE(grid.IsSortEnabled());
    grid.SetSortColumn(2, false);
    EXPECT_FALSE(grid.IsSortEnabled());
    EXPECT_EQ(grid.GetSortKey1(), 2);
}

TEST_F(GridGroupingTest, CollapseAllAndExpandAll) {
    Fill({"A", "A", "B", "C", "C", "C"});
    grid.SetSortColumn(1, true);
    grid.ApplySortColumn();
    grid.CollapseAll();
    // What remains is the first row of each run. The single B in row 2 stays too, having no header
    // above it to fold under.
    EXPECT_EQ(VisibleRows(), (std::vector<long>{0, 2, 3}));
    EXPECT_EQ(Extension(3), CUGCtrl::UGCT_TREE_COLLAPSED);
    grid.ExpandAll();
    EXPECT_EQ(VisibleRows().size(), 6u);
    EXPECT_EQ(Extension(0), CUGCtrl::UGCT_TREE_EXPANDED);
}

TEST_F(GridGroupingTest, FindNextGroupHeaderTellsWhetherAnyMemberShows) {
    Fill({"A", "A", "B", "C", "C"});
    grid.SetSortColumn(1, true);
    grid.ApplySortColumn();
    // Starts at 7, a value the call doesn't give in this test, so each expected result must really
    // have been written.
    int anyShown = 7;
    EXPECT_EQ(grid.FindNextGroupHeader(0, &anyShown), 3);
    EXPECT_EQ(anyShown, 1);
    grid.SetRowFlag(1, false);
    EXPECT_EQ(grid.FindNextGroupHeader(0, &anyShown), 3);
    // Row 1 was the one member below the A header. Row 2 still shows, but it belongs to B and
    // doesn't count.
    EXPECT_EQ(anyShown, 0);
    EXPECT_EQ(grid.FindNextGroupHeader(2, &anyShown), 3);
    // From a row that is no header the answer is -1, as there are no members to look at; the
    // search for the next header still works.
    EXPECT_EQ(anyShown, -1);
    // The two results are independent: no header follows row 3, yet its member, row 4, is visible.
    EXPECT_EQ(grid.FindNextGroupHeader(3, &anyShown), -1);
    EXPECT_EQ(anyShown, 1);
    EXPECT_EQ(grid.FindNextGroupHeader(9, &anyShown), -1);
    CUGCtrl empty;
    EXPECT_EQ(empty.FindNextGroupHeader(0, &anyShown), -1);
}

TEST_F(GridGroupingTest, ClickingTheBoxTogglesTheGroupAndRaisesTheEvent) {
    Fill({"A", "A", "A", "B"});
    grid.SetSortColumn(1, true);
    grid.ApplySortColumn();
    CUGCellType* tree = grid.GetCellType(CUGCtrl::UGCT_TREE);
    // The third argument decides: 1 toggles the group, while 0 below changes nothing and raises no
    // event.
    EXPECT_EQ(tree->OnLClicked(0, 0, 1, nullptr, nullptr), 0);
    EXPECT_EQ(VisibleRows(), (std::vector<long>{0, 3}));
    ASSERT_EQ(grid.events.size(), 1u);
    EXPECT_EQ(grid.events[0].id, CUGCtrl::UGCT_TREE);
    EXPECT_EQ(grid.events[0].msg, CUGCtrl::UGCT_TREE_COLLAPSED);
    tree->OnLClicked(0, 0, 0, nullptr, nullptr);
    EXPECT_EQ(grid.events.size(), 1u);
    tree->OnLClicked(0, 0, 1, nullptr, nullptr);
    EXPECT_EQ(grid.events.back().msg, CUGCtrl::UGCT_TREE_EXPANDED);
    EXPECT_EQ(VisibleRows().size(), 4u);
}

TEST_F(GridGroupingTest, ToggleWalksPastEqualHeadersAndComparesTheSecondKeyWithoutCase) {
    Fill({"A", "A", "A", "A", "B"}, {"x", "X", "x", "x", "x"});
    grid.SetSortColumn(1, 2, true);
    grid.SetNumberRows(5);
    // Expanders and headers are set by hand, because grouping would make a single header of rows 0
    // to 3. Here row 2 is a second header with the same keys as row 0.
    for (long row = 0; row < 5; ++row) {
        CUGCell expander;
        expander.SetCellType(CUGCtrl::UGCT_TREE);
        expander.SetCellTypeEx(row == 0 || row == 2 ? CUGCtrl::UGCT_TREE_EXPANDED : CUGCtrl::UGCT_TREE_NOBOX);
        grid.SetCell(0, row, &expander);
    }
    grid.SetGroupHeader(0, true);
    grid.SetGroupHeader(2, true);
    auto* tree = static_cast<CTreeCell*>(grid.GetCellType(CUGCtrl::UGCT_TREE));
    // The walk folds rows 0 to 3: it passes the header at row 2, takes "X" in row 1 as equal to
    // "x", and stops at row 4, where the first key is B.
    EXPECT_EQ(tree->Toggle(0, 0), 0);
    for (long row = 0; row < 4; ++row)
        EXPECT_FALSE(grid.IsRowExpanded(row)) << row;
    EXPECT_TRUE(grid.IsRowExpanded(4));
    EXPECT_EQ(tree->Toggle(0, -1), -1);
}

TEST_F(GridGroupingTest, ToggleOnANonExpanderStoresTheRowNumber) {
    Fill({"A", "A", "A"});
    // Gives column 0 a stored cell that is no expander, which Extension can read afterwards.
    grid.SetCellTextAt(0, 2, "plain");
    auto* tree = static_cast<CTreeCell*>(grid.GetCellType(CUGCtrl::UGCT_TREE));
    tree->Toggle(0, 2);
    EXPECT_EQ(grid.events.back().msg, 2);
    EXPECT_EQ(Extension(2), 2);
}

class TreeCellDrawTest : public ::testing::Test {
protected:
    TreeCellDrawTest()
        : bitmap(platform::Bitmap::CreateCompatible(20, 20)), dc(platform::DC::CreateCompatibleDC()) {
        dc->SelectBitmap(bitmap.get());
        grid.SetNumberCols(1);
        grid.SetNumberRows(1);
    }

    // Hands the cell straight to OnDraw without storing it in the grid. The blue background
    // differs from the box's grey, white and black, so a pixel tells which part was drawn.
    void Draw(int extension) {
        CUGCell cell;
        cell.SetCellType(CUGCtrl::UGCT_TREE);
        cell.SetCellTypeEx(extension);
        cell.SetBackColor(platform::RGB(0, 0, 255));
        platform::RECT rect{0, 0, 20, 20};
        grid.GetCellType(CUGCtrl::UGCT_TREE)->OnDraw(dc.get(), &rect, 0, 0, &cell, 0, 0);
    }

    CUGCtrl grid;
    std::unique_ptr<platform::Bitmap> bitmap;
    // Declared after the bitmap so that it is destroyed first, while the bitmap selected into it
    // still exists.
    std::unique_ptr<platform::DC> dc;
};

TEST_F(TreeCellDrawTest, AnExpanderWithoutABoxDrawsOnlyItsBackground) {
    Draw(0);
    EXPECT_EQ(dc->GetPixel(9, 9), platform::RGB(0, 0, 255));
    // The corner where the next test finds the grey edge of the box.
    EXPECT_EQ(dc->GetPixel(4, 4), platform::RGB(0, 0, 255));
}

TEST_F(TreeCellDrawTest, ExpandedShowsAMinusAndCollapsedAPlus) {
    // Inner rectangle 0..19: the box spans 4..15, its centre line is y = 9 and x = 9.
    Draw(CUGCtrl::UGCT_TREE_EXPANDED);
    EXPECT_EQ(dc->GetPixel(4, 4), platform::RGB(192, 192, 192));
    EXPECT_EQ(dc->GetPixel(7, 9), platform::RGB(0, 0, 0));
    EXPECT_EQ(dc->GetPixel(9, 7), platform::RGB(255, 255, 255));
    Draw(CUGCtrl::UGCT_TREE_COLLAPSED);
    EXPECT_EQ(dc->GetPixel(7, 9), platform::RGB(0, 0, 0));
    // Both signs share the horizontal bar through (7, 9), so this point on the vertical bar tells
    // them apart: white for minus, black for plus.
    EXPECT_EQ(dc->GetPixel(9, 7), platform::RGB(0, 0, 0));
}

} // namespace
} // namespace TheTovrik
