/*
 * Tests the combo by itself, then with a keyboard opened on its text line. Typed text stays
 * provisional until Enter, which picks the item of that short name or, failing that, keeps the
 * text as free text if the pattern allows it. The keyboard tests run three levels deep: the
 * keyboard sits on the combo's text field, and the combo sits on the screen's field, so a
 * confirmed text passes down through both.
 */
#include "controls/ComboWidget.h"
#include "controls/KeyBoardWidget.h"
#include "fields/ComboField.h"
#include "EditorTestSupport.h"
#include "fields/ListField.h"

#include <gtest/gtest.h>

#include <string>

namespace TheTovrik {
namespace {

using testing::EditorScreen;

// The combo opens over a string field that takes its text back.
class ComboWidgetTest : public ::testing::Test {
protected:
    // Setup gives the new combo its items, selected value, starting text and pattern; the combo is
    // not filled from the host field here.
    ComboWidget* Open(const char* list, int32_t selected, const char* text, const char* pattern) {
        auto* combo = new ComboWidget(screen_.field);
        combo->Setup(list, selected, text, pattern);
        return combo;
    }
    bool IsOpen() { return screen_.List().GetActiveWidget() != nullptr; }

    EditorScreen screen_{FT_STRING, false};
};

TEST(ComboPatternTest, TheWholeTextMustMatch) {
    EXPECT_TRUE(ComboWidget::MatchesPattern("C12", "[A-Z][0-9]*"));
    EXPECT_FALSE(ComboWidget::MatchesPattern("C-1", "[A-Z][0-9]*"));
    // The C alone would fit, but the leading 1 is outside the match, so a partial match is not
    // enough.
    EXPECT_FALSE(ComboWidget::MatchesPattern("1C", "[A-Z][0-9]*"));
    EXPECT_TRUE(ComboWidget::MatchesPattern("anything", ""));
    // A pattern that cannot be parsed matches nothing, whereas an empty one matches everything.
    EXPECT_FALSE(ComboWidget::MatchesPattern("C", "[A-Z"));
}

TEST_F(ComboWidgetTest, AChoiceTypedByItsShortNameIsSelected) {
    ComboWidget* combo = Open("A~Alpha=5|B~Beta=7", 5, "", "");
    EditorScreen::Type(*combo, "B");
    EXPECT_EQ(combo->GetText(), "B");
    // Typing changes only the text. The selected value stays 5 until Enter turns B into item 7.
    EXPECT_EQ(combo->GetIntValue(), 5);
    EditorScreen::Type(*combo, "\r");
    EXPECT_EQ(combo->GetIntValue(), 7);
    EXPECT_EQ(combo->GetStringValue(), "B");
    testing::PumpMessages();
    EXPECT_FALSE(IsOpen());
}

TEST_F(ComboWidgetTest, AFreeTextMustMatchThePattern) {
    {
        ComboWidget* combo = Open("A~Alpha|B~Beta", 0, "", "[A-Z][0-9]*");
        EditorScreen::Type(*combo, "C-1\r");
        EXPECT_TRUE(IsOpen());
        EditorScreen::Type(*combo, "\b\b12\r");
        EXPECT_EQ(combo->GetIntValue(), ComboWidget::kFreeText);
        EXPECT_EQ(combo->GetStringValue(), "C12");
        testing::PumpMessages();
        EXPECT_FALSE(IsOpen());
    }
    {
        // With no pattern the same kind of text is accepted at once, although C names neither
        // item.
        ComboWidget* combo = Open("A~Alpha|B~Beta", 0, "", "");
        EditorScreen::Type(*combo, "C\r");
        EXPECT_EQ(combo->GetIntValue(), ComboWidget::kFreeText);
        EXPECT_EQ(combo->GetStringValue(), "C");
    }
}

TEST_F(ComboWidgetTest, TypingInsertsAtTheCaret) {
    ComboWidget* combo = Open("A~Alpha|B~Beta", ComboWidget::kFreeText, "AC", "");
    EXPECT_EQ(combo->GetCaret(), 2);
    // The caret starts behind AC at 2 and moves to 1, so B goes between the letters and the caret
    // returns to 2. Delete then removes the C after the caret, not the B before it.
    combo->SendMessage(platform::WM_KEYDOWN, platform::VK_LEFT, 1);
    EditorScreen::Type(*combo, "B");
    EXPECT_EQ(combo->GetText(), "ABC");
    EXPECT_EQ(combo->GetCaret(), 2);
    combo->SendMessage(platform::WM_KEYDOWN, platform::VK_DELETE, 1);
    EXPECT_EQ(combo->GetText(), "AB");
}

// Pressing the text line opens a keyboard on it; its text picks a choice or stands as free text.
class ComboKeyboardTest : public ::testing::Test {
protected:
    ComboKeyboardTest() {
        screen_.field->SetListText("A~Alpha=5|B~Beta=7");
        screen_.field->SetIntValue(5);
        // The mask is set on the screen's field so that a test can see it arrive at the keyboard
        // by way of the combo.
        screen_.field->SetManualSupportMask(6);
    }
    // Gives null both when the text line refuses to open and when the widget it opens is not a
    // keyboard.
    KeyBoardWidget* PressTextLine(ComboWidget& combo) {
        FieldList& list = *combo.GetFieldList();
        if (!list.ActivateField(list.FindField(ComboWidget::kText)))
            return nullptr;
        return dynamic_cast<KeyBoardWidget*>(list.GetActiveWidget());
    }

