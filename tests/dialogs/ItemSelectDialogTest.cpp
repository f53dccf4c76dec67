/*
 * Tests paging, selection and closing of the item selection dialog without running its modal loop:
 * Fill calls OnInitDialog directly and Press hands the dialog a field event as if the field had
 * been clicked. What the user would see is read back from the row fields, whose title is the
 * item's name and whose value marks it as selected. The fixture owns the items and the dialog
 * works on pointers to them. Selections stay inside the dialog until OK writes them to the items,
 * so tests compare both sides.
 */
#include "dialogs/ItemSelectDialog.h"
#include "../common/GuiTestApplication.h"
#include "../common/ReferencePicture.h"

#include "DialogPicture.h"
#include "dialogs/OpenImageLayouts.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/ModalLoop.h"
#include "views/SelectionItemViewContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {


// Starts the GUI application once, before the first test runs, because the dialog in the fixture
// and its painting rely on it.
class ItemSelectDialogEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { ::TheTovrik::testing::StartTestGuiApplication(); }
};

// The initialiser does the work: it registers the environment before the tests start. GoogleTest
// takes ownership, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const itemSelectDialogEnvironment =
    ::testing::AddGlobalTestEnvironment(new ItemSelectDialogEnvironment());

class ItemSelectDialogTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetDesktopRectForTesting(&screen_); }
    void TearDown() override {
        platform::ModalLoop::SetScript(nullptr);
        platform::SetDesktopRectForTesting(nullptr);
    }

    // Items "Screen 01" ... in reverse order, every third one selected; sorted into the dialog.
    void Fill(int count) {
        for (int i = count; i >= 1; --i) {
            char name[32];
            // Two digits make the order by name the order by number, "Screen 09" before "Screen
            // 10"; this holds up to 99 items.
            std::snprintf(name, sizeof name, "Screen %02d", i);
            items_.push_back(std::make_unique<SelectionItem>(name, i % 3 == 0));
        }
        for (auto& item : items_)
            dialog_.AddItem(item.get());
        // The items went in backwards, so the sort has real work to do, and it comes before the
        // dialog is initialised and its rows are read.
        dialog_.SortByName();
        dialog_.OnInitDialog();
    }
    BaseField& Row(int k) { return *dialog_.GetFieldList()->FindField(ItemSelectLayout::kFirstRow + k); }
    void Press(int32_t id) { dialog_.OnFieldEvent(dialog_.GetFieldList()->FindField(id)); }
    // Hidden rows are left out, so the length of the result is the number of rows in use; a
    // selected row gets " *" behind its title.
    std::vector<std::string> Shown() {
        std::vector<std::string> shown;
        for (int k = 0; k < ItemSelectLayout::kRows; ++k)
            if (Row(k).IsVisible())
                shown.push_back(Row(k).GetTitle() + (Row(k).GetIntValue() ? " *" : ""));
        return shown;
    }
    // Undoes the reverse order of Fill: with 11 items, number 3 is at index 11 - 3 = 8. Numbers
    // run from 1 to the count given to Fill.
    const SelectionItem& ItemNamed(int number) { return *items_[items_.size() - static_cast<size_t>(number)]; }

    platform::RECT screen_{0, 0, 1280, 1024};
    std::vector<std::unique_ptr<SelectionItem>> items_;
    // Declared after the items and so destroyed before them, which keeps the dialog's item
    // pointers valid for its whole life.
    ItemSelectDialog dialog_{nullptr};
};

TEST_F(ItemSelectDialogTest, TenItemsFitOnePageWithoutMore) {
    Fill(10);
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown.front(), "Screen 01");
    EXPECT_EQ(shown[2], "Screen 03 *");
    EXPECT_EQ(shown.back(), "Screen 10");
}

TEST_F(ItemSelectDialogTest, ElevenItemsMakeTwoPagesAndMoreGoesRound) {
    Fill(11);
    std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown[8], "Screen 09 *");
    EXPECT_EQ(shown[9], "More... (Page 1 of 2 Shown)");
    // Row 9 is the tenth row. With more than ten items it holds More, leaving nine items to a
    // page, so 11 items need two pages. More keeps that row on the short last page too, where the
    // unused rows between are hidden.
    Press(ItemSelectLayout::kFirstRow + 9);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Screen 10", "Screen 11", "More... (Page 2 of 2 Shown)"}));
    Press(ItemSelectLayout::kFirstRow + 9);
    EXPECT_EQ(dialog_.GetPage(), 0);
    EXPECT_EQ(Shown().front(), "Screen 01");
}

