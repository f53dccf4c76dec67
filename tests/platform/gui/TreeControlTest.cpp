#include "platform/gui/TreeControl.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>

#include <vector>

namespace TheTovrik::platform {
namespace {

class ProbeTree : public TreeControl {
public:
    bool OnClick() override { return busy; }
    void OnRightClick(HTREEITEM item) override { rightClicks.push_back(item); }
    bool OnTreeKeyDown(UINT) override { return busy; }
    void OnItemExpanding(HTREEITEM item, UINT) override { expanding.push_back(item); }
    void OnItemExpanded(HTREEITEM item, UINT action) override {
        expanded.push_back(item);
        actions.push_back(action);
    }
    void OnSelChanged(HTREEITEM item) override { selections.push_back(item); }
    bool IsBusy() const override { return busy; }

    QWidget* Viewport() const { return static_cast<QTreeWidget*>(GetControl())->viewport(); }

    bool busy = false;
    std::vector<HTREEITEM> rightClicks;
    std::vector<HTREEITEM> expanding;
    std::vector<HTREEITEM> expanded;
    std::vector<UINT> actions;
    std::vector<HTREEITEM> selections;
};

TEST(TreeControlTest, KeepsItemsWithDataAndImages) {
    Parent parent;
    ProbeTree tree;
    ASSERT_TRUE(tree.CreateTree(&parent, RECT{0, 0, 200, 150}, 1));
    const HTREEITEM root = tree.InsertItem("root", 0, 42, 0);
    const HTREEITEM child = tree.InsertItem("child", root, 43, 3);
    EXPECT_EQ(tree.GetRootItem(), root);
    EXPECT_EQ(tree.GetParentItem(child), root);
    EXPECT_EQ(tree.GetItemData(child), 43u);
    EXPECT_EQ(tree.GetAllItems(), (std::vector<HTREEITEM>{root, child}));
    EXPECT_EQ(tree.GetItemStateImage(child), 3);
    tree.SetItemImage(child, 5, 5);
    EXPECT_EQ(tree.GetItemImage(child), 5);
    tree.SetItemText(child, "renamed");
    EXPECT_EQ(tree.GetItemText(child), "renamed");
    EXPECT_TRUE(tree.DeleteItem(child));
    EXPECT_FALSE(tree.DeleteItem(0));
}

TEST(TreeControlTest, OnlyTheUsersExpansionIsReported) {
    Parent parent;
    ProbeTree tree;
    ASSERT_TRUE(tree.CreateTree(&parent, RECT{0, 0, 200, 150}, 1));
    const HTREEITEM root = tree.InsertItem("root", 0, 0, 0);
    tree.InsertItem("child", root, 0, 0);
    tree.Expand(root, TVE_EXPAND);
    EXPECT_TRUE(tree.IsExpanded(root));
    EXPECT_TRUE(tree.expanded.empty());
    tree.ToggleItem(root);
    tree.ToggleItem(root);
    EXPECT_EQ(tree.expanding, std::vector<HTREEITEM>{root});
    EXPECT_EQ(tree.actions, (std::vector<UINT>{TVE_COLLAPSE, TVE_EXPAND}));
}

TEST(TreeControlTest, ABusyTreeRefusesClicksAndKeys) {
    Parent parent;
    ProbeTree tree;
    ASSERT_TRUE(tree.CreateTree(&parent, RECT{0, 0, 200, 150}, 1));
    const HTREEITEM root = tree.InsertItem("root", 0, 0, 0);
    tree.busy = true;
    tree.ClickItem(root);
    EXPECT_TRUE(tree.selections.empty());
    EXPECT_TRUE(tree.PreTranslateKeyDown(VK_DOWN));
    tree.busy = false;
    tree.ClickItem(root);
    EXPECT_EQ(tree.selections, std::vector<HTREEITEM>{root});
    tree.RightClickItem(root);
    EXPECT_EQ(tree.rightClicks, std::vector<HTREEITEM>{root});
}

TEST(TreeControlTest, TheSelectedItemIsDrawnInvertedAndHighlightedWhileBusy) {
    Parent parent;
    ProbeTree tree;
    ASSERT_TRUE(tree.CreateTree(&parent, RECT{0, 0, 200, 150}, 1));
    const HTREEITEM root = tree.InsertItem("root", 0, 0, 0);
    tree.SetItemColors(root, RGB(255, 0, 0), RGB(0, 0, 255));
    auto* item = reinterpret_cast<QTreeWidgetItem*>(root);
    EXPECT_EQ(item->foreground(0).color(), QColor(255, 0, 0));
    tree.SelectItem(root);
    EXPECT_EQ(item->foreground(0).color(), QColor(0, 0, 255));
    EXPECT_EQ(item->background(0).color(), QColor(255, 0, 0));
    tree.busy = true;
    tree.RefreshColors();
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    EXPECT_EQ(item->background(0).color(),
              QColor(GetRValue(highlight), GetGValue(highlight), GetBValue(highlight)));
}

TEST(TreeControlTest, TheWaitCursorShowsWhileBusy) {
    Parent parent;
    ProbeTree tree;
    ASSERT_TRUE(tree.CreateTree(&parent, RECT{0, 0, 200, 150}, 1));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    tree.busy = true;
    QApplication::sendEvent(tree.Viewport(), &move);
    EXPECT_TRUE(tree.ShowsWaitCursor());
    tree.busy = false;
    QApplication::sendEvent(tree.Viewport(), &move);
    EXPECT_FALSE(tree.ShowsWaitCursor());
}

} // namespace
} // namespace TheTovrik::platform
