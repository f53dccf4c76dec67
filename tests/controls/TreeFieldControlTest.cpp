/*
 * Tests that a tree field and the window control made for it stay in step in both directions.
 * Items go into the field, which passes them to the control whether that was created before or
 * after them; a click in the control comes back as the field's selection, a change flag and one
 * container event. A control factory must be installed before a control is created and taken out
 * again before it is destroyed. The last test paints a page field and a tree side by side and
 * compares the result with a stored picture.
 */
#include "../common/ReferencePicture.h"
#include "ControlTestFixture.h"
#include "controls/KQFieldControlFactory.h"
#include "controls/KQTreeCtrl.h"
#include "fields/FieldType.h"
#include "fields/PageField.h"
#include "fields/TreeField.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapResources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using platform::HTREEITEM;

std::unique_ptr<TreeFieldItem> Item(const std::string& name, int index = 0, int image = 0) {
    auto item = std::make_unique<TreeFieldItem>();
    item->name = name;
    item->text = name;
    item->index = index;
    item->imageIndex = image;
    return item;
}

class TreeFieldControlTest : public ::testing::Test {
protected:
    TreeFieldControlTest() {
        SetControlFactory(&factory);
        tree = static_cast<TreeField*>(BaseField::Create(FT_TREECTRL, 4, container.GetFieldList()));
        tree->SetRect(10, 10, 180, 150);
    }
    // The factory is a member of the fixture and the installed pointer is global, so it is cleared
    // here, before the members are destroyed, or later tests would reach a dead object.
    ~TreeFieldControlTest() override { SetControlFactory(nullptr); }

    // The raw pointer is taken before the move, which leaves the local unique_ptr empty. Tests use
    // it afterwards as a parent and to read the item's handle, so it is good only while the field
    // keeps that item.
    TreeFieldItem* Add(const std::string& name, TreeFieldItem* parent, int image = 0) {
        auto item = Item(name, 0, image);
        TreeFieldItem* added = item.get();
        EXPECT_TRUE(tree->AddItemTo(std::move(item), parent));
        return added;
    }
    KQTreeCtrl* Control() const { return dynamic_cast<KQTreeCtrl*>(tree->GetControlWindow()); }
    // Needs a control: Control() is null until CreateControl has succeeded, and it is used here
    // without a check.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (HTREEITEM item : Control()->GetAllItems())
            texts.push_back(Control()->GetItemText(item));
        return texts;
    }

    KQFieldControlFactory factory;
    testing::RecordingContainer container;
    TreeField* tree = nullptr;
};

TEST_F(TreeFieldControlTest, AControlMadeAfterTheItemsShowsThemAll) {
    tree->SetRootItem(Item("Markets"));
    TreeFieldItem* rates = Add("Rates", tree->GetRootItem());
    Add("Deposits", rates);
    Add("Bonds", tree->GetRootItem());
    tree->SetSelectedItem(rates);
    ASSERT_TRUE(tree->CreateControl(false));
    ASSERT_NE(Control(), nullptr);
    // The order is depth first, not the order of adding under the root: Deposits stands below its
    // parent Rates and before Bonds.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Markets", "Rates", "Deposits", "Bonds"}));
    EXPECT_EQ(Control()->GetSelectedItem(), rates->handle);
    // Selecting for the server is not the user's choice.
    EXPECT_FALSE(tree->IsMarked());
    EXPECT_TRUE(container.events.empty());
}

TEST_F(TreeFieldControlTest, TheUsersSelectionReachesTheFieldAndDeletionsTheControl) {
    ASSERT_TRUE(tree->CreateControl(false));
    tree->SetRootItem(Item("Markets"));
    TreeFieldItem* rates = Add("Rates", tree->GetRootItem());
    Add("Deposits", rates);
    tree->ExpandItem(tree->GetRootItem(), true);
    Control()->ClickItem(rates->handle);
    EXPECT_EQ(tree->GetSelectedItem(), rates);
    EXPECT_TRUE(tree->IsMarked());
    EXPECT_TRUE(tree->GetChangeFlags().Test(TreeField::F_SELECTION));
    EXPECT_EQ(container.events.size(), 1u);

    // Only the descendants go and the root stays. The selected Rates is among those removed, so
    // the field must drop its selection instead of keeping a pointer to it.
    tree->DeleteChildItems(tree->GetRootItem());
    EXPECT_EQ(Texts(), std::vector<std::string>{"Markets"});
    EXPECT_EQ(tree->GetSelectedItem(), nullptr);

    // A new root replaces the old nodes.
    tree->SetRootItem(Item("Other"));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Other"});
}

