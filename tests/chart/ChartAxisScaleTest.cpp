/*
 * Checks the arithmetic behind an axis: the mapping between values and pixels, and the choice of
 * range, step, unit and label format. AxisFixture holds an axis over given values; a test sets its
 * length, step setting or format and calls Compute, which returns what ComputeRange found. The
 * length matters because the step must leave room for the labels. With an automatic step
 * ComputeRange also stores a new formatCode, which changes the label width the next call measures,
 * so the order of calls matters. Positive step settings are fixed numeric steps, while -1, -2 and
 * -6 choose an automatic calendar step, hours and days.
 */
#include "chart/Axis.h"
#include "chart/AxisImp.h"
#include "chart/ChartData.h"
#include "util/KQDate.h"
#include "util/KQTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace TheTovrik {
namespace {

// KQDate counts months from 0, while callers here pass 1 to 12. The result is a day number, with
// the time of day as its fraction.
double Serial(int year, int month, int day) {
    return KQDate(year, month - 1, day).AsDouble();
}

// The time is turned into seconds and divided by the 86400 seconds of a day, so 12:00 adds 0.5.
double At(int year, int month, int day, int hour, int minute, int second = 0) {
    return Serial(year, month, day) + ((hour * 60 + minute) * 60 + second) / 86400.0;
}

// A bottom axis over the given values.
struct AxisFixture {
    Axis axis;
    // Refers into axis, so it must stay declared after it: members are initialised in declaration
    // order.
    AxisImp& imp = axis.Imp();

