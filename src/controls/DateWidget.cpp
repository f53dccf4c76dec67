/*
 * Runs a month calendar in which a press arrives through OnFieldEvent, HandleField turns its id
 * into a new date, and SetDateValue stores that date, shows it in field 3 and redraws the rest
 * from it. RebuildGrid writes the day and year lists and the selections, then MarkHolidays colours
 * the cells by the market fields. Navigation starts from the date in field 3, not from date_,
 * since the two can differ while the value is blank. state_ picks the blank or the normal display,
 * so it must be set before SetDateValue runs. Months count from 0, days from 1, and weekday 0 is
 * Sunday.
 */
#include "controls/DateWidget.h"

#include "controls/EditorLayouts.h"
#include "fields/ButtonField.h"
#include "fields/FieldList.h"
#include "lists/StringMapping.h"
#include "platform/gui/MessageBox.h"
#include "util/ValueFormat.h"

#include <algorithm>
#include <string>
#include <vector>

namespace TheTovrik {

namespace {

constexpr int kYearButtons = 10;
// One item more than there are year buttons. With the first year capped at 2990 the list ends at
// 3000 at the latest, and HandleField ignores a year past 2999.
constexpr int kYearListLength = 11;
constexpr int kMonths = 12;
// A marker's id is its cell's id plus 100, 200 or 300 for the first, second or third market: cell
// 75 has the markers 175, 275 and 375. RegisterDate lays them out by the same sum, so the two must
// change together.
constexpr int kFirstMarkerOffset = 100;
constexpr int kMarkerStep = 100;
constexpr int kDefaultColor = -1;
constexpr const char* kOutsideMonth = "x";

} // namespace

// The layout comes first because the later calls look up its fields. In each group one holder
// button carries the list for its neighbours, so RebuildGrid and RebuildYears refill a whole group
// through one button.
DateWidget::DateWidget(WidgetHost* host, const KQMarket& market) : BaseWidget(host), market_(market) {
    LoadInterface(EditorLayouts::kDate);
    ShareButtonList(kYearHolder, kFirstYear, kYearButtons);
    ShareButtonList(kMonthHolder, kFirstMonth, kMonths);
    // The day cells are numbered by row and column; each shows the item of its place.
    for (int r = 0; r < kRows; ++r)
        ShareButtonList(kDayHolder, CellId(r, 0), kColumns);
    // The format is the cell's place in the 42-item day list: row 2, column 5 takes item 19.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (ButtonField* cell = FindButton(CellId(r, c)))
                cell->SetFormat(r * kColumns + c);
    // The market fields are currency fields: their items are the markets, and a click opens
    // their own list editor.
    if (FieldList* list = GetFieldList())
        for (int k = 0; k < kMarketCount; ++k)
            if (BaseField* market = list->FindField(kFirstMarket + k))
                market->SetBlankable(true);
    CreateAndShow(false);
}

// After a clear, date_ is 1 January 1901, so the steps start from the field instead; date_ serves
// only when the layout has no value field.
KQDate DateWidget::GetShownDate() const {
    FieldList* list = GetFieldList();
    BaseField* value = list ? list->FindField(kValue) : nullptr;
    return value ? value->GetDateValue() : date_;
}

void DateWidget::SetDateValue(const KQDate& date) {
    FieldList* list = GetFieldList();
    if (!list)
        return;
    if (BaseField* clear = list->FindField(kClear))
        clear->SetEnabled(blankable_);
    date_ = date;
    BaseField* value = list->FindField(kValue);
    // A blank value selects nothing, yet the calendar still needs a month to show: the market's
    // today on the first display, the date of field 3 afterwards.
    if (state_ == BaseField::kStateBlank) {
        if (firstDisplay_ && value)
            value->SetDateValue(market_.Today());
        RebuildGrid(GetShownDate());
        if (value)
            value->SetState(BaseField::kStateBlank);
        // RebuildGrid has just selected the year, month and day of the date it was given, so the
        // selections can be dropped only after it.
        SelectButtonGroup(kYearHolder, -1);
        SelectButtonGroup(kMonthHolder, -1);
        SelectButtonGroup(kDayHolder, -1);
    } else {
        if (value) {
            value->SetDateValue(date);
            value->SetState(BaseField::kStateNormal);
        }
        RebuildGrid(date);
    }
    // The market fields are filled once, so markets chosen later by the user survive each new
    // date. An id of 0 means no market and leaves the field blank.
    if (firstDisplay_) {
        int32_t reference[2] = {0, 0};
        market_.GetReferenceMarket(reference[0], reference[1]);
        const int32_t ids[kMarketCount] = {market_.GetId(), reference[0], reference[1]};
        for (int k = 0; k < kMarketCount; ++k) {
            BaseField* market = list->FindField(kFirstMarket + k);
            if (!market)
                continue;
            market->SetIntValue(ids[k]);
            market->SetState(ids[k] == 0 ? BaseField::kStateBlank : BaseField::kStateNormal);
        }
        firstDisplay_ = false;
    }
    if (BaseField* frame = list->FindField(kGridFrame))
        frame->SetTitle(ValueFormat::Instance().FormatDate(date, kFrameDateFormat).c_str());
    // Runs after the value and the markets are set, because it reads both back from their fields.
    MarkHolidays();
    Invalidate();
}

// Writes one list item for each of the 42 cells, "x" outside the month, and selects the day. March
// 2024 starts on a Friday (5): items 0 to 4 are "x", day 1 is item 5, day 15 is item 19 and day 31
// is item 35. The field list must exist; SetDateValue has checked it.
void DateWidget::RebuildGrid(const KQDate& date) {
    const int firstWeekday = KQDate(date.GetYear(), date.GetMonth(), 1).DayOfWeek();
    const int days = date.DaysInMonth();
    std::string text;
    int day = 0;
    int selected = -1;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int item = r * kColumns + c;
            if (item > 0)
                text += '|';
            const bool before = r == 0 && c < firstWeekday;
            if (!before)
                ++day;
            // day keeps counting past the end of the month, so the trailing cells fail this test
            // just as the leading ones do.
            const bool inMonth = !before && day <= days;
            text += inMonth ? std::to_string(day) : kOutsideMonth;
            if (inMonth && day == date.GetDay())
                selected = item;
            if (ButtonField* cell = FindButton(CellId(r, c)))
                cell->SetVisible(inMonth);
            // MarkHolidays visits only the days of the month, so the markers of the other cells
            // are hidden here; otherwise those of the month shown before would stay.
            if (!inMonth) {
                for (int k = 0; k < kMarketCount; ++k)
                    if (BaseField* marker = GetFieldList()->FindField(CellId(r, c) + kFirstMarkerOffset +
                                                                      k * kMarkerStep))
                        marker->SetVisible(false);
            }
        }
    }
    ReplaceButtonList(kDayHolder, text);
    SelectButtonGroup(kDayHolder, selected);
    RebuildYears(date.GetYear());
    SelectButtonGroup(kMonthHolder, date.GetMonth());
}

