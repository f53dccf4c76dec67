/*
 * Drives the date editor by passing button ids to HandleField and checks the date, the grid and
 * the field behind it. Open builds a new screen with one field, gives it a value and opens the
 * editor on it; Shown, Visible and Button then read the editor's own fields. KQDate counts months
 * from 0, so KQDate(2018, 11, 15) is 15 December. Column 0 of the grid is Sunday, and a day lies
 * at item = weekday of the 1st + day - 1, in row item / 7 and column item % 7.
 */
#include "controls/DateWidget.h"
#include "EditorTestSupport.h"
#include "controls/ListWidget.h"
#include "fields/ButtonField.h"
#include "fields/CurrencyField.h"
#include "lists/StringMapping.h"
#include "platform/gui/ScriptedInput.h"
#include "util/HolidayCalendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using testing::EditorScreen;

constexpr int32_t kUsdEu = 21;
constexpr int32_t kLondon = 11;

class DateWidgetTest : public ::testing::Test {
protected:
    // Replaces the screen of an earlier call, so an editor pointer is meant for use only until the
    // next Open. Any type other than FT_DATE gets the date as a double.
    DateWidget* Open(const KQDate& date, int32_t type = FT_DATE) {
        screen_ = std::make_unique<EditorScreen>(type, false);
        if (type == FT_DATE)
            screen_->field->SetDateValue(date);
        else
            screen_->field->SetDoubleValue(date.AsDouble());
        screen_->field->SetFormat(type == FT_DATE ? 0 : 2232);
        return screen_->Open<DateWidget>();
    }
    // Gives null when the id is unknown or belongs to a field that is no button.
    static ButtonField* Button(DateWidget& editor, int id) {
        return dynamic_cast<ButtonField*>(editor.GetFieldList()->FindField(id));
    }
    // Finds the text a button shows by looking up its current format in its string mapping; a
    // format without an entry gives an empty string. The id must be that of a button, since the
    // result of Button is used unchecked.
    static std::string Shown(DateWidget& editor, int id) {
        ButtonField* button = Button(editor, id);
        const std::string* text = button->GetStringMapping()->GetShortName(button->GetFormat());
        return text ? *text : std::string();
    }
    static bool Visible(DateWidget& editor, int id) { return editor.GetFieldList()->FindField(id)->IsVisible(); }

    std::unique_ptr<EditorScreen> screen_;
};

TEST_F(DateWidgetTest, AMonthStartingSaturdayUsesSixRows) {
    // 1 December 2018 is a Saturday, weekday 6. The 31st is therefore item 6 + 30 = 36, which is
    // row 5, column 1, and the grid needs its sixth row.
    DateWidget* editor = Open(KQDate(2018, 11, 15));
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(Visible(*editor, DateWidget::CellId(0, 5)));
    EXPECT_TRUE(Visible(*editor, DateWidget::CellId(0, 6)));
    EXPECT_EQ(Shown(*editor, DateWidget::CellId(0, 6)), "1");
    EXPECT_EQ(Shown(*editor, DateWidget::CellId(5, 1)), "31");
    EXPECT_TRUE(Visible(*editor, DateWidget::CellId(5, 1)));
    EXPECT_FALSE(Visible(*editor, DateWidget::CellId(5, 2)));
    // A cell outside the month still has a text, so visibility and text are checked apart.
    EXPECT_EQ(Shown(*editor, DateWidget::CellId(5, 2)), "x");
    EXPECT_TRUE(Button(*editor, DateWidget::CellId(2, 6))->IsSelected()); // the 15th

    // February 2015 starts on a Sunday and fills exactly four rows.
    editor->HandleField(DateWidget::kFirstMonth + 1);
    editor->HandleField(DateWidget::kTenYearsBack);
    editor->HandleField(DateWidget::kFirstYear + 5); // the year list now starts at 2008
    EXPECT_EQ(editor->GetDateValue(), KQDate(2013, 1, 15));
    editor->HandleField(DateWidget::kYearOn);
    editor->HandleField(DateWidget::kYearOn);
    EXPECT_EQ(editor->GetDateValue(), KQDate(2015, 1, 15));
    EXPECT_EQ(Shown(*editor, DateWidget::CellId(0, 0)), "1");
    EXPECT_TRUE(Visible(*editor, DateWidget::CellId(3, 6)));
    // 28 days from column 0 fill items 0 to 27, so the last two rows must be hidden in every
    // column.
    for (int c = 0; c < DateWidget::kColumns; ++c) {
        EXPECT_FALSE(Visible(*editor, DateWidget::CellId(4, c)));
        EXPECT_FALSE(Visible(*editor, DateWidget::CellId(5, c)));
    }
}

