/*
 * Follows a combo field from opening its combo to taking back either a list item or free text. An
 * item leaves its number in the field, while free text leaves kNoItem and the text itself. Results
 * are read from the field after pending messages have run.
 */
#include "EditorTestSupport.h"
#include "controls/ComboWidget.h"
#include "fields/ComboField.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using Screen = testing::FieldScreen<ComboField>;

TEST(ComboFieldTest, AClickOpensTheComboWhoseTypedTextMustMatchTheFilter) {
    Screen screen;
    screen.field->SetListText("A~Alpha=5|B~Beta=7");
    screen.field->SetIntValue(5);
    screen.field->SetFilterString("[A-Z][0-9]*");
    // The setup calls may have marked the field as changed, so the marks are cleared to let the
    // last check see only the user's edit.
    screen.field->GetChangeFlags().Clear();
    ComboWidget* combo = screen.Open<ComboWidget>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetIntValue(), 5);

    Screen::Type(*combo, "C-1\r");
    EXPECT_NE(screen.List().GetActiveWidget(), nullptr) << "a text off the pattern keeps the combo open";
    EXPECT_EQ(screen.field->GetIntValue(), 5);

    // The refused text is still in the combo: two backspaces cut C-1 to C, and 12 makes it C12.
    Screen::Type(*combo, "\b\b12\r");
    testing::PumpMessages();
    EXPECT_EQ(screen.List().GetActiveWidget(), nullptr);
    EXPECT_EQ(screen.field->GetIntValue(), ComboField::kNoItem);
    EXPECT_STREQ(screen.field->GetStringValue(), "C12");
    EXPECT_EQ(screen.field->GetText(), "C12");
    EXPECT_TRUE(screen.field->GetChangeFlags().Test(FieldFlags::F_VALUE));
}

TEST(ComboFieldTest, AChosenItemReplacesTheFreeText) {
    Screen screen;
    screen.field->SetListText("A~Alpha=5|B~Beta=7");
    screen.field->SetStringValue("Own");
    ComboWidget* combo = screen.Open<ComboWidget>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetText(), "Own");
    // The control character comes first so that B does not land behind the old text. The literal
    // is split because B is a hex digit and would otherwise be read as part of the escape.
    Screen::Type(*combo, "\x0c" "B\r");
    testing::PumpMessages();
    EXPECT_EQ(screen.field->GetIntValue(), 7);
    EXPECT_EQ(screen.field->GetText(), "B");
    EXPECT_EQ(screen.field->GetFreeText(), "Own");
}

TEST(ComboFieldTest, WithoutAListTheComboTakesOnlyAFreeText) {
    Screen screen;
    ComboWidget* combo = screen.Open<ComboWidget>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetIntValue(), ComboWidget::kFreeText);
    Screen::Type(*combo, "Spot\r");
    testing::PumpMessages();
    EXPECT_EQ(screen.field->GetIntValue(), ComboField::kNoItem);
    EXPECT_EQ(screen.field->GetText(), "Spot");
}

} // namespace
} // namespace TheTovrik