// The list starts at the year itself, kept within 1901 and 2990: 2024 gives 2024 to 2034, while
// 2995 gives 2990 to 3000 and is found in row 5.
void DateWidget::RebuildYears(int year) {
    const int base = std::clamp(year, kMinYear, kLastListBase);
    std::string text;
    for (int i = 0; i < kYearListLength; ++i)
        text += (i ? "|" : "") + std::to_string(base + i);
    ReplaceButtonList(kYearHolder, text);
    ButtonField* holder = FindButton(kYearHolder);
    if (!holder)
        return;
    // The lookup needs the list just written. The selection takes the item's value, not its row,
    // and -1 when the year is not in the list.
    const StringMapping* items = holder->GetStringMapping();
    const int row = items ? items->FindRowByShortName(std::to_string(year)) : -1;
    SelectButtonGroup(kYearHolder, row >= 0 ? items->GetValue(row) : -1);
}

// Fetches the holidays of the shown year once per market, then tests each day of the month against
// them. A blank market field, or one with id 0, takes no part.
void DateWidget::MarkHolidays() {
    FieldList* list = GetFieldList();
    if (!list)
        return;
    const KQDate shown = GetShownDate();
    bool active[kMarketCount] = {};
    std::vector<KQDate> holidays[kMarketCount];
    for (int k = 0; k < kMarketCount; ++k) {
        BaseField* field = list->FindField(kFirstMarket + k);
        if (!field || field->GetState() == BaseField::kStateBlank || field->GetIntValue() == 0)
            continue;
        try {
            // active is set only after the call has returned, so a market that throws is left out
            // and the others still count.
            KQMarket(field->GetIntValue()).GetHolidays(shown.GetYear(), holidays[k]);
            active[k] = true;
        } catch (const std::exception&) {
            // A market the table does not know shows no holidays.
        }
    }
    const int firstWeekday = KQDate(shown.GetYear(), shown.GetMonth(), 1).DayOfWeek();
    const int days = shown.DaysInMonth();
    for (int day = 1; day <= days; ++day) {
        // The same placing as in RebuildGrid: with a first weekday of 5, day 31 is item 35, which
        // is row 5, column 0 and cell 100.
        const int item = firstWeekday + day - 1;
        const int cellId = CellId(item / kColumns, item % kColumns);
        ButtonField* cell = FindButton(cellId);
        if (!cell)
            continue;
        const KQDate date(shown.GetYear(), shown.GetMonth(), day);
        bool flags[kMarketCount] = {};
        bool any = false;
        for (int k = 0; k < kMarketCount; ++k) {
            flags[k] = active[k] && std::find(holidays[k].begin(), holidays[k].end(), date) != holidays[k].end();
            any = any || flags[k];
        }
        for (int k = 0; k < kMarketCount; ++k)
            if (BaseField* marker = list->FindField(cellId + kFirstMarkerOffset + k * kMarkerStep))
                marker->SetVisible(any && flags[k]);
        // A holiday outranks a weekend. The mask is tested with one bit per weekday, so a Saturday
        // (6) asks for 64. The default colour must be written too, since the same cell may have
        // been coloured for another month.
        if (any)
            cell->SetTitleBackColor(kHolidayColor);
        else if (KQMarket::WeekendMask() & (1 << date.DayOfWeek()))
            cell->SetTitleBackColor(kWeekendColor);
        else
            cell->SetTitleBackColor(kDefaultColor);
    }
}