// One press of a button: the date the editor opens with, the id passed to HandleField and the date
// expected after it.
struct Step {
    const char* name;
    KQDate from;
    int id;
    KQDate to;
};

TEST_F(DateWidgetTest, StepsMoveTheShownDate) {
    // The year controls treat 29 February differently. A step of one year clamps it to 28 February
    // 2017, but the year button for 2016 + 3 = 2019 moves on to 1 March. Month steps and month
    // buttons clamp to the last day of the month. Ten-year steps stop at the limits 1901 and 2999,
    // so 1905 goes back only four years. In the last row, cell (1, 0) is item 7, which is day 7 -
    // 6 + 1 = 2.
    const Step steps[] = {
        {"month back in January", KQDate(2018, 0, 31), DateWidget::kMonthBack, KQDate(2017, 11, 31)},
        {"month on clamps the day", KQDate(2018, 0, 31), DateWidget::kMonthOn, KQDate(2018, 1, 28)},
        {"year on keeps 28 Feb", KQDate(2016, 1, 29), DateWidget::kYearOn, KQDate(2017, 1, 28)},
        {"year button on 29 Feb", KQDate(2016, 1, 29), DateWidget::kFirstYear + 3, KQDate(2019, 2, 1)},
        {"ten back stops at 1901", KQDate(1905, 4, 3), DateWidget::kTenYearsBack, KQDate(1901, 4, 3)},
        {"ten on stops at 2999", KQDate(2995, 4, 3), DateWidget::kTenYearsOn, KQDate(2999, 4, 3)},
        {"one back refused at 1901", KQDate(1901, 4, 3), DateWidget::kYearBack, KQDate(1901, 4, 3)},
        {"one on refused at 2999", KQDate(2999, 4, 3), DateWidget::kYearOn, KQDate(2999, 4, 3)},
        {"month button clamps", KQDate(2018, 2, 31), DateWidget::kFirstMonth + 3, KQDate(2018, 3, 30)},
        {"day cell", KQDate(2018, 11, 15), DateWidget::CellId(1, 0), KQDate(2018, 11, 2)},
    };
    for (const Step& step : steps) {
        DateWidget* editor = Open(step.from);
        ASSERT_NE(editor, nullptr) << step.name;
        // HandleField returns true even for a step refused at a limit: the id was handled though
        // the date did not move.
        EXPECT_TRUE(editor->HandleField(step.id)) << step.name;
        EXPECT_EQ(editor->GetDateValue(), step.to) << step.name;
        EXPECT_EQ(editor->GetShownDate(), step.to) << step.name;
    }
}

TEST_F(DateWidgetTest, TheYearButtonsNearTheTopEndAt2999) {
    DateWidget* editor = Open(KQDate(2995, 4, 3));
    ASSERT_NE(editor, nullptr);
    // 2995 + 10 is cut to 2999. The ten year buttons cannot start there, so they start at 2999 - 9
    // = 2990 and the last one is selected.
    editor->HandleField(DateWidget::kTenYearsOn);
    EXPECT_EQ(Shown(*editor, DateWidget::kFirstYear), "2990");
    EXPECT_EQ(Shown(*editor, DateWidget::kFirstYear + 9), "2999");
    EXPECT_TRUE(Button(*editor, DateWidget::kFirstYear + 9)->IsSelected());
    EXPECT_FALSE(Button(*editor, DateWidget::kFirstYear)->IsSelected());
    // The frame of the grid is no button to act on, so its id is reported as not handled.
    EXPECT_FALSE(editor->HandleField(DateWidget::kGridFrame));
}

