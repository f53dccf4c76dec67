/*
 * Checks the list control's rows, columns, selection and sorting by calling its methods directly.
 * ProbeList overrides the notifications and writes them down in order, so a test can compare both
 * the resulting state and the exact events that led to it. Parent supplies the window the list is
 * created in.
 */
#include "platform/gui/ListControl.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace TheTovrik::platform {
namespace {

class ProbeList : public ListControl {
public:
    // Destroyed while the vectors and overrides of this class still exist, in case a notification
    // arrives on the way.
    ~ProbeList() override { DestroyWindow(); }
    void OnItemChanged(int item, bool selected) override { changes.emplace_back(item, selected); }
    void OnColumnClick(int column) override { columns.push_back(column); }
    void OnItemPress(int item, UINT, POINT) override { presses.push_back(item); }

    std::vector<std::pair<int, bool>> changes;
    std::vector<int> columns;
    std::vector<int> presses;
};

TEST(ListControlTest, KeepsRowsInColumnsWithTheirValues) {
    Parent parent;
    ProbeList list;
    ASSERT_TRUE(list.CreateList(&parent, RECT{0, 0, 280, 180}, 5, false));
    EXPECT_EQ(list.GetDlgCtrlID(), 5);
    list.InsertColumn(0, "Name", 100);
    list.InsertColumn(1, "Value", 80, LVCFMT_RIGHT);
    // Inserting at 0 moves the columns already there one to the right, so Name is now column 1.
    list.InsertColumn(0, "First", 40);
    EXPECT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.GetColumnHeading(0), "First");
    EXPECT_EQ(list.GetColumnHeading(1), "Name");
    EXPECT_EQ(list.GetColumnWidth(1), 100);
    EXPECT_EQ(list.InsertItem(0, "b", 20), 0);
    EXPECT_EQ(list.InsertItem(0, "a", 10), 0);
    // A position past the end appends, and the result is the row really used: 2, not 99.
    EXPECT_EQ(list.InsertItem(99, "<i>c</i>", 30), 2);
    EXPECT_TRUE(list.SetItemText(2, 1, "x"));
    // Rows run from 0 to 2, so row 3 is refused rather than created.
    EXPECT_FALSE(list.SetItemText(3, 1, "x"));
    // Text that looks like markup comes back unchanged.
    EXPECT_EQ(list.GetItemText(2, 0), "<i>c</i>");
    EXPECT_EQ(list.GetItemText(2, 1), "x");
    EXPECT_EQ(list.GetItemData(0), 10);
    // A missing row also reads as 0, so this value alone does not show that a row exists.
    EXPECT_EQ(list.GetItemData(7), 0);
    EXPECT_EQ(list.GetItemCount(), 3);
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST(ListControlTest, ReportsEverySelectionChangeAndKeepsOneRowInSingleSelection) {
    Parent parent;
    ProbeList list;
    ASSERT_TRUE(list.CreateList(&parent, RECT{0, 0, 280, 180}, 5, false));
    list.InsertColumn(0, "Name", 100);
    for (int i = 0; i < 3; ++i)
        list.InsertItem(i, "row" + std::to_string(i), i);
    list.SetItemSelected(0, true);
    // With single selection the old row is let go first: 0 is reported as deselected before 2 is
    // reported as selected.
    list.SetItemSelected(2, true);
    EXPECT_EQ(list.GetSelectedItems(), std::vector<int>{2});
    EXPECT_EQ(list.changes, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}, {2, true}}));
    list.changes.clear();
    // A click reports the press and also moves the selection and the focus to the row.
    list.ClickItem(1);
    EXPECT_EQ(list.presses, std::vector<int>{1});
    EXPECT_EQ(list.GetSelectedItems(), std::vector<int>{1});
    EXPECT_EQ(list.changes, (std::vector<std::pair<int, bool>>{{2, false}, {1, true}}));
    EXPECT_EQ(list.GetFocusedItem(), 1);
    list.ClickColumn(0);
    EXPECT_EQ(list.columns, std::vector<int>{0});
}

TEST(ListControlTest, SortingMovesRowsWithTheirSelectionAndTellsNothing) {
    Parent parent;
    ProbeList list;
    ASSERT_TRUE(list.CreateList(&parent, RECT{0, 0, 280, 180}, 5, true));
    list.InsertColumn(0, "Name", 100);
    const std::vector<std::string> names{"delta", "alpha", "charlie", "bravo"};
    // The data of each row is its original position, which makes the move traceable after sorting.
    for (size_t i = 0; i < names.size(); ++i)
        list.InsertItem(static_cast<int>(i), names[i], static_cast<intptr_t>(i));
    list.SetItemSelected(0, true);
    list.SetItemSelected(3, true);
    list.SetFocusedItem(3);
    list.changes.clear();
    // The comparison gets row numbers, not item data, and looks the texts up through the list.
    list.SortItems([&](int a, int b) { return list.GetItemText(a, 0) < list.GetItemText(b, 0); });
    EXPECT_TRUE(list.changes.empty());
    std::vector<std::string> order;
    for (int i = 0; i < list.GetItemCount(); ++i)
        order.push_back(list.GetItemText(i, 0));
    EXPECT_EQ(order, (std::vector<std::string>{"alpha", "bravo", "charlie", "delta"}));
    // The selected rows were delta at 0 and bravo at 3. Sorting puts them at 3 and 1, and the
    // focus follows bravo from 3 to 1.
    EXPECT_EQ(list.GetSelectedItems(), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.GetFocusedItem(), 1);
    // Row 3 is now delta, which was inserted with the value 0.
    EXPECT_EQ(list.GetItemData(3), 0);
}

} // namespace
} // namespace TheTovrik::platform