// A target outside 1901 to 2999 is ignored, or with clampAtLimit cut to the limit: ten years on
// from 2995 aims at 3005 and moves by 4 to 2999.
void DateWidget::StepYears(int years, bool clampAtLimit) {
    KQDate date = GetShownDate();
    const int target = date.GetYear() + years;
    if (target < kMinYear || target > kMaxYear) {
        if (!clampAtLimit)
            return;
        date.AddYears(std::clamp(target, kMinYear, kMaxYear) - date.GetYear());
    } else {
        date.AddYears(years);
    }
    SetDateValue(date);
}

// Carries over one year at most, which is enough for the steps of 1 and -1 it is called with.
// Before January 1901 and after December 2999 nothing happens.
void DateWidget::StepMonth(int step) {
    KQDate date = GetShownDate();
    int year = date.GetYear();
    int month = date.GetMonth() + step;
    if (month < 0) {
        if (year - 1 < kMinYear)
            return;
        --year;
        month = kMonths - 1;
    } else if (month >= kMonths) {
        if (year + 1 > kMaxYear)
            return;
        ++year;
        month = 0;
    }
    // The day is cut to the length of the new month: 31 March 2024 stepped back becomes 29
    // February.
    SetDateValue(KQDate(year, month, std::min(date.GetDay(), KQDate::DaysInMonth(year, month))));
}

void DateWidget::OnFieldEvent(BaseField* field) {
    if (field)
        HandleField(field->GetId());
}

bool DateWidget::HandleField(int id) {
    const bool keepsState = id == kOk || id == kCancel || id == kClear ||
                            (id >= kFirstMarket && id < kFirstMarket + kMarketCount);
    const bool known = id == kToday || id == kSpotDate || keepsState || id == kTenYearsBack ||
                       id == kMonthBack || id == kTenYearsOn || id == kMonthOn ||
                       (id >= kYearBack && id <= kLastDayCell);
    if (!known)
        return false;
    // Picking any date ends the blank state, and this must come first because SetDateValue chooses
    // its display by state_. Ok, cancel, clear and the market fields leave it alone.
    if (!keepsState)
        state_ = BaseField::kStateNormal;
    const KQDate shown = GetShownDate();
    if (id == kToday) {
        SetDateValue(market_.Today());
    } else if (id == kSpotDate) {
        SetDateValue(market_.SpotDate());
    } else if (id == kOk) {
        Close(platform::IDOK);
    } else if (id == kCancel) {
        Close(platform::IDCANCEL);
    } else if (id == kClear) {
        if (blankable_) {
            state_ = BaseField::kStateBlank;
            SetDateValue(KQDate(kMinYear, 0, 1));
        }
    } else if (id == kYearBack) {
        StepYears(-1, false);
    } else if (id == kYearOn) {
        StepYears(1, false);
    } else if (id == kTenYearsBack) {
        StepYears(-10, true);
    } else if (id == kTenYearsOn) {
        StepYears(10, true);
    } else if (id == kMonthBack) {
        StepMonth(-1);
    } else if (id == kMonthOn) {
        StepMonth(1);
    } else if (id >= kFirstMarket) {
        // A new market moves no date, so only the marks are redone; MarkHolidays reads the market
        // fields afresh.
        MarkHolidays();
        Invalidate();
    } else if (id <= 20) {
        ButtonField* button = FindButton(id);
        const int year = button ? ShownNumber(*button) : 0;
        if (year < kMinYear || year > kMaxYear)
            return true;
        int month = shown.GetMonth();
        int day = shown.GetDay();
        // 29 February in a year without one becomes the first of March.
        if (month == 1 && day == 29 && !KQDate::IsLeapYear(year)) {
            month = 2;
            day = 1;
        }
        SetDateValue(KQDate(year, month, day));
    } else if (id <= 41) {
        // Ids 22 to 29 also get here and give a negative month, which the check drops.
        const int month = id - kFirstMonth;
        if (month >= 0 && month < kMonths)
            SetDateValue(KQDate(shown.GetYear(), month,
                               std::min(shown.GetDay(), KQDate::DaysInMonth(shown.GetYear(), month))));
    } else {
        ButtonField* button = FindButton(id);
        const int day = button ? ShownNumber(*button) : 0;
        if (day >= 1 && day <= shown.DaysInMonth())
            SetDateValue(KQDate(shown.GetYear(), shown.GetMonth(), day));
    }
    return true;
}

} // namespace TheTovrik
