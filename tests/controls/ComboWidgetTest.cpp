#include "controls/ComboWidget.h"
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
    EXPECT_FALSE(ComboWidget::MatchesPattern("1C", "[A-Z][0-9]*"));
    EXPECT_TRUE(ComboWidget::MatchesPattern("anything", ""));
    EXPECT_FALSE(ComboWidget::MatchesPattern("C", "[A-Z"));
}

TEST_F(ComboWidgetTest, AChoiceTypedByItsShortNameIsSelected) {
    ComboWidget* combo = Open("A~Alpha=5|B~Beta=7", 5, "", "");
    EditorScreen::Type(*combo, "B");
    EXPECT_EQ(combo->GetText(), "B");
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
        ComboWidget* combo = Open("A~Alpha|B~Beta", 0, "", "");
        EditorScreen::Type(*combo, "C\r");
        EXPECT_EQ(combo->GetIntValue(), ComboWidget::kFreeText);
        EXPECT_EQ(combo->GetStringValue(), "C");
    }
}

TEST_F(ComboWidgetTest, TypingInsertsAtTheCaret) {
    ComboWidget* combo = Open("A~Alpha|B~Beta", ComboWidget::kFreeText, "AC", "");
    EXPECT_EQ(combo->GetCaret(), 2);
    combo->SendMessage(platform::WM_KEYDOWN, platform::VK_LEFT, 1);
    EditorScreen::Type(*combo, "B");
    EXPECT_EQ(combo->GetText(), "ABC");
    EXPECT_EQ(combo->GetCaret(), 2);
    combo->SendMessage(platform::WM_KEYDOWN, platform::VK_DELETE, 1);
    EXPECT_EQ(combo->GetText(), "AB");
}

} // namespace
} // namespace TheTovrik