TEST_F(ItemSelectDialogTest, EighteenItemsMakeTwoFullPagesWithoutAnEmptyThird) {
    // The edge case of the page count: 18 items at nine a page are exactly two pages, and More on
    // the second leads back to page 0.
    Fill(18);
    EXPECT_EQ(Shown().back(), "More... (Page 1 of 2 Shown)");
    Press(ItemSelectLayout::kFirstRow + 9);
    std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown.front(), "Screen 10");
    EXPECT_EQ(shown[8], "Screen 18 *");
    EXPECT_EQ(shown.back(), "More... (Page 2 of 2 Shown)");
    Press(ItemSelectLayout::kFirstRow + 9);
    EXPECT_EQ(dialog_.GetPage(), 0);
}

TEST_F(ItemSelectDialogTest, InvertOnTheSecondPageFlipsTheFirstPageToo) {
    Fill(11);
    Press(ItemSelectLayout::kFirstRow + 9);
    Press(ItemSelectLayout::kInvert);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Screen 10 *", "Screen 11 *", "More... (Page 2 of 2 Shown)"}));
    // Entries are counted in sorted order from 0 across pages: entry 0 is Screen 01, which was
    // clear, and entry 2 is Screen 03, which was selected.
    EXPECT_TRUE(dialog_.IsEntrySelected(0));
    EXPECT_FALSE(dialog_.IsEntrySelected(2));
    // The items themselves learn nothing before OK.
    EXPECT_TRUE(ItemNamed(3).selected);
    EXPECT_FALSE(ItemNamed(1).selected);
    Press(ItemSelectLayout::kOk);
    EXPECT_EQ(dialog_.GetResult(), 1);
    EXPECT_EQ(dialog_.GetMode(), ItemSelectDialog::kDefaultMode);
    EXPECT_FALSE(ItemNamed(3).selected);
    EXPECT_TRUE(ItemNamed(1).selected);
}

TEST_F(ItemSelectDialogTest, CancelAfterTogglingLeavesTheItems) {
    Fill(4);
    Press(ItemSelectLayout::kFirstRow);
    Press(ItemSelectLayout::kSelectAll);
    // Select All has just marked all four, so this press clears entry 2. Cancel then has to leave
    // number 3 as the one selected item, as Fill made it.
    Press(ItemSelectLayout::kFirstRow + 2);
    EXPECT_TRUE(dialog_.IsEntrySelected(0));
    EXPECT_FALSE(dialog_.IsEntrySelected(2));
    Press(ItemSelectLayout::kCancel);
    EXPECT_EQ(dialog_.GetResult(), 2);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(ItemNamed(i).selected, i == 3) << i;
}

TEST_F(ItemSelectDialogTest, OkWithoutSelectionIsRefusedUnlessNotRequired) {
    // With two items none is selected, since Fill marks multiples of three.
    Fill(2);
    int boxes = 0;
    // The script runs for a modal window, so the count tells how often the dialog put up its
    // refusal; the second OK must not add to it.
    platform::ModalLoop::SetScript([&](platform::Window&) { ++boxes; });
    Press(ItemSelectLayout::kOk);
    EXPECT_EQ(boxes, 1);
    EXPECT_FALSE(dialog_.IsEnded());
    // The mode is taken from this field when OK is accepted, so GetMode gives 12 afterwards.
    dialog_.GetFieldList()->FindField(ItemSelectLayout::kMode)->SetIntValue(12);
    dialog_.SetRequireSelection(false);
    Press(ItemSelectLayout::kOk);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(dialog_.GetResult(), 1);
    EXPECT_EQ(dialog_.GetMode(), 12);
}

TEST_F(ItemSelectDialogTest, PictureOfTheFirstPage) {
    Fill(11);
    auto picture = testing::PaintedDialog(dialog_, 314, 486);
    EXPECT_TRUE(testing::MatchesReferencePicture(*picture, "gui/item-select-dialog.png"));
}

} // namespace
} // namespace TheTovrik
