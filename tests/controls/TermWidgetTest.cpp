/*
 * Tests an editor for terms packed into one integer, the count times ten plus a unit digit, so 243
 * is 24 of unit 3. The fixture stores a term in a field, opens the editor on it, presses buttons
 * by id through HandleField and reads the term shown from the editor's own field list. The bound
 * field is checked after OK, or after Return in the key pad, and only once pending messages have
 * run.
 */
#include "controls/TermWidget.h"
#include "EditorTestSupport.h"
#include "controls/KeyPadWidget.h"
#include "fields/ButtonField.h"
#include "fields/TermField.h"
#include "fields/TermValue.h"
#include "lists/StringMapping.h"

#include <gtest/gtest.h>

#include <string>

namespace TheTovrik {
namespace {

struct ConversionCase {
    int count, unit, target, result;
};

// Years are cut, not rounded: 100 weeks are 700 days, about 1.9 years, yet the result is 1. Target
// 6 keeps the months left over after full years, so 13 months give 1 and 2 years give 0.
TEST(TermConversionTest, TermsConvertBetweenUnits) {
    const ConversionCase cases[] = {
        {10, 0, 2, 1},   {10, 0, 3, 0},   {2, 3, 0, 61},  {2, 2, 3, 0},   {9, 2, 3, 2},   {1, 4, 0, 365}, {3, 4, 2, 156},
        {2, 4, 3, 24},   {700, 1, 4, 1},  {13, 3, 6, 1},  {2, 4, 6, 0},   {100, 2, 4, 1}, {5, 5, 2, 22},
        {45, 0, 1, 45},  {3, 6, 0, 0},    {25, 3, 4, 2},  {61, 0, 6, 2},
    };
    for (const ConversionCase& c : cases)
        EXPECT_EQ(TermWidget::Convert(c.count, c.unit, c.target), c.result)
            << c.count << " of unit " << c.unit << " to " << c.target;
}

class TermWidgetTest : public ::testing::Test {
protected:
    // The term goes into the field before the editor opens, because the editor starts from the
    // field's value. The result can be null, so each test asserts it before use.
    TermWidget* Open(int32_t term) {
        screen_.field->SetIntValue(term);
        return screen_.Open<TermWidget>();
    }
    static ButtonField* Button(TermWidget& editor, int id) {
        return dynamic_cast<ButtonField*>(editor.GetFieldList()->FindField(id));
    }
    static std::string Shown(TermWidget& editor, int id) {
        ButtonField* button = Button(editor, id);
        const std::string* text = button->GetStringMapping()->GetShortName(button->GetFormat());
        return text ? *text : std::string();
    }
    static int32_t ShownTerm(TermWidget& editor) {
        return editor.GetFieldList()->FindField(TermWidget::kValue)->GetIntValue();
    }
    // The ids of the selected count buttons.
    static std::vector<int> SelectedCounts(TermWidget& editor) {
        std::vector<int> ids;
        // The range has ids with no button behind them; Button gives null for those and they are
        // skipped. A hidden button does not count even if it is selected.
        for (int id = TermWidget::kFirstCount; id <= TermWidget::kLastMonth; ++id)
            if (ButtonField* button = Button(editor, id); button && button->IsVisible() && button->IsSelected())
                ids.push_back(id);
        return ids;
    }

