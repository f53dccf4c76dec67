/*
 * Checks KQDate's calendar arithmetic against results worked out another way: serials against a
 * civil day count, Easter against two separate formulas, the rest against fixed values. Dates pass
 * through Of into a Ymd, which can be compared and printed, and refusals through ValueErrorOf,
 * which turns the exception into its id. Months are 0-based in KQDate and Ymd but 1-based in
 * DaysFromCivil and inside the Easter formulas, so a month passed between them shifts by one.
 */
#include "util/KQDate.h"
#include "util/KQException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

namespace TheTovrik {
namespace {

// Returns 0 when nothing is thrown, so an expected id must not be 0. Another exception type is not
// caught and fails the test.
int ValueErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ValueException& e) {
        return e.GetExceptionId();
    }
    return 0;
}

struct Ymd {
    int year, month, day;
};

Ymd Of(const KQDate& d) {
    return {d.GetYear(), d.GetMonth(), d.GetDay()};
}

bool operator==(const Ymd& a, const Ymd& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// Prints the month 1-based: {2004, 1, 29} appears as 2004-2-29.
std::ostream& operator<<(std::ostream& out, const Ymd& d) {
    return out << d.year << "-" << d.month + 1 << "-" << d.day;
}

// Days from 1970-01-01 of a proleptic Gregorian date (month 1-based), computed independently of
// KQDate's serial arithmetic.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the year before, which puts the leap day last in
    // the shifted year.
    y -= m <= 2;
    // Subtracting 399 makes the truncating division round down for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Days since March 1. For March the unsigned sum m - 3 is 0; for January m + 9 is 10, and
    // January 1 gives 1532 / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the shifted year is 1969: era 4, yoe 369, doe 135080, and 584388 + 135080 -
    // 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

constexpr int64_t kSerialOf1970 = 25569; // 1970-01-01 counted from 1899-12-30

TEST(KQDateTest, DefaultIsFirstDayOf1901AndLayoutIsTheOrderedWord) {
    KQDate d;
    EXPECT_EQ(Of(d), (Ymd{1901, 0, 1}));
    EXPECT_EQ(sizeof(KQDate), 4u);
    KQDate sample(2018, 6, 20);
    uint32_t word;
    std::memcpy(&word, &sample, 4);
    // The year fills the upper half, then month, then day, so comparing words as unsigned numbers
    // orders the dates.
    EXPECT_EQ(word, 2018u * 65536 + 6 * 256 + 20);
    EXPECT_TRUE(KQDate(2018, 6, 19) <= sample);
    EXPECT_FALSE(sample <= KQDate(2018, 6, 19));
    EXPECT_TRUE(sample == KQDate(2018, 6, 20));
}

TEST(KQDateTest, EverySerialOfTheRangeRoundTripsAndMatchesTheCivilCalendar) {
    for (int serial = 367; serial <= 401768; ++serial) {
        KQDate d;
        d.SetFromSerial(serial);
        ASSERT_EQ(d.AsSerial(), serial);
        ASSERT_EQ(DaysFromCivil(d.GetYear(), d.GetMonth() + 1, d.GetDay()) + kSerialOf1970, serial);
        // 0 is Sunday: serial 367, a Tuesday, gives 366 % 7 = 2.
        ASSERT_EQ(d.DayOfWeek(), ((serial - 1) % 7));
        ASSERT_EQ(KQDate(d.GetYear(), d.GetMonth(), d.GetDay()).AsSerial(), serial);
    }
    EXPECT_EQ(Of(KQDate(367.75)), (Ymd{1901, 0, 1}));
    EXPECT_EQ(KQDate(1901, 0, 1).DayOfWeek(), 2);
    EXPECT_EQ(Of(KQDate(401768.0)), (Ymd{2999, 11, 31}));
}

TEST(KQDateTest, SerialsOutsideTheRangeAreRefused) {
    for (double bad : {366.0, 401769.0, -1.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        KQDate d(2000, 0, 1);
        EXPECT_EQ(ValueErrorOf([&] { d.SetFromDouble(bad); }), 1) << bad;
        // A refused serial must leave the date as it was.
        EXPECT_EQ(Of(d), (Ymd{2000, 0, 1}));
    }
}

TEST(KQDateTest, TwoDigitYearsAndValidation) {
    // Years 70 to 99 fall in the 1900s and 0 to 69 in the 2000s; the pairs test both ends of each
    // span.
    EXPECT_EQ(Of(KQDate(99, 0, 1)), (Ymd{1999, 0, 1}));
    EXPECT_EQ(Of(KQDate(70, 0, 1)), (Ymd{1970, 0, 1}));
    EXPECT_EQ(Of(KQDate(69, 0, 1)), (Ymd{2069, 0, 1}));
    EXPECT_EQ(Of(KQDate(0, 0, 1)), (Ymd{2000, 0, 1}));
    // Id 1 reports a year out of range, id 2 a month or day that does not exist.
    EXPECT_EQ(ValueErrorOf([] { KQDate(100, 0, 1); }), 1);
    EXPECT_EQ(ValueErrorOf([] { KQDate(1900, 0, 1); }), 1);
    EXPECT_EQ(ValueErrorOf([] { KQDate(3000, 0, 1); }), 1);
    EXPECT_EQ(ValueErrorOf([] { KQDate(2001, 1, 29); }), 2);
    EXPECT_EQ(ValueErrorOf([] { KQDate(2001, 12, 1); }), 2);
    EXPECT_EQ(ValueErrorOf([] { KQDate(2001, -1, 1); }), 2);
    EXPECT_EQ(ValueErrorOf([] { KQDate(2001, 0, 0); }), 2);
    EXPECT_EQ(Of(KQDate(2000, 1, 29)), (Ymd{2000, 1, 29}));
    EXPECT_FALSE(KQDate::IsLeapYear(1900));
    EXPECT_FALSE(KQDate::IsLeapYear(2100));
    EXPECT_TRUE(KQDate::IsLeapYear(2000));

    KQDate d(2004, 3, 30);
    EXPECT_EQ(ValueErrorOf([&] { d.Set(2004, 1, 30); }), 2);
    EXPECT_EQ(Of(d), (Ymd{2004, 3, 30}));
}

TEST(KQDateTest, DayOfYearInBothDirections) {
    for (int year : {2003, 2004}) {
        KQDate d(year, 0, 1);
        for (int n = 1; n <= d.DaysInYear(); ++n) {
            d.SetDayOfYear(n);
            ASSERT_EQ(d.DayOfYear(), n);
        }
        // The loop leaves d on December 31 of the same year, so DaysInYear below still belongs to
        // that year.
        EXPECT_EQ(ValueErrorOf([&] { d.SetDayOfYear(0); }), 2);
        EXPECT_EQ(ValueErrorOf([&] { d.SetDayOfYear(d.DaysInYear() + 1); }), 2);
    }
    KQDate d(2004, 5, 17);
    d.SetFirstOfMonth();
    EXPECT_EQ(Of(d), (Ymd{2004, 5, 1}));
}

TEST(KQDateTest, AddDaysAgreesWithSerialsAndStopsAtTheRange) {
    const int steps[] = {1, -1, 7, -30, 31, 365, -366, 1000, -1000, 40000};
    KQDate d(1950, 0, 1);
    for (int i = 0; i < 2000; ++i) {
        const int step = steps[i % std::size(steps)];
        const int expected = d.AsSerial() + step;
        d += step;
        ASSERT_EQ(d.AsSerial(), expected);
        // Ten steps add 40007 days, about 110 years, so without this jump back the walk would run
        // past 2999.
        if (d.GetYear() > 2900)
            d -= 300000;
    }
    KQDate last(2999, 11, 31);
    EXPECT_EQ(ValueErrorOf([&] { last.AddDays(1); }), 1);
    EXPECT_EQ(Of(last), (Ymd{2999, 11, 31}));
    KQDate first;
    EXPECT_EQ(ValueErrorOf([&] { first.AddDays(-1); }), 1);
    EXPECT_EQ(ValueErrorOf([&] { first.AddDays(INT32_MIN); }), 1);
    // Adding this to serial 367 exceeds 32 bits; the result must be a refusal, not a wrapped date.
    EXPECT_EQ(ValueErrorOf([&] { first.AddDays(INT32_MAX); }), 1);
    EXPECT_EQ(Of(first), (Ymd{1901, 0, 1}));
    EXPECT_EQ(Of(KQDate(2004, 11, 31) + 1), (Ymd{2005, 0, 1}));
}

TEST(KQDateTest, MonthAndYearArithmeticClampTheDay) {
    KQDate d(2004, 0, 31);
    d.AddMonths(1);
    EXPECT_EQ(Of(d), (Ymd{2004, 1, 29}));
    d = KQDate(2004, 0, 15);
    d.AddMonths(-1);
    EXPECT_EQ(Of(d), (Ymd{2003, 11, 15}));
    d = KQDate(2004, 0, 15);
    d.AddMonths(-13);
    // Thirteen months back from month 0 borrows two years: December 2002.
    EXPECT_EQ(Of(d), (Ymd{2002, 11, 15}));
    d = KQDate(2004, 0, 31);
    d.AddMonths(25);
    // 25 months lead to February 2006, which has no day 31, so the day drops to 28.
    EXPECT_EQ(Of(d), (Ymd{2006, 1, 28}));
    d = KQDate(2004, 1, 29);
    d.AddYears(1);
    EXPECT_EQ(Of(d), (Ymd{2005, 1, 28}));

    KQDate edge(2999, 11, 1);
    EXPECT_EQ(ValueErrorOf([&] { edge.AddMonths(1); }), 1);
    EXPECT_EQ(ValueErrorOf([&] { edge.AddYears(1); }), 1);
    EXPECT_EQ(ValueErrorOf([&] { edge.AddMonths(INT32_MIN); }), 1);
    EXPECT_EQ(Of(edge), (Ymd{2999, 11, 1}));
}

TEST(KQDateTest, LimitsOfTheValueFields) {
    EXPECT_EQ(KQDate::MinValue(), 367.0);
    // The last day less one millisecond: 1 / 86400000 of a day is about 0.0000000115741.
    EXPECT_DOUBLE_EQ(KQDate::MaxValue(), 401768.999999988425926);
    EXPECT_TRUE(KQDate::IsValidYear(1901));
    EXPECT_FALSE(KQDate::IsValidYear(3000));
}

// The anonymous Gregorian computus, written independently of the rule under test.
Ymd GregorianEaster(int y) {
    const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    // For 2018, h is 10 and l and m are 0, so the sum is 124: month 124 / 31 = 4, day 124 % 31 + 1
    // = 1, April 1.
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return {y, month - 1, day};
}

// Meeus' Julian computus, then the Julian date carried into the Gregorian calendar through day
// numbers.
Ymd OrthodoxEaster(int y) {
    const int a = y % 4, b = y % 7, c = y % 19;
    const int d = (19 * c + 15) % 30, e = (2 * a + 4 * b - d + 34) % 7;
    // For 2018, d is 1 and e is 3, so the sum 118 gives March 26 in the Julian calendar.
    const int month = (d + e + 114) / 31, day = (d + e + 114) % 31 + 1;
    // Julian day number of a Julian calendar date.
    const int aa = (14 - month) / 12, yy = y + 4800 - aa, mm = month + 12 * aa - 3;
    // There is no century correction, as each fourth Julian year is a leap year. March 26, 2018
    // gives 2458217, hence serial 43198, which is April 8 in the Gregorian calendar.
    const int64_t jdn = day + (153 * mm + 2) / 5 + 365 * int64_t{yy} + yy / 4 - 32083;
    KQDate date;
    date.SetFromSerial(static_cast<int>(jdn - 2415019)); // 1899-12-30 is JDN 2415019
    return Of(date);
}

TEST(KQDateTest, EasterOfEveryYearAgreesWithIndependentComputations) {
    for (int year = 1901; year <= 2999; ++year) {
        const KQDate western = KQDate::WesternEasterDate(year);
        ASSERT_EQ(Of(western), GregorianEaster(year)) << year;
        ASSERT_EQ(western.DayOfWeek(), 0);
        const KQDate orthodox = KQDate::OrthodoxEasterDate(year);
        ASSERT_EQ(Of(orthodox), OrthodoxEaster(year)) << year;
        ASSERT_EQ(orthodox.DayOfWeek(), 0);
    }
    EXPECT_EQ(Of(KQDate::WesternEasterDate(2018)), (Ymd{2018, 3, 1}));
    EXPECT_EQ(Of(KQDate::WesternEasterDate(2019)), (Ymd{2019, 3, 21}));
    EXPECT_EQ(Of(KQDate::WesternEasterDate(2000)), (Ymd{2000, 3, 23}));
    EXPECT_EQ(Of(KQDate::OrthodoxEasterDate(2018)), (Ymd{2018, 3, 8}));
    EXPECT_EQ(Of(KQDate::OrthodoxEasterDate(2000)), (Ymd{2000, 3, 30}));
}

} // namespace
} // namespace TheTovrik
