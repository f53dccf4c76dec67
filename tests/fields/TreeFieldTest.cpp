/*
 * Exercises a tree field through its public calls and reads back what it records: the list of
 * changed items, the change flags, the selection and the events sent to the container. The fixture
 * creates the field through the BaseField factory inside a FieldList tied to a fake container.
 * Build then fills the tree and clears the traces of doing so, leaving only the changes a test
 * makes itself. The item pointers kept by the fixture are plain addresses into the tree, so they
 * are of use only while the tree still holds those items.
 */
#include "fields/TreeField.h"
#include "FieldTestSupport.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

std::unique_ptr<TreeFieldItem> Item(const std::string& name, int index = 0) {
    auto item = std::make_unique<TreeFieldItem>();
    item->name = name;
    item->text = name + " text";
    item->index = index;
    return item;
}

class TreeFieldTest : public ::testing::Test {
protected:
    TreeFieldTest() {
        list.SetContainer(&container);
        tree = static_cast<TreeField*>(BaseField::Create(FT_TREECTRL, 3, &list));
    }
    // The list is declared after the container and so is destroyed before it. Detaching first lets
    // the list and its field go down without calling into the container.
    ~TreeFieldTest() override { list.SetContainer(nullptr); }

    // Root "R" with children "A" (with "A1") and "B".
    void Build() {
        // The root has to go in first, because the other items need a parent that is already in
        // the tree.
        tree->SetRootItem(Item("R"));
        root = tree->GetRootItem();
        a = Add("A", root);
        b = Add("B", root);
        a1 = Add("A1", a);
        // This empties the list of changed items but not the items' own changeFlags, so an item
        // from Build still carries kAdded afterwards.
        tree->ClearChangedItems();
        tree->GetChangeFlags().Clear();
    }
    TreeFieldItem* Add(const std::string& name, TreeFieldItem* parent) {
        auto item = Item(name);
        // The address is taken before the move, which leaves item null. It stays right because
        // moving a unique_ptr hands over the same object.
        TreeFieldItem* added = item.get();
        EXPECT_TRUE(tree->AddItemTo(std::move(item), parent));
        return added;
    }

    testing::FakeContainer container;
    FieldList list{1};
    TreeField* tree = nullptr;
    TreeFieldItem* root = nullptr;
    TreeFieldItem* a = nullptr;
    TreeFieldItem* b = nullptr;
    TreeFieldItem* a1 = nullptr;
};

TEST_F(TreeFieldTest, ANewTreeIsEmpty) {
    EXPECT_EQ(tree->GetType(), FT_TREECTRL);
    EXPECT_EQ(tree->GetWidth(), 100);
    EXPECT_EQ(tree->GetHeight(), 300);
    EXPECT_EQ(tree->GetControlStyle(), 0x417);
    EXPECT_EQ(tree->GetRootItem(), nullptr);
    EXPECT_EQ(tree->GetItemPath(nullptr), "");
    EXPECT_TRUE(tree->GetChangeFlags().IsEmpty());
    // Without a root there is nothing to hang the item on, so it is refused.
    EXPECT_FALSE(tree->AddItem(Item("orphan")));
}

TEST_F(TreeFieldTest, PathsNameTheItemsFromTheRootDown) {
    Build();
    // A path of one part gives the root whatever its name, as "anything" shows, while in a longer
    // path the first part must match, so "X\\A" finds nothing. "R\\A\\" asks for a child of A with
    // an empty name and finds none either.
    const std::pair<const char*, TreeFieldItem*> cases[] = {
        {"R", root},      {"anything", root}, {"R\\A", a},     {"R\\B", b},    {"R\\A\\A1", a1},
        {"R\\C", nullptr}, {"R\\B\\A1", nullptr}, {"R\\A\\", nullptr}, {"X\\A", nullptr},
    };
    for (const auto& [path, item] : cases)
        EXPECT_EQ(tree->FindItemByPath(path), item) << path;
    EXPECT_EQ(tree->GetItemPath(a1), "R\\A\\A1");
    EXPECT_EQ(tree->GetItemPath(root), "R");
    EXPECT_EQ(tree->FindChildItem("B", root), b);
    EXPECT_EQ(tree->FindChildItem("", root), nullptr);
}