    testing::FieldScreen<TermField> screen_;
};

TEST_F(TermWidgetTest, MonthsAndYearsShowInYearsAndMonths) {
    TermWidget* editor = Open(243);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetMode(), TermWidget::kYearsAndMonths);
    EXPECT_EQ(Shown(*editor, 12), "2 Year");
    // 24 months split into 2 years and 0 months, which are the buttons 10 + 2 and 80 + 0.
    EXPECT_EQ(SelectedCounts(*editor), (std::vector<int>{12, 80}));
    EXPECT_TRUE(Button(*editor, TermWidget::kFirstMode)->IsSelected());
    editor->HandleField(TermWidget::kOk);
    testing::PumpMessages();
    EXPECT_EQ(screen_.field->GetIntValue(), 243);
}

TEST_F(TermWidgetTest, YearsComeBackAsMonths) {
    TermWidget* editor = Open(24);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(SelectedCounts(*editor), (std::vector<int>{12, 80}));
    // 2 years, packed as 24, are held as 24 months, so OK writes 243 although the user changed
    // nothing.
    EXPECT_EQ(ShownTerm(*editor), 243);
    editor->HandleField(TermWidget::kOk);
    testing::PumpMessages();
    EXPECT_EQ(screen_.field->GetIntValue(), 243);
}

TEST_F(TermWidgetTest, UnitButtonsConvertTheTerm) {
    TermWidget* editor = Open(100); // 10 days
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetMode(), TermWidget::kDays);
    editor->HandleField(TermWidget::kFirstMode + TermWidget::kWeeks);
    EXPECT_EQ(ShownTerm(*editor), 12);
    editor->HandleField(TermWidget::kFirstMode + TermWidget::kMonthsOnly);
    EXPECT_EQ(ShownTerm(*editor), 5);
    // Switching units changes only the shown term, here from 10 days to 1 week and then to 0 of
    // unit 5; the editor's own value stays at 100.
    EXPECT_EQ(editor->GetIntValue(), 100);
}

TEST_F(TermWidgetTest, DayButtonsAndSteps) {
    TermWidget* editor = Open(900);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Shown(*editor, 43), "90 Day");
    EXPECT_EQ(SelectedCounts(*editor), std::vector<int>{43});
    EXPECT_FALSE(Button(*editor, 40)->IsVisible());
    EXPECT_TRUE(Button(*editor, 52)->IsVisible());
    editor->SetIntValue(450);
    EXPECT_TRUE(SelectedCounts(*editor).empty());
    editor->SetIntValue(0);
    editor->HandleField(TermWidget::kDown);
    EXPECT_EQ(ShownTerm(*editor), 0);
    // Up adds one day, from 29 to 30, which is 10 in the packed value. 30 days have a button, so
    // it becomes selected.
    editor->SetIntValue(290);
    editor->HandleField(TermWidget::kUp);
    EXPECT_EQ(ShownTerm(*editor), 300);
    EXPECT_EQ(SelectedCounts(*editor), std::vector<int>{41});
    editor->HandleField(41 + 5); // 180 days
    EXPECT_EQ(ShownTerm(*editor), 1800);
}

TEST_F(TermWidgetTest, ChoosingYearsAndMonths) {
    TermWidget* editor = Open(-23);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Button(*editor, TermWidget::kNegative)->GetIntValue(), 1);
    editor->HandleField(TermWidget::kNegative);
    EXPECT_EQ(ShownTerm(*editor), 23);
    // "Negative" was the first choice, so the months stay.
    editor->HandleField(13); // 3 years
    // 3 years and the 2 months kept from before make 3 * 12 + 2 = 38 months, packed as 383.
    EXPECT_EQ(ShownTerm(*editor), 383);
    EXPECT_EQ(SelectedCounts(*editor), (std::vector<int>{13, 82}));
    editor->HandleField(TermWidget::kFirstMonth + 4);
    EXPECT_EQ(ShownTerm(*editor), 403);
}

TEST_F(TermWidgetTest, TheKeyPadCountIsTakenForEveryUnit) {
    TermWidget* editor = Open(70); // 7 days
    ASSERT_NE(editor, nullptr);
    FieldList& list = *editor->GetFieldList();
    ASSERT_TRUE(list.ActivateField(list.FindField(TermWidget::kKeyPad)));
    auto* pad = dynamic_cast<KeyPadWidget*>(list.GetActiveWidget());
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->GetText(), "7");
    // The typed digits replace the 7 and the unit stays days, so the field gets 45 * 10 + 0.
    // Return closes the pad and the editor together.
    testing::EditorScreen::Type(*pad, "45\r");
    testing::PumpMessages();
    EXPECT_EQ(screen_.field->GetIntValue(), 450);
    EXPECT_EQ(screen_.List().GetActiveWidget(), nullptr);
}

} // namespace
} // namespace TheTovrik
