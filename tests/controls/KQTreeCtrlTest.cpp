/*
 * Checks how the tree control ties its items to the caller's records and how it reports what the
 * user does. The fixture builds a root with two children and collects notices as pairs of record
 * and code. Changes made by program stay silent, while clicks and expansions by the user go to the
 * handler, or to the container when there is none. A user's selection also marks the field, and
 * until that mark is cleared further selections are refused.
 */
#include "controls/KQTreeCtrl.h"
#include "ControlTestFixture.h"

#include <gtest/gtest.h>

#include <utility>

namespace TheTovrik {
namespace {

using platform::RECT;

class KQTreeCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        field = container.AddField(1);
        ASSERT_TRUE(tree.Create(RECT{0, 0, 200, 150}, &container, 0, 0x000000, 0xFFFFFF));
        tree.SetOwner(field);
        // The address of the record is kept, and the tests compare it with &a and &b, so the tree
        // has to report the inserted records themselves and not copies.
        tree.SetNotifyHandler([this](TreeFieldItem& item, int code) { notices.emplace_back(&item, code); });
        root.text = "Root";
        // The root comes first because this call fills in root.handle, which both inserts below
        // need as their parent.
        tree.SetRootItem(root);
        a.index = 1;
        a.text = "A";
        a.imageIndex = 2;
        b.index = 2;
        b.text = "B";
        tree.InsertItem(a, root.handle);
        tree.InsertItem(b, root.handle);
        tree.Expand(root, true);
    }

    testing::RecordingContainer container;
    testing::ControlProbeField* field = nullptr;
    KQTreeCtrl tree;
    TreeFieldItem root;
    TreeFieldItem a;
    TreeFieldItem b;
    std::vector<std::pair<TreeFieldItem*, int>> notices;
};

TEST_F(KQTreeCtrlTest, ItemsCarryTheirRecordsAndHandles) {
    EXPECT_EQ(tree.GetDlgCtrlID(), 1);
    ASSERT_NE(a.handle, 0u);
    EXPECT_EQ(tree.GetItemText(a.handle), "A");
    EXPECT_EQ(tree.GetItemStateImage(a.handle), 2);
    EXPECT_EQ(tree.GetParentItem(b.handle), root.handle);
    a.text = "A2";
    tree.UpdateItem(a);
    EXPECT_EQ(tree.GetItemText(a.handle), "A2");
    TreeFieldItem renamed;
    renamed.text = std::string(150, 'r');
    // Setting a root again reuses the existing item: the new record receives the old handle, and
    // its 150 characters are cut to 100.
    tree.SetRootItem(renamed);
    EXPECT_EQ(renamed.handle, root.handle);
    EXPECT_EQ(tree.GetItemText(root.handle), std::string(100, 'r'));
    // Expanding by program tells nobody.
    EXPECT_TRUE(notices.empty());
}

TEST_F(KQTreeCtrlTest, AUsersSelectionMarksTheFieldAndWaitsForTheServer) {
    tree.ClickItem(a.handle);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], std::make_pair(&a, 1002));
    EXPECT_TRUE(field->IsMarked());
    EXPECT_TRUE(tree.PreTranslateKeyDown(platform::VK_DOWN));

    // The field is still marked, so this click is ignored: a stays selected and no notice is
    // added. Clearing the mark below lets the same click through.
    tree.ClickItem(b.handle);
    EXPECT_EQ(tree.GetSelectedItem(), a.handle);
    EXPECT_EQ(notices.size(), 1u);

    field->SetMarked(false);
    EXPECT_FALSE(tree.PreTranslateKeyDown(platform::VK_DOWN));
    tree.ClickItem(b.handle);
    EXPECT_EQ(notices.back(), std::make_pair(&b, 1002));
}

TEST_F(KQTreeCtrlTest, RightClickSelectsAndTells) {
    tree.RightClickItem(b.handle);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0], std::make_pair(&b, 1002));
    EXPECT_EQ(notices[1], std::make_pair(&b, 1000));
    // Handle 0 stands for no item, so nothing is selected or reported.
    tree.RightClickItem(0);
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(KQTreeCtrlTest, UserExpansionSelectsTheItemAndTells) {
    TreeFieldItem child;
    child.text = "child";
    tree.InsertItem(child, a.handle);
    tree.ToggleItem(a.handle);
    EXPECT_EQ(tree.GetSelectedItem(), a.handle);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), std::make_pair(&a, 1001));
}

TEST_F(KQTreeCtrlTest, PerItemColoursApplyWithinTheirArrays) {
    // The record's index picks the colour: root is 0, a is 1 and b is 2. Two text colours reach as
    // far as a, so b keeps the colour given to Create; the single background colour covers only
    // the root.
    tree.SetItemTextColors({0x0000FF, 0x00FF00});
    tree.SetItemBackColors({0x111111});
    EXPECT_EQ(tree.ItemTextColor(a), 0x00FF00u);
    EXPECT_EQ(tree.ItemTextColor(b), 0x000000u);
    EXPECT_EQ(tree.ItemBackColor(root), 0x111111u);
    EXPECT_EQ(tree.ItemBackColor(a), 0xFFFFFFu);
}

TEST_F(KQTreeCtrlTest, WithoutAHandlerTheContainerIsTold) {
    tree.SetNotifyHandler(nullptr);
    tree.ClickItem(b.handle);
    EXPECT_EQ(container.events.size(), 1u);
}

} // namespace
} // namespace TheTovrik