TEST_F(DateWidgetTest, AHolidayOfTheSecondMarketShowsTheMiddleBar) {
    HolidayCalendar::LoadEmbeddedCalendars();
    // A weekday that is a London holiday but not one of the first market.
    std::vector<KQDate> first;
    std::vector<KQDate> second;
    KQMarket(kUsdEu).GetHolidays(2018, first);
    KQMarket(kLondon).GetHolidays(2018, second);
    KQDate holiday;
    bool found = false;
    for (const KQDate& date : second) {
        // Weekends are left out because a weekend cell has a colour of its own. Dates of the first
        // market are left out because the test expects that market's bar to stay hidden.
        if (std::find(first.begin(), first.end(), date) == first.end() && date.DayOfWeek() != 0 &&
            date.DayOfWeek() != 6) {
            holiday = date;
            found = true;
            break;
        }
    }
    ASSERT_TRUE(found);
    DateWidget* editor = Open(holiday);
    ASSERT_NE(editor, nullptr);
    BaseField* market = editor->GetFieldList()->FindField(DateWidget::kFirstMarket + 1);
    market->SetIntValue(kLondon);
    // The value alone is not enough: the field must also be in the normal state, as a blank market
    // shows no holidays.
    market->SetState(BaseField::kStateNormal);
    // Passes the field's id to the editor, as for a button, before the grid is checked for the new
    // market.
    editor->HandleField(DateWidget::kFirstMarket + 1);

    // For 25 December 2018 this would be 6 + 25 - 1 = 30, which is row 4, column 2, a Tuesday.
    const int item = KQDate(holiday.GetYear(), holiday.GetMonth(), 1).DayOfWeek() + holiday.GetDay() - 1;
    const int cell = DateWidget::CellId(item / 7, item % 7);
    EXPECT_EQ(Button(*editor, cell)->GetTitleBackColor(), DateWidget::kHolidayColor);
    // The bars of a day have the cell's id plus 100, 200 and 300, one for each market field in
    // turn. Only the second may show here.
    EXPECT_FALSE(Visible(*editor, cell + 100));
    EXPECT_TRUE(Visible(*editor, cell + 200));
    EXPECT_FALSE(Visible(*editor, cell + 300));

    // A Saturday of that month that is no holiday: the weekend colour and no bar.
    const int saturday = DateWidget::CellId(item / 7, 6);
    // In the last week of a month the Saturday may already lie outside it; its cell is then hidden
    // and there is nothing to check.
    if (Visible(*editor, saturday)) {
        EXPECT_EQ(Button(*editor, saturday)->GetTitleBackColor(), DateWidget::kWeekendColor);
        EXPECT_FALSE(Visible(*editor, saturday + 100));
        EXPECT_FALSE(Visible(*editor, saturday + 200));
    }

    // A blank market field shows nothing again.
    market->SetState(BaseField::kStateBlank);
    editor->HandleField(DateWidget::kFirstMarket + 1);
    EXPECT_FALSE(Visible(*editor, cell + 200));
    // The day loses the holiday colour together with the bar.
    EXPECT_NE(Button(*editor, cell)->GetTitleBackColor(), DateWidget::kHolidayColor);
}

// The market fields are currency fields: a click opens their own list of markets over the date
// editor, and the market chosen there shows its holidays.
TEST_F(DateWidgetTest, AMarketChosenInTheMarketFieldsOwnEditorShowsItsHolidays) {
    HolidayCalendar::LoadEmbeddedCalendars();
    std::vector<KQDate> holidays;
    KQMarket(kLondon).GetHolidays(2018, holidays);
    ASSERT_FALSE(holidays.empty());
    const KQDate holiday = holidays.front();
    DateWidget* editor = Open(holiday);
    ASSERT_NE(editor, nullptr);
    FieldList& fields = *editor->GetFieldList();
    auto* market = dynamic_cast<CurrencyField*>(fields.FindField(DateWidget::kFirstMarket + 2));
    ASSERT_NE(market, nullptr);
    ASSERT_TRUE(market->GetStringMapping());
    // The item ids of the opened list follow the rows of the mapping, so London's row gives the id
    // of the item to click.
    const int londonRow = market->GetStringMapping()->FindRowByValue(kLondon);
    ASSERT_GE(londonRow, 0);

    ASSERT_TRUE(fields.ActivateField(market));
    // The list of markets is the active widget of the date editor's own field list, one level
    // below the screen, where the date editor itself is the active widget.
    auto* markets = dynamic_cast<ListWidget*>(fields.GetActiveWidget());
    ASSERT_NE(markets, nullptr);
    // The list takes the focus as it shows, before the user chooses.
    testing::PumpMessages();
    BaseField* london = markets->GetFieldList()->FindField(ListWidget::kFirstItem + londonRow);
    ASSERT_NE(london, nullptr);
    ASSERT_TRUE(markets->GetFieldList()->ActivateField(london));
    // The choice is carried out through posted messages, so they are delivered before the market
    // field is read.
    testing::PumpMessages();

    EXPECT_EQ(market->GetIntValue(), kLondon);
    EXPECT_EQ(market->GetState(), BaseField::kStateNormal);
    // Closing the inner list must leave the date editor open on the screen.
    EXPECT_EQ(screen_->List().GetActiveWidget(), editor);
    const int item = KQDate(holiday.GetYear(), holiday.GetMonth(), 1).DayOfWeek() + holiday.GetDay() - 1;
    // The third market field owns the bar at the cell's id plus 300.
    EXPECT_TRUE(Visible(*editor, DateWidget::CellId(item / 7, item % 7) + 300));
}