TEST_F(TreeFieldTest, ChangedItemsKeepEveryChangeInOrder) {
    Build();
    TreeFieldItem* c = Add("C", b);
    tree->UpdateItem(c);
    tree->ExpandItem(a, true);
    // The list is not freed of duplicates: c stands there once for being added and once for being
    // updated. Its flags are merged into one value instead.
    ASSERT_EQ(tree->GetChangedItems(), (std::vector<TreeFieldItem*>{c, c, a}));
    EXPECT_EQ(c->changeFlags, TreeFieldItem::kAdded | TreeFieldItem::kModified);
    // Its earlier flag stays until it is sent.
    EXPECT_EQ(a->changeFlags, TreeFieldItem::kAdded | TreeFieldItem::kExpanded);
    EXPECT_TRUE(tree->GetChangeFlags().Test(TreeField::F_ADDED));
    EXPECT_TRUE(tree->GetChangeFlags().Test(TreeField::F_ITEMCHANGES));
}

TEST_F(TreeFieldTest, DeletedItemsLeaveTheChangedListAndTheSelection) {
    Build();
    tree->UpdateItem(a1);
    tree->UpdateItem(b);
    tree->SetSelectedItem(a1);
    tree->DeleteChildItems(a);
    EXPECT_EQ(a->firstChild, nullptr);
    EXPECT_EQ(tree->GetSelectedItem(), nullptr);
    // Deleting A's children takes a1 out of the list, while b, which hangs on the root, keeps its
    // entry.
    EXPECT_EQ(tree->GetChangedItems(), (std::vector<TreeFieldItem*>{b}));
    tree->SetSelectedItem(b);
    // From here a and b are gone as well, and only root may still be used.
    tree->DeleteChildItems(root);
    EXPECT_EQ(root->firstChild, nullptr);
    EXPECT_EQ(tree->GetSelectedItem(), nullptr);
    EXPECT_TRUE(tree->GetChangedItems().empty());
}

TEST_F(TreeFieldTest, ANewRootReplacesTheWholeTree) {
    Build();
    tree->SetSelectedItem(a);
    tree->UpdateItem(b);
    EXPECT_TRUE(tree->SetRootItem(Item("S")));
    // The new root is asked from the tree, since the fixture's root still holds the address of the
    // old one.
    EXPECT_EQ(tree->GetRootItem()->name, "S");
    EXPECT_EQ(tree->GetSelectedItem(), nullptr);
    EXPECT_TRUE(tree->GetChangedItems().empty());
    EXPECT_TRUE(tree->GetChangeFlags().Test(TreeField::F_ROOT));
}

TEST_F(TreeFieldTest, TheControlsSelectionMarksAndTellsOnce) {
    Build();
    tree->OnTreeNotify(*b, 1002);
    EXPECT_EQ(tree->GetSelectedItem(), b);
    EXPECT_TRUE(tree->GetChangeFlags().Test(TreeField::F_SELECTION));
    EXPECT_EQ(container.events.size(), 1u);
    // The second notification finds b already selected, so the count of events stays at one.
    tree->OnTreeNotify(*b, 1002);
    EXPECT_EQ(container.events.size(), 1u);
    EXPECT_EQ(tree->GetLastNotification(), 1002);
}

TEST_F(TreeFieldTest, ColoursAndIconsMarkTheirGroups) {
    tree->SetItemTextColors({0x0000FF});
    tree->SetItemBackColors({0x00FF00, 0xFF0000});
    tree->SetImages({101, 102});
    EXPECT_TRUE(tree->GetChangeFlags().Test(TreeField::F_ITEMTEXTCOLORS));
    EXPECT_TRUE(tree->GetChangeFlags().Test(TreeField::F_ITEMBACKCOLORS));
    EXPECT_TRUE(tree->GetChangeFlags().Test(TreeField::F_ICONS));
    EXPECT_EQ(tree->GetImages(), (std::vector<int32_t>{101, 102}));
    // Ids without a picture keep their places.
    ASSERT_NE(tree->GetImageList(), nullptr);
    EXPECT_EQ(tree->GetImageList()->GetImageCount(), 2);
}

// A clone takes a root item of its own with the same name but none of the items below it, and it
// keeps the image ids. The addresses must differ, because two trees sharing one item would both
// hold it as theirs.
TEST_F(TreeFieldTest, ACopyHasTheRootWithoutChildren) {
    Build();
    tree->SetImages({7});
    const auto copy = tree->Clone();
    const auto& other = static_cast<const TreeField&>(*copy);
    ASSERT_NE(other.GetRootItem(), nullptr);
    EXPECT_EQ(other.GetRootItem()->name, "R");
    EXPECT_NE(other.GetRootItem(), root);
    EXPECT_EQ(other.GetRootItem()->firstChild, nullptr);
    EXPECT_EQ(other.GetImages(), (std::vector<int32_t>{7}));
    EXPECT_FALSE(other.HasControl());
}

} // namespace
} // namespace TheTovrik