TEST_F(TreeFieldControlTest, ItemsShowTheIconsOfTheirImageIndex) {
    // A program resource numbered 300.
    auto picture = platform::Bitmap::CreateCompatible(16, 16);
    const std::string file = testing::PictureOutputPath("tree-icon-300.png");
    ASSERT_TRUE(picture->SaveAsPng(file));
    std::ifstream in(file, std::ios::binary);
    // Static, so the bytes outlive the test, whose registration is not undone here. They are read
    // once per process, even when the test is repeated. The extra parentheses around the first
    // iterator keep the line from being parsed as a function declaration.
    static const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::BitmapResources::Register("#300", bytes);

    ASSERT_TRUE(tree->CreateControl(false));
    tree->SetRootItem(Item("Markets"));
    TreeFieldItem* plain = Add("Plain", tree->GetRootItem(), 0);
    TreeFieldItem* shown = Add("Shown", tree->GetRootItem(), 1);
    TreeFieldItem* missing = Add("Missing", tree->GetRootItem(), 2);
    // The image index picks a number from this list: 0 gives 299, 1 gives 300 and 2 gives 301.
    // Only 300 is registered, so the other two items have no icon. The list is set after the items
    // exist, so it must reach nodes already in the control.
    tree->SetImages({299, 300, 301});
    EXPECT_EQ(Control()->GetItemIcon(plain->handle), nullptr);
    ASSERT_NE(Control()->GetItemIcon(shown->handle), nullptr);
    EXPECT_EQ(Control()->GetItemIcon(shown->handle)->GetWidth(), 16);
    EXPECT_EQ(Control()->GetItemIcon(missing->handle), nullptr);
}

TEST(PageAndTreePictureTest, APageWithChangeMarksBesideATree) {
    KQFieldControlFactory factory;
    SetControlFactory(&factory);
    {
        // The inner block destroys the container and its fields while the factory is still
        // installed and alive.
        testing::RecordingContainer screen;
        FieldList& list = *screen.GetFieldList();
        auto* page = static_cast<PageField*>(BaseField::Create(FT_PAGE, 1, &list));
        page->SetRect(5, 5, 230, 120);
        page->SetMaximumRows(8);
        page->SetMaximumColumns(30);
        page->SetEnabled(true);
        // UpdateRowText takes one attribute per character, so the array is made as long as the
        // text.
        const auto write = [page](const std::string& text, int row, uint32_t attribute) {
            const std::vector<uint32_t> attributes(text.size(), attribute);
            page->UpdateRowText(text, attributes.data(), 0, row);
        };
        write("EUR/USD  1.0842  1.0845", 0, 0x1000);
        write("GBP/USD  1.2710  1.2714", 1, 0x1000);
        write("USD/JPY  151.20  151.24", 2, 0x1000);
        write("SEE NEWS", 4, 0x1020 | PageField::kReverseBit);
        // A changed price shows reversed; the other words stay as they were.
        write("EUR/USD  1.0843  1.0845", 0, 0x1000);
        // Only the last price differs, 151.30 after 151.24, and the attribute is the same as
        // before. Any reversal in the picture therefore comes from the field comparing old and new
        // text, not from the caller.
        write("USD/JPY  151.20  151.30", 2, 0x1000);

        auto* tree = static_cast<TreeField*>(BaseField::Create(FT_TREECTRL, 2, &list));
        tree->SetRect(245, 5, 140, 150);
        tree->SetRootItem(Item("Markets"));
        auto rates = Item("Rates");
        TreeFieldItem* ratesItem = rates.get();
        tree->AddItemTo(std::move(rates), tree->GetRootItem());
        tree->AddItemTo(Item("Deposits", 1), ratesItem);
        tree->AddItemTo(Item("Bonds"), tree->GetRootItem());
        tree->SetItemTextColors({0x000000, 0x0000C0});
        ASSERT_TRUE(tree->CreateControl(false));
        tree->ExpandItem(tree->GetRootItem(), true);
        tree->ExpandItem(ratesItem, true);

        // The client rectangle starts at 0,0, so its right and bottom edges serve as the bitmap's
        // width and height.
        const platform::RECT client = screen.GetClientRect();
        auto painted = platform::Bitmap::CreateCompatible(client.right, client.bottom);
        ASSERT_TRUE(screen.PrintWindow(*painted));
        EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/page-and-tree.png"));
    }
    SetControlFactory(nullptr);
}

} // namespace
} // namespace TheTovrik