TEST_F(DateWidgetTest, OkGivesTheFieldTheChosenDay) {
    {
        DateWidget* editor = Open(KQDate(2018, 11, 15));
        ASSERT_NE(editor, nullptr);
        // With the 1st in column 6, cell (4, 0) is item 28, and 28 - 6 + 1 = 23.
        editor->HandleField(DateWidget::CellId(4, 0)); // the 23rd
        editor->HandleField(DateWidget::kOk);
        // The field is read only after the posted messages have been delivered.
        testing::PumpMessages();
        EXPECT_EQ(screen_->field->GetDateValue(), KQDate(2018, 11, 23));
    }
    {
        DateWidget* editor = Open(KQDate(2018, 11, 15), FT_DOUBLE);
        ASSERT_NE(editor, nullptr);
        editor->HandleField(DateWidget::kMonthOn);
        // A step over the end of the year: one month after 15 December 2018 is 15 January 2019. As
        // a double that is 43480, since 1 January 2019 is day 43466.
        EXPECT_EQ(editor->GetDoubleValue(), KQDate(2019, 0, 15).AsDouble());
        editor->HandleField(DateWidget::kOk);
        testing::PumpMessages();
        EXPECT_EQ(screen_->field->GetDoubleValue(), 43480.0); // days since 30 Dec 1899
    }
}

TEST_F(DateWidgetTest, ClearOnABlankableFieldBlanksAndKeepsTheShownMonth) {
    // Open does not make the field blankable, so the screen is built here and the property is set
    // before the editor opens.
    screen_ = std::make_unique<EditorScreen>(FT_DATE, false);
    screen_->field->SetDateValue(KQDate(2018, 5, 10));
    screen_->field->SetBlankable(true);
    auto* editor = screen_->Open<DateWidget>();
    ASSERT_NE(editor, nullptr);
    editor->HandleField(DateWidget::kClear);
    EXPECT_EQ(editor->GetState(), BaseField::kStateBlank);
    // Blanking changes the state only. The editor keeps 10 June 2018 as the shown date, and the
    // next month step starts from it, giving 10 July and a normal state again.
    EXPECT_EQ(editor->GetShownDate(), KQDate(2018, 5, 10));
    EXPECT_FALSE(Button(*editor, DateWidget::CellId(1, 5))->IsSelected());
    editor->HandleField(DateWidget::kMonthOn);
    EXPECT_EQ(editor->GetState(), BaseField::kStateNormal);
    EXPECT_EQ(editor->GetDateValue(), KQDate(2018, 6, 10));
}

// In focus mode the arrow keys move the mark over the days as they lie in the grid: a day to the
// side or a week up or down. Right from the last column has no day beside it and goes down that
// column; from the last of it nothing lies to the right.
TEST_F(DateWidgetTest, TheArrowKeysMoveTheMarkOverTheDays) {
    DateWidget* editor = Open(KQDate(2018, 10, 14)); // November 2018: the 1st is a Thursday
    ASSERT_NE(editor, nullptr);
    FieldList& list = *editor->GetFieldList();
    // The space key turns on focus mode, which the test needs before it places the mark.
    platform::ScriptedInput::PressKey(*editor, platform::VK_SPACE);
    ASSERT_TRUE(list.IsFocusMode());
    ASSERT_TRUE(list.SetFocusField(list.FindField(DateWidget::CellId(2, 3)))); // Wednesday the 14th
    // Each entry is a key and the cell marked after it, starting from (2, 3). The last two presses
    // go from Saturday the 17th at (2, 6) down to the 24th at (3, 6) and then stay: cell (4, 6)
    // would be day 34 - 4 + 1 = 31, which November lacks.
    const struct {
        platform::UINT key;
        int row, column;
    } steps[] = {{platform::VK_RIGHT, 2, 4}, {platform::VK_RIGHT, 2, 5}, {platform::VK_DOWN, 3, 5},
                 {platform::VK_LEFT, 3, 4},  {platform::VK_UP, 2, 4},    {platform::VK_RIGHT, 2, 5},
                 {platform::VK_RIGHT, 2, 6}, {platform::VK_RIGHT, 3, 6}, {platform::VK_RIGHT, 3, 6}};
    for (const auto& step : steps) {
        platform::ScriptedInput::PressKey(*editor, step.key);
        ASSERT_NE(list.GetFocusField(), nullptr);
        EXPECT_EQ(list.GetFocusField()->GetId(), DateWidget::CellId(step.row, step.column))
            << "after key " << step.key;
    }
    // Moving the mark chooses nothing; the date is still the one the editor opened with.
    EXPECT_EQ(editor->GetDateValue(), KQDate(2018, 10, 14));
}

} // namespace
} // namespace TheTovrik