    explicit AxisFixture(const std::vector<double>& values, int32_t position = AxisImp::PositionBottom) {
        imp.position = position;
        for (double v : values)
            imp.series.Elements().emplace_back(v);
    }
    // Makes the axis length so that exactly n labels of the maximum's current text fit.
    void FitLabels(int32_t n, double maximum) {
        // Measured with the format code in force now, so a test that needs another format must set
        // it before calling.
        const platform::SIZE label = imp.GetLabelExtent(maximum);
        const int32_t size = imp.IsHorizontal() ? label.cx : label.cy;
        // One label's room is spent on the ends, so n intervals need n + 1 labels: ten with a
        // 30-pixel label need 330 pixels. The insets are added on top so that they do not use up
        // that room.
        SetLength((n + 1) * size + imp.lowInset + imp.highInset);
    }
    void SetLength(int32_t length) {
        if (imp.IsHorizontal())
            imp.rect = ChartRect{0, 0, length, 30};
        else
            imp.rect = ChartRect{0, 0, 60, length};
    }
    struct Range {
        double minimum = 0;
        double maximum = 0;
        int32_t unit = 0;
        double step = 0;
    };
    Range Compute() {
        Range r;
        r.step = imp.ComputeRange(r.minimum, r.maximum, r.unit, imp.IsHorizontal());
        return r;
    }
};

TEST(AxisMappingTest, MapsBothWaysWithTheInsets) {
    AxisMapping identity;
    EXPECT_DOUBLE_EQ(identity.Map(7.5), 7.5);
    EXPECT_DOUBLE_EQ(identity.Unmap(7.5), 7.5);

    AxisFixture f({});
    f.imp.lowInset = 10;
    f.imp.highInset = 30;
    AxisMapping m;
    // The insets cut the pixel span at both ends: the origin is 20 + 10 = 30 and the extent 240 -
    // 10 - 30 = 200. So 150, the end of the 50 values from 100, lands at 30 + 200 = 230, and pixel
    // 130, halfway, maps back to 125.
    f.imp.SetMapping(m, 100.0, 50.0, 20.0, 240.0);
    EXPECT_DOUBLE_EQ(m.pixelOrigin, 30.0);
    EXPECT_DOUBLE_EQ(m.pixelExtent, 200.0);
    EXPECT_DOUBLE_EQ(m.Map(100.0), 30.0);
    EXPECT_DOUBLE_EQ(m.Map(150.0), 230.0);
    EXPECT_DOUBLE_EQ(m.Unmap(130.0), 125.0);

    // An axis over one value has no extent to divide by.
    AxisMapping flat{5.0, 0.0, 10.0, 100.0};
    // With no value extent, Map returns the pixel origin and Unmap the value origin, whatever the
    // argument.
    EXPECT_DOUBLE_EQ(flat.Map(8.0), 10.0);
    EXPECT_DOUBLE_EQ(flat.Unmap(50.0), 5.0);
}

// A stored inset below 0 adds no room: the labels that fit are those of the axis alone, and the
// range is stepped in as many intervals.
TEST(AxisScaleTest, NegativeInsetsLeaveNoRoomBeyondTheAxis) {
    AxisFixture f({3, 50, 97});
    // The length is fixed before the insets change; the other way round, FitLabels would add the
    // negative insets to it.
    f.FitLabels(10, 97);
    f.imp.lowInset = -1000;
    // This limit has no positive counterpart in 32 bits, so inset arithmetic that negates or
    // subtracts it would overflow.
    f.imp.highInset = std::numeric_limits<int32_t>::min();
    ASSERT_EQ(f.imp.InsetCount(97, true), 10);
    const auto r = f.Compute();
    EXPECT_DOUBLE_EQ(r.step, 10);
    EXPECT_DOUBLE_EQ(r.minimum, 0);
    EXPECT_DOUBLE_EQ(r.maximum, 100);
}

TEST(AxisScaleTest, NiceNumberIsOneTwoOrFiveTimesAPowerOfTen) {
    // The result is rounded up, not to the nearest: 11 gives 20 and 60 gives 100. Anything above 0
    // and up to 1 gives 1, and 0 or less gives 0.
    const std::vector<std::pair<double, double>> cases = {{-3, 0},  {0, 0},    {0.3, 1},   {1, 1},
                                                          {1.5, 2}, {2, 2},    {3, 5},     {9.4, 10},
                                                          {11, 20}, {60, 100}, {501, 1000}};
    for (const auto& [x, expected] : cases)
        EXPECT_DOUBLE_EQ(AxisImp::NiceNumber(x), expected) << x;
}

TEST(AxisScaleTest, NiceDateStepTakesTheFirstMultipleOfTheTable) {
    struct Case {
        int32_t unit;
        double x;
        double expected;
    };
    // Months, weeks and days come back as counts, but clock units come back as fractions of a day:
    // 2 hours rounds up to 3, which is 0.125, and 3 minutes to 5, which is 5 / 1440. Values beyond
    // the first entries use multiples, as 13 months going to 18.
    const std::vector<Case> cases = {
        {AxisStepUnit::Months, 2, 2},
        {AxisStepUnit::Months, 4, 6},
        {AxisStepUnit::Months, 7, 12},
        {AxisStepUnit::Months, 13, 18},
        {AxisStepUnit::Weeks, 3, 4},
        {AxisStepUnit::Days, 3, 4},
        {AxisStepUnit::Days, 5, 8},
        {AxisStepUnit::Days, 1000, 1000},
        {AxisStepUnit::Hours, 2, 0.125},
        {AxisStepUnit::Hours, 13, 1.0},
        {AxisStepUnit::Minutes, 3, 0.0034722222},
        {AxisStepUnit::Seconds, 1, 1.0 / 86400},
        {AxisStepUnit::Milliseconds, 40, 1.5625e-07 * 5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AxisImp::NiceDateStep(c.unit, c.x), c.expected, 1e-12) << c.unit << " " << c.x;
}

TEST(AxisScaleTest, AutomaticNumericStepFitsTheLabels) {
    AxisFixture f({3, 50, 97});
    f.FitLabels(10, 97);
    // The span of 94 over ten intervals is 9.4, which rounds up to a step of 10. The ends then
    // move outward to multiples of it, 0 and 100.
    const auto r = f.Compute();
    EXPECT_DOUBLE_EQ(r.step, 10);
    EXPECT_EQ(f.imp.formatCode, 1000);
    EXPECT_DOUBLE_EQ(r.minimum, 0);
    EXPECT_DOUBLE_EQ(r.maximum, 100);
}

// The step's decimals change the label width the next drawing measures: a step whose own labels
// do not fit must not alternate with the finer one on every drawing.
TEST(AxisScaleTest, AutomaticStepSettlesWhateverItsDecimals) {
    AxisFixture f({99.25, 99.5, 99.375, 99.75, 100.0, 99.875});
    for (int32_t length = 60; length <= 900; length += 3) {
        // Resetting the format gives every length the same start. The first Compute may change the
        // format, the second measures with that result, and the third must then change nothing.
        f.imp.formatCode = 0;
        f.SetLength(length);
        f.Compute();
        const auto second = f.Compute();
        const int32_t format = f.imp.formatCode;
        const auto third = f.Compute();
        EXPECT_DOUBLE_EQ(third.step, second.step) << length;
        EXPECT_EQ(f.imp.formatCode, format) << length;
    }
}

TEST(AxisScaleTest, ARangeThatEndsOnAStepKeepsItsMaximum) {
    AxisFixture f({0, 95});
    f.FitLabels(19, 95);
    // 95 / 19 is exactly 5, and 95 is already a multiple of it, so the maximum is not pushed on to
    // 100.
    const auto r = f.Compute();
    EXPECT_DOUBLE_EQ(r.step, 5);
    EXPECT_DOUBLE_EQ(r.minimum, 0);
    EXPECT_DOUBLE_EQ(r.maximum, 95);
}

TEST(AxisScaleTest, SmallStepsTakeDecimalsInTheirFormat) {
    AxisFixture f({0.12, 0.87});
    f.FitLabels(10, 0.87);
    // The span of 0.75 over ten intervals is 0.075, and the step taken is 0.125. The maximum moves
    // from 0.87 to 0.875, seven steps from 0.
    const auto r = f.Compute();
    EXPECT_DOUBLE_EQ(r.step, 0.125);
    EXPECT_EQ(f.imp.formatCode, 1003);
    EXPECT_DOUBLE_EQ(r.minimum, 0);
    EXPECT_DOUBLE_EQ(r.maximum, 0.875);
}

TEST(AxisScaleTest, WithoutRoomForOneIntervalTheRangeCollapses) {
    AxisFixture f({3, 97});
    // Leaves room for one label and no interval, so no step can be laid and there is nothing to
    // label.
    f.FitLabels(0, 97);
    const auto r = f.Compute();
    EXPECT_DOUBLE_EQ(r.minimum, r.maximum);
    EXPECT_EQ(f.imp.GetLabelSize(true), (platform::SIZE{0, 0}));
}

TEST(AxisScaleTest, FixedEndsReplaceTheDataEnds) {
    AxisFixture f({5, 100});
    f.imp.fixedMinimum = -30;
    f.imp.fixedMinimumSet = 1;
    f.SetLength(0); // no step: the range before alignment
    auto r = f.Compute();
    EXPECT_DOUBLE_EQ(r.minimum, -30);
    EXPECT_DOUBLE_EQ(r.maximum, 100);

    f.imp.fixedMaximum = 40;
    // A fixed end replaces the data end in both directions: -30 widens the range below the
    // smallest value 5, and 40 cuts it short of the largest, 100.
    f.imp.fixedMaximumSet = 1;
    r = f.Compute();
    EXPECT_DOUBLE_EQ(r.maximum, 40);

    // Without data and without fixed ends, the range is 0 to 0.
    AxisFixture empty({});
    empty.SetLength(0);
    r = empty.Compute();
    EXPECT_DOUBLE_EQ(r.minimum, 0);
    EXPECT_DOUBLE_EQ(r.maximum, 0);
}

TEST(AxisScaleTest, SentinelValuesAreNotLabelled) {
    AxisFixture f({1e15, 1e15});
    f.SetLength(400);
    EXPECT_EQ(f.imp.GetLabelSize(true), (platform::SIZE{0, 0}));
    // Values beyond 1e15 in size are clamped to it, with their sign, and ends of that size get no
    // label space.
    AxisFixture huge({-5e16, 3e16});
    huge.SetLength(400);
    const auto r = huge.Compute();
    EXPECT_DOUBLE_EQ(r.minimum, -1e15);
    EXPECT_DOUBLE_EQ(r.maximum, 1e15);
    EXPECT_EQ(huge.imp.GetLabelSize(true), (platform::SIZE{0, 0}));
}

TEST(AxisScaleTest, AFractionalStepSettingIsAFixedStepGrownUntilTheLabelsFit) {
    AxisFixture f({0, 100});
    f.imp.stepSetting = 2.5;
    f.FitLabels(10, 100);
    const auto r = f.Compute();
    // 2.5, then times 2 and times 3: 15 is the first not below the raw step of 10.
    EXPECT_DOUBLE_EQ(r.step, 15);
    EXPECT_EQ(r.unit, AxisStepUnit::Numeric);
    EXPECT_DOUBLE_EQ(r.minimum, 0);
    // 100 is not a multiple of 15, so the maximum goes on to the seventh step.
    EXPECT_DOUBLE_EQ(r.maximum, 105);
}

TEST(AxisScaleTest, AutomaticCalendarStepChoosesMonths) {
    AxisFixture f({Serial(2017, 3, 1), Serial(2017, 9, 12), Serial(2018, 2, 28)});
    f.imp.stepSetting = -1;
    // The width is measured with a date format set for the moment; the code then goes back to 0 so
    // that Compute has to choose the format itself.
    f.imp.formatCode = 2002;
    const int32_t sample = f.imp.GetLabelExtent(AxisImp::WidthSampleDate).cx;
    f.imp.formatCode = 0;
    // Eight intervals of a label and 2 pixels, plus one label for the ends. About twelve months
    // over eight intervals is 1.5, which rounds up to steps of two months; six of them run from
    // March 2017 to March 2018.
    f.SetLength(8 * (sample + 2) + sample);
    const auto r = f.Compute();
    EXPECT_EQ(r.unit, AxisStepUnit::Months);
    EXPECT_DOUBLE_EQ(r.step, 2);
    EXPECT_EQ(f.imp.formatCode, 2202);
    EXPECT_DOUBLE_EQ(r.minimum, Serial(2017, 3, 1));
    EXPECT_DOUBLE_EQ(r.maximum, Serial(2018, 3, 1));
}

TEST(AxisScaleTest, AutomaticCalendarStepGoesDownToClockUnits) {
    struct Case {
        double from;
        double to;
        int32_t unit;
        int32_t format;
    };
    // All cases share a length of 800 pixels, so the unit follows from the span alone: thirty
    // years give years, forty seconds give seconds.
    const std::vector<Case> cases = {
        {Serial(1990, 1, 1), Serial(2020, 1, 1), AxisStepUnit::Years, 2271},
        {Serial(2020, 1, 1), Serial(2020, 6, 20), AxisStepUnit::Weeks, 2292},
        {Serial(2020, 1, 1), Serial(2020, 1, 9), AxisStepUnit::Days, 2002},
        {At(2020, 1, 1, 8, 0), At(2020, 1, 1, 17, 0), AxisStepUnit::Hours, 3010},
        {At(2020, 1, 1, 8, 0), At(2020, 1, 1, 8, 50), AxisStepUnit::Minutes, 3010},
        {At(2020, 1, 1, 8, 0, 0), At(2020, 1, 1, 8, 0, 40), AxisStepUnit::Seconds, 3010},
    };
    for (const Case& c : cases) {
        AxisFixture f({c.from, c.to});
        f.imp.stepSetting = -1;
        f.SetLength(800);
        const auto r = f.Compute();
        EXPECT_EQ(r.unit, c.unit) << c.from;
        EXPECT_EQ(f.imp.formatCode, c.format) << c.from;
        EXPECT_LE(r.minimum, c.from);
        // Clock steps are fractions of a day that a double cannot hold exactly, so the upper end
        // may miss by a rounding error.
        EXPECT_GE(r.maximum, c.to - 1e-9);
    }
}

TEST(AxisScaleTest, ExplicitDaysStepByWholeDays) {
    // The first value lies 0.4 into its day, so a minimum that is a whole number shows that the
    // time was dropped.
    AxisFixture f({Serial(2020, 1, 3) + 0.4, Serial(2020, 3, 17)});
    f.imp.stepSetting = -6;
    f.SetLength(600);
    const auto r = f.Compute();
    EXPECT_EQ(r.unit, AxisStepUnit::Days);
    EXPECT_DOUBLE_EQ(r.step, std::floor(r.step));
    EXPECT_DOUBLE_EQ(r.minimum, std::floor(r.minimum));
    // Day steps are counted from day number 0, not from the first value, so the minimum is a
    // multiple of the step.
    EXPECT_EQ(static_cast<int64_t>(r.minimum) % static_cast<int64_t>(r.step), 0);
    for (double v = r.minimum; v < r.maximum; v = AxisImp::AddStep(v, r.unit, r.step))
        EXPECT_DOUBLE_EQ(AxisImp::AddStep(v, r.unit, r.step) - v, r.step);
}

TEST(AxisScaleTest, ExplicitHoursStartOnAWholeHour) {
    AxisFixture f({At(2020, 5, 4, 7, 23), At(2020, 5, 6, 19, 5)});
    f.imp.stepSetting = -2;
    f.SetLength(500);
    const auto r = f.Compute();
    EXPECT_EQ(r.unit, AxisStepUnit::Hours);
    const KQTime start(r.minimum);
    EXPECT_EQ(start.GetMinutes(), 0);
    EXPECT_EQ(start.GetSeconds(), 0);
    // The step is a fraction of a day; times 24 and rounded, it is whole hours. With a step of 3
    // hours, a start at 07:23 would move back to 06:00.
    EXPECT_EQ(start.GetHours() % static_cast<int>(std::lround(r.step * 24)), 0);
}

TEST(AxisScaleTest, AddStepByUnit) {
    EXPECT_DOUBLE_EQ(AxisImp::AddStep(10.5, AxisStepUnit::Numeric, 2.25), 12.75);
    EXPECT_DOUBLE_EQ(AxisImp::AddStep(10.5, AxisStepUnit::Days, 2), 12.5);
    // Clock steps add a little extra, 5.787e-09 of a day or half a millisecond, so that a sum
    // lands just past the full hour and not just short of it.
    EXPECT_DOUBLE_EQ(AxisImp::AddStep(10.5, AxisStepUnit::Hours, 0.125), 10.625 + 5.787037037037037e-09);
    // February has no day 31, so the date falls back to the last day of that month; the half day
    // is dropped as well.
    EXPECT_DOUBLE_EQ(AxisImp::AddStep(Serial(2020, 1, 31) + 0.5, AxisStepUnit::Months, 1),
                     Serial(2020, 2, 29));
    EXPECT_DOUBLE_EQ(AxisImp::AddStep(Serial(2019, 7, 14), AxisStepUnit::Years, 2), Serial(2021, 7, 14));
    EXPECT_DOUBLE_EQ(AxisImp::AddStep(Serial(2019, 12, 10), AxisStepUnit::Weeks, 2), Serial(2019, 12, 24));
    // A week that ends past day 364 starts the new year.
    EXPECT_DOUBLE_EQ(AxisImp::AddStep(Serial(2019, 12, 24), AxisStepUnit::Weeks, 1), Serial(2020, 1, 1));
}

TEST(AxisScaleTest, AlignDateMovesBackToAMultipleOfTheStep) {
    AxisFixture f({});
    struct Case {
        double value;
        double step;
        int32_t unit;
        double expected;
    };
    // Months and weeks are counted from the start of the year: three-month steps put May in the
    // quarter from April, and weeks start on January 1, 8 and 15 whatever the weekday. Days are
    // counted by day number: 42872 is divisible by 4, so the date stays and just its time is
    // dropped.
    const std::vector<Case> cases = {
        {Serial(2017, 5, 17), 5, AxisStepUnit::Years, Serial(2015, 1, 1)},
        {Serial(2017, 5, 17), 3, AxisStepUnit::Months, Serial(2017, 4, 1)},
        {Serial(2017, 3, 1), 2, AxisStepUnit::Months, Serial(2017, 3, 1)},
        {Serial(2017, 1, 20), 1, AxisStepUnit::Weeks, Serial(2017, 1, 15)},
        {Serial(2017, 1, 5), 1, AxisStepUnit::Weeks, Serial(2017, 1, 1)},
        {Serial(2017, 5, 17) + 0.7, 4, AxisStepUnit::Days, Serial(2017, 5, 17) - 42872 % 4},
        {At(2017, 5, 17, 13, 45), 0.125, AxisStepUnit::Hours, At(2017, 5, 17, 12, 0)},
        {At(2017, 5, 17, 13, 47, 30), 0.0034722222, AxisStepUnit::Minutes, At(2017, 5, 17, 13, 45)},
        {At(2017, 5, 17, 13, 47, 31), 15.0 / 86400, AxisStepUnit::Seconds, At(2017, 5, 17, 13, 47, 30)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(f.imp.AlignDate(c.value, c.step, c.unit), c.expected, 1e-8) << c.unit;
}

TEST(AxisScaleTest, AlignmentCountsFromTheStepOrigin) {
    AxisFixture f({});
    f.imp.stepOrigin = 3;
    // With origin 3 and step 5 the marks are -7, -2, 3, 8, 13 and 18, so 17 goes down to 13 or up
    // to 18. Going down means towards smaller values below zero too: -4 gives -7, not -2. A value
    // within rounding error of a mark is returned unchanged.
    EXPECT_DOUBLE_EQ(f.imp.AlignToStep(17, AxisStepUnit::Numeric, 5, false), 13);
    EXPECT_DOUBLE_EQ(f.imp.AlignToStep(17, AxisStepUnit::Numeric, 5, true), 18);
    EXPECT_DOUBLE_EQ(f.imp.AlignToStep(3 + 1e-12, AxisStepUnit::Numeric, 5, false), 3 + 1e-12);
    EXPECT_DOUBLE_EQ(f.imp.AlignToStep(-4, AxisStepUnit::Numeric, 5, false), -7);
}

TEST(AxisScaleTest, LabelTexts) {
    AxisFixture f({});
    // No format code has been set yet, so the value decides: 97 is shown as a number and a
    // present-day day number as a date.
    EXPECT_EQ(f.imp.FormatLabel(97), "97.000");
    EXPECT_EQ(f.imp.FormatLabel(Serial(2017, 3, 1)), "3/1/17");
    f.imp.formatCode = 1000;
    EXPECT_EQ(f.imp.FormatLabel(97.4), "97");
    f.imp.formatCode = 2271;
    EXPECT_EQ(f.imp.FormatLabel(Serial(2017, 3, 1)), "2017");
    f.imp.formatCode = 2202;
    EXPECT_EQ(f.imp.FormatLabel(Serial(2017, 3, 1)), "03/17");
    f.imp.formatCode = 3010;
    EXPECT_EQ(f.imp.FormatLabel(At(2017, 3, 1, 9, 5, 7)), "09:05:07");

    // On a vertical axis a large number is no date.
    AxisFixture left({}, AxisImp::PositionLeft);
    EXPECT_FALSE(left.imp.IsDateValue(30000));
    // The horizontal axis f still holds the clock format 3010 from above, and on it even 3 counts
    // as a date.
    EXPECT_TRUE(f.imp.IsDateValue(3));
}

TEST(AxisScaleTest, ABadStoredFormatOrAnImpossibleDateGivesNoLabel) {
    AxisFixture f({});
    f.imp.formatCode = 987654;
    EXPECT_EQ(f.imp.FormatLabel(12), "");
    f.imp.formatCode = 2002;
    // A billion days lies beyond the dates that can be shown, so the text is empty even though the
    // format is valid.
    EXPECT_EQ(f.imp.FormatLabel(1e9), "");
}

TEST(AxisScaleTest, ACalendarAxisBeyondTheLastDateLabelsNothing) {
    AxisFixture f({Serial(2020, 1, 1), 5e8});
    f.imp.stepSetting = -1;
    f.SetLength(500);
    const auto r = f.Compute();
    // The upper end has no valid date, so the range collapses as it does when there is no room for
    // an interval.
    EXPECT_DOUBLE_EQ(r.minimum, r.maximum);
    // Before 1901 a calendar axis starts at the first date.
    AxisFixture early({10, Serial(2020, 1, 1)});
    early.imp.stepSetting = -6;
    // Length 0 allows no step, so the minimum is seen before alignment: day number 10 has been
    // raised to the first date.
    early.SetLength(0);
    EXPECT_DOUBLE_EQ(early.Compute().minimum, Serial(1901, 1, 1));
}

TEST(AxisScaleTest, UnusableStepSettingsFallBackToTheAutomaticStep) {
    // Covers values that are not finite, one too large for a 32-bit integer, and a negative number
    // that selects no unit. The automatic numeric step must then apply: 95 / 19 = 5, although the
    // values could also be read as dates.
    for (double setting : {std::nan(""), double(INFINITY), -double(INFINITY), -1e12, -8.0}) {
        AxisFixture f({40000, 40095});
        f.imp.stepSetting = setting;
        f.FitLabels(19, 40095);
        const auto r = f.Compute();
        EXPECT_DOUBLE_EQ(r.step, 5) << setting;
    }
}

} // namespace
} // namespace TheTovrik
