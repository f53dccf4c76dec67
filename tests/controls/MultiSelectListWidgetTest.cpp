/*
 * Checks the list editor for several choices, whose field holds a bit mask: an item is on when its
 * bits are set. Clicks go to the toggles, the editor rebuilds its mask after each of them, and the
 * field takes the mask only on OK. An item with the value -1 is no choice of its own but shows
 * whether all others are on.
 */
#include "controls/MultiSelectListWidget.h"
#include "EditorTestSupport.h"
#include "fields/ListField.h"

#include <gtest/gtest.h>

#include <vector>

namespace TheTovrik {
namespace {

class MultiSelectListWidgetTest : public ::testing::Test {
protected:
    // Sets the field up completely before opening it, as the format must already ask for several
    // choices when the click picks the editor.
    MultiSelectListWidget* Open(const char* items, int32_t mask, bool blankable = false) {
        screen_.field->SetFormat(ListField::kMultiSelectFormat);
        screen_.field->SetBlankable(blankable);
        screen_.field->SetListText(items);
        screen_.field->SetIntValue(mask);
        return screen_.Open<MultiSelectListWidget>();
    }
    // Gives the rows that are on, counted from 0, not their field ids.
    static std::vector<int> On(MultiSelectListWidget& editor, int count) {
        std::vector<int> on;
        for (int row = 0; row < count; ++row)
            if (editor.GetFieldList()->FindField(MultiSelectListWidget::kFirstItem + row)->GetIntValue() == 1)
                on.push_back(row);
        return on;
    }
    // A click on an item's toggle: the toggle flips, then the editor hears of it.
    static void Click(MultiSelectListWidget& editor, int row) {
        FieldList& list = *editor.GetFieldList();
        ASSERT_TRUE(list.ActivateField(list.FindField(MultiSelectListWidget::kFirstItem + row)));
    }

    testing::FieldScreen<ListField> screen_;
};

TEST_F(MultiSelectListWidgetTest, TheMaskSetsTheButtons) {
    MultiSelectListWidget* editor = Open("A=2|B=4|C=8", 6);
    ASSERT_NE(editor, nullptr);
    // 6 is 2 + 4, so A and B are on. Adding C gives 14, and taking A away leaves 12.
    EXPECT_EQ(On(*editor, 3), (std::vector<int>{0, 1}));
    Click(*editor, 2);
    EXPECT_EQ(editor->GetIntValue(), 14);
    Click(*editor, 0);
    EXPECT_EQ(editor->GetIntValue(), 12);
    editor->OnFieldEvent(editor->GetFieldList()->FindField(MultiSelectListWidget::kOk));
    testing::PumpMessages();
    EXPECT_EQ(screen_.field->GetIntValue(), 12);
}

TEST_F(MultiSelectListWidgetTest, TheAllItemFollowsTheOthers) {
    MultiSelectListWidget* editor = Open("All=-1|A=2|B=4", 0, true);
    ASSERT_NE(editor, nullptr);
    Click(*editor, 1);
    EXPECT_EQ(editor->GetIntValue(), 2);
    EXPECT_EQ(On(*editor, 3), (std::vector<int>{1}));
    Click(*editor, 2);
    // With A and B both on, the "all" row switches on by itself and the mask reads 7, not 6.
    // Taking A away switches it off again and leaves B's 4.
    EXPECT_EQ(editor->GetIntValue(), 7);
    EXPECT_EQ(On(*editor, 3), (std::vector<int>{0, 1, 2}));
    Click(*editor, 1);
    EXPECT_EQ(editor->GetIntValue(), 4);
    EXPECT_EQ(On(*editor, 3), (std::vector<int>{2}));
    editor->OnFieldEvent(editor->GetFieldList()->FindField(MultiSelectListWidget::kClear));
    EXPECT_EQ(editor->GetIntValue(), 0);
    // The mask is 0 as it was on opening, so it is the state that tells a cleared value from one
    // with nothing chosen.
    EXPECT_EQ(editor->GetState(), BaseField::kStateBlank);
    EXPECT_TRUE(On(*editor, 3).empty());
    // The rows below the first are indented under the "all" row.
    const int allLeft = editor->GetFieldList()->FindField(10)->GetRect().left;
    EXPECT_EQ(editor->GetFieldList()->FindField(11)->GetRect().left, allLeft + 6);
}

} // namespace
} // namespace TheTovrik
