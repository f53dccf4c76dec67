#pragma once

#include "controls/BaseWidget.h"
#include "util/KQDate.h"
#include "util/KQMarket.h"

namespace TheTovrik {

// The calendar editor of date values: a month as a grid of day buttons starting on Sunday, with
// year and month choosers, weekends marked and the holidays of up to three markets shown, and the
// market's today and spot date a press away. GUI thread only.
class DateWidget : public BaseWidget {
public:
    static constexpr int kToday = 1;
    static constexpr int kSpotDate = 2;
    static constexpr int kValue = 3;
    static constexpr int kOk = 4;
    static constexpr int kCancel = 5;
    static constexpr int kClear = 6;
    static constexpr int kYearBack = 10;
    static constexpr int kFirstYear = 11;
    static constexpr int kYearHolder = 14;
    static constexpr int kYearOn = 21;
    static constexpr int kFirstMonth = 30;
    static constexpr int kMonthHolder = 31;
    static constexpr int kFirstDayRow = 50;
    static constexpr int kDayHolder = 63;
    static constexpr int kLastDayCell = 106;
    static constexpr int kTenYearsBack = 110;
    static constexpr int kMonthBack = 111;
    static constexpr int kTenYearsOn = 112;
    static constexpr int kMonthOn = 113;
    static constexpr int kFirstMarket = 120;
    static constexpr int kMarketCount = 3;
    static constexpr int kGridFrame = 64003;
    static constexpr int kRows = 6;
    static constexpr int kColumns = 7;
    static constexpr int kMinYear = 1901;
    static constexpr int kMaxYear = 2999;
    // The last first year of the year list, so that ten buttons stay filled.
    static constexpr int kLastListBase = 2990;
    static constexpr int kHolidayColor = 32;
    static constexpr int kWeekendColor = 33;
    static constexpr int kFrameDateFormat = 2232;

    DateWidget(WidgetHost* host, const KQMarket& market);

    void SetDateValue(const KQDate& date) override;
    KQDate GetDateValue() const override { return date_; }
    double GetDoubleValue() const override { return date_.AsDouble(); }
    int32_t GetIntValue() const override { return date_.AsSerial(); }
    void UpdateDisplay() override {}
    void OnFieldEvent(BaseField* field) override;
    // False for an id that is no part of the calendar.
    bool HandleField(int id);

    // The id of the grid cell at a place of the grid.
    static int CellId(int row, int column) { return kFirstDayRow + row * 10 + column; }
    // The date field 3 shows: where every navigation starts.
    KQDate GetShownDate() const;

private:
    void RebuildGrid(const KQDate& date);
    void RebuildYears(int year);
    void MarkHolidays();
    void StepYears(int years, bool clampAtLimit);
    void StepMonth(int step);

    bool firstDisplay_ = true;
    KQDate date_{1901, 0, 1};
    KQMarket market_;
};

} // namespace TheTovrik