    testing::FieldScreen<ComboField> screen_;
};

TEST_F(ComboKeyboardTest, AChoiceNamedOnTheKeyboardIsSelected) {
    ComboWidget* combo = screen_.Open<ComboWidget>();
    ASSERT_NE(combo, nullptr);
    KeyBoardWidget* keyboard = PressTextLine(*combo);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetHost(), combo->GetFieldList()->FindField(ComboWidget::kText));
    EXPECT_EQ(keyboard->GetManualSupportMask(), 6);
    EditorScreen::Type(*keyboard, "B\r");
    // The combo is read before the messages run, because afterwards it is no longer the active
    // widget and only the screen's field holds the result.
    EXPECT_EQ(combo->GetIntValue(), 7);
    testing::PumpMessages();
    EXPECT_EQ(screen_.List().GetActiveWidget(), nullptr);
    EXPECT_EQ(screen_.field->GetIntValue(), 7);
    EXPECT_EQ(screen_.field->GetText(), "B");
}

TEST_F(ComboKeyboardTest, AnyOtherTextStandsAsTheFreeText) {
    screen_.field->SetFilterString("[A-Z][0-9]*");
    ComboWidget* combo = screen_.Open<ComboWidget>();
    ASSERT_NE(combo, nullptr);
    KeyBoardWidget* keyboard = PressTextLine(*combo);
    ASSERT_NE(keyboard, nullptr);
    // Zed does not fit the filter, which would keep the combo open if it were typed there. Text
    // confirmed on the keyboard is taken as it stands.
    EditorScreen::Type(*keyboard, "Zed\r");
    EXPECT_EQ(combo->GetIntValue(), ComboWidget::kFreeText);
    EXPECT_EQ(combo->GetText(), "Zed");
    testing::PumpMessages();
    EXPECT_EQ(screen_.List().GetActiveWidget(), nullptr);
    EXPECT_EQ(screen_.field->GetIntValue(), ComboField::kNoItem);
    EXPECT_STREQ(screen_.field->GetStringValue(), "Zed");
}

TEST_F(ComboKeyboardTest, AKeyboardCancelledLeavesTheComboOpen) {
    ComboWidget* combo = screen_.Open<ComboWidget>();
    ASSERT_NE(combo, nullptr);
    KeyBoardWidget* keyboard = PressTextLine(*combo);
    ASSERT_NE(keyboard, nullptr);
    // The keyboard takes the focus as it shows, before the user cancels it.
    testing::PumpMessages();
    keyboard->Close(2);
    testing::PumpMessages();
    // The cancel ends only the inner level: the combo stays active on the screen with its value 5,
    // and its own list has no active widget.
    EXPECT_EQ(screen_.List().GetActiveWidget(), combo);
    EXPECT_EQ(combo->GetFieldList()->GetActiveWidget(), nullptr);
    EXPECT_EQ(combo->GetIntValue(), 5);
}

} // namespace
} // namespace TheTovrik
