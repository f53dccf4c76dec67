/*
 * Drives the basis editor over a hosted field and checks how its quick-choice buttons, day-count
 * list and frequency list build a single number. The tests put a starting basis in the host field,
 * open the editor, act on the editor's own field list, and read the result from the editor or,
 * once pending messages have run, from the host field. A basis is the frequency times 100 with the
 * day count added, so 12301 is frequency 123 with day count 1.
 */
#include "controls/BasisWidget.h"
#include "EditorTestSupport.h"
#include "fields/BasisField.h"
#include "fields/ButtonField.h"
#include "fields/FieldList.h"
#include "platform/gui/Desktop.h"

#include <gtest/gtest.h>

#include <memory>

namespace TheTovrik {
namespace {

class BasisWidgetTest : public ::testing::Test {
protected:
    BasisWidget* Open(int32_t basis) {
        screen_.field->SetIntValue(basis);
        field_ = screen_.field;
        return screen_.Open<BasisWidget>();
    }
    static ButtonField* Button(BasisWidget& editor, int id) {
        // The cast gives null for an id that is absent or is not a button, so callers pass only
        // the ids of choice buttons.
        return dynamic_cast<ButtonField*>(editor.GetFieldList()->FindField(id));
    }

    testing::FieldScreen<BasisField> screen_;
    BasisField* field_ = nullptr;
};

TEST_F(BasisWidgetTest, AQuickChoiceClosesWithItsBasis) {
    BasisWidget* editor = Open(12300);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(Button(*editor, 10)->IsSelected()); // AM
    EXPECT_FALSE(Button(*editor, 16)->IsSelected());
    FieldList& list = *editor->GetFieldList();
    ASSERT_TRUE(list.ActivateField(list.FindField(16))); // SB
    // The chosen basis is read from the host field only after the queued messages have run; by
    // then the editor is no longer the active widget.
    testing::PumpMessages();
    EXPECT_EQ(field_->GetIntValue(), 6305);
    EXPECT_EQ(screen_.List().GetActiveWidget(), nullptr);
}

TEST_F(BasisWidgetTest, TheChoiceButtonsShowTheirPlaces) {
    BasisWidget* editor = Open(305);
    ASSERT_NE(editor, nullptr);
    const std::pair<int, int32_t> values[] = {{10, 12300}, {11, 12301}, {16, 6305}, {19, 1300},
                                              {20, 3301},  {24, 3305},  {26, 305},  {29, 308}};
    for (const auto& [id, value] : values) {
        // A button's basis is not its own value: it is looked up in the button's string mapping
        // under the button's format. Button 26, for instance, maps to 305, frequency 3 with day
        // count 5.
        ButtonField* button = Button(*editor, id);
        EXPECT_EQ(button->GetStringMapping()->GetValue(button->GetFormat()), value) << id;
    }
    EXPECT_TRUE(Button(*editor, 26)->IsSelected());
}

TEST_F(BasisWidgetTest, TheDayCountAndFrequencyChangeTheBasisAndKeepTheEditorOpen) {
    BasisWidget* editor = Open(12300);
    ASSERT_NE(editor, nullptr);
    FieldList& list = *editor->GetFieldList();
    list.FindField(BasisWidget::kDayCount)->SetIntValue(1);
    editor->HandleField(BasisWidget::kDayCount);
    EXPECT_EQ(editor->GetIntValue(), 12301);
    EXPECT_TRUE(Button(*editor, 11)->IsSelected());
    list.FindField(BasisWidget::kFrequency)->SetIntValue(-63);
    editor->HandleField(BasisWidget::kFrequency);
    // The sign covers the whole number: frequency -63 with day count 1 gives -(6300 + 1) = -6301,
    // not -6299.
    EXPECT_EQ(editor->GetIntValue(), -6301);
    editor->SetIntValue(12345); // no day count 45: refused
    EXPECT_EQ(editor->GetIntValue(), -6301);
    EXPECT_EQ(screen_.List().GetActiveWidget(), editor);
    editor->HandleField(BasisWidget::kOk);
    testing::PumpMessages();
    EXPECT_EQ(field_->GetIntValue(), -6301);
}

// A window manager adds minimise and maximise boxes to a window that does not say it has none;
// they left the narrow day-count list's caption a few letters wide.
TEST_F(BasisWidgetTest, TheEditorAndItsDayCountListHaveDialogFrames) {
    BasisWidget* editor = Open(12300);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->HasDialogFrame());
    FieldList& list = *editor->GetFieldList();
    ASSERT_TRUE(list.ActivateField(list.FindField(BasisWidget::kDayCount)));
    platform::Window* dayCounts = list.GetActiveWidget();
    ASSERT_NE(dayCounts, nullptr);
    EXPECT_EQ(dayCounts->GetWindowText(), "Day Count Widget");
    EXPECT_TRUE(dayCounts->HasDialogFrame());
    dayCounts->SendMessage(platform::WM_CLOSE);
    testing::PumpMessages();
}

} // namespace
} // namespace TheTovrik
