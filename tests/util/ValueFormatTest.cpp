/*
 * Checks ValueFormat in both directions: numeric codes turn values into text, and date text is
 * parsed back into dates. A large table fixes the text for the code families, and smaller tests
 * cover day-first order, local time, code validity, rounding and parsing. The parameterized tests
 * run under two process locales to show that the output does not depend on them. The round-trip
 * test ties the parts together: ReadShown turns formatted text back into a number, which must
 * equal what RoundForFormat returns. Month order is shared static state, so a test that changes it
 * must put it back.
 */
#include "util/ValueFormat.h"

#include "ScopedTimeZoneRule.h"
#include "util/KQDate.h"
#include "util/KQException.h"
#include "util/KQTime.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// The process locale for one test: formatting must not follow it.
class ScopedLocale {
public:
    // The environment variable must be set first, because setlocale with an empty name takes the
    // locale from the environment. A null result means the system lacks that locale and the old
    // one is still active, which Installed reports.
    explicit ScopedLocale(const std::string& name) {
        ::setenv("LC_ALL", name.c_str(), 1);
        installed_ = std::setlocale(LC_ALL, "") != nullptr;
    }
    // Returns to fixed settings, not to those found on entry, so these objects should not be
    // nested.
    ~ScopedLocale() {
        ::setenv("LC_ALL", "C.UTF-8", 1);
        std::setlocale(LC_ALL, "C");
    }
    bool Installed() const { return installed_; }

private:
    bool installed_ = false;
};

// Sets the day and month order for one scope. The setting is static and outlives any ValueFormat
// object, hence the reset in the destructor.
class MonthOrder {
public:
    explicit MonthOrder(bool monthFirst) { ValueFormat::SetMonthFirst(monthFirst); }
    // Month first is the order the other tests are written for, including the date round trip,
    // where FormatDate must write the month first for ParseDate to read it.
    ~MonthOrder() { ValueFormat::SetMonthFirst(true); }
};

// Builds a time as a fraction of a day, with whole days in front. One day and 2:03:04.005 gives
// about 1.085463, since 7384.005 seconds are 0.085463 of a day.
double TimeOfDay(int hour, int minute, int second, int ms, int days = 0) {
    KQTime t;
    t.SetDays(days);
    t.Set(hour, minute, second);
    t.SetMillisecond(ms);
    return t.AsDouble();
}

// Takes the month as people write it, 1 to 12, while KQDate counts from 0. Serial(2018, 7, 20) is
// 43301.
double Serial(int year, int month, int day) {
    return KQDate(year, month - 1, day).AsDouble();
}

struct FormatCase {
    double value;
    // One part, or two packed as first * 10000 + second: 20013000 is date code 2001 followed by
    // time code 3000, joined by a space.
    int32_t code;
    // An empty text means the code is accepted but shows nothing for this value. A code that is
    // not accepted throws instead and has no place in the table.
    const char* text;
};

// These constants are computed at run time, and objects in one source file are initialized from
// top to bottom. They must stay above kCases, or the table would copy zeros.
const double kJuly20 = Serial(2018, 7, 20);
// The milliseconds are there to tell the codes apart: 3051, 3052 and 3053 show .1, .12 and .123.
const double kEvening = TimeOfDay(21, 5, 7, 123);
// A morning time shows where the suffix differs: 3002 writes nothing before noon, while 3005
// writes AM.
const double kMorning = TimeOfDay(9, 5, 7, 0);
// Longer than a day, so codes that show days (1 2:03) differ from those that carry them into hours
// (26:03) or minutes (1563:04).
const double kSpan = TimeOfDay(2, 3, 4, 5, 1);

// Every code family, month first.
const std::vector<FormatCase> kCases = {
    // Fixed decimals, "+", thousands.
    {1234.567, 1002, "1234.57"},
    {1234.567, 1042, "1,234.57"},
    {999.5, 1042, "999.50"},
    {-1234567.891, 1042, "-1,234,567.89"},
    {999.996, 1042, "1,000.00"},
    {1234567.891, 1040, "1,234,568"},
    {0.0, 1022, "0.00"},
    {1.5, 1022, "+1.50"},
    {-1.5, 1022, "-1.50"},
    {1234.5, 1061, "+1,234.5"},
    {-0.001, 1002, "-0.00"},
    {3.14159, 1203, "3.142"},
    {0.1, 1017, "0.10000000000000001"},
    // k, m, b scaling.
    {1234567.0, 1121, "1.2m"},
    {999.0, 1121, "999.0"},
    {-5000.0, 1121, "-5000.0"},
    {1500.0, 1101, "+1.5k"},
    {2.5e9, 1121, "2.5b"},
    {5e12, 1120, "5000b"},
    // Significant digits.
    {123.456, 1143, "123.5"},
    {0.00123456, 1143, "0.001235"},
    {0.0, 1143, "0"},
    {98765.4321, 1141, "98765"},
    {0.5, 1160, "+0.5"},
    {1.0, 1168, ""},
    {1.0, 1169, ""},
    // Trimmed decimals.
    {2.5, 1176, "2.5"},
    {3.0, 1176, "3"},
    {1.25, 1181, "+1.25"},
    {-0.125, 1179, "-0.125"},
    {3.99999999, 1176, "4"},
    {1.0, 1188, ""},
    // Prices in 1/200 and 1/400.
    {99.5, 1220, "99.50"},
    {99.505, 1220, "99.50+"},
    {99.5025, 1221, "99.50.1"},
    {99.505, 1221, "99.50+"},
    {99.5075, 1221, "99.50.3"},
    {99.9999, 1221, "100.00"},
    // Fractions.
    {99.4375, 1303, "99\"07"},
    {99.375, 1302, "99'3"},
    {99.0, 1302, "99'0"},
    {99.5, 1304, "99-16"},
    {-99.5, 1304, "-99-16"},
    {0.5, 1300, "1/2"},
    {7.0, 1300, "7"},
    {99.375, 1305, "99-24/64"},
    {99.999, 1307, "100"},
    {1.5, 1320, "+1-1/2"},
    {2.5, 1401, "2-1/2"},
    {2.75, 1401, "2-3/4"},
    {2.0, 1401, "2"},
    {99.125, 1407, "99-1/8"},
    {0.25, 1421, "+1/4"},
    {99.51953125, 1504, "99-16.5"},
    {99.515625, 1504, "99-16+"},
    {99.5, 1504, "99-16"},
    {99.75, 1601, "99\xBE"},
    {99.25, 1601, "99\xBC"},
    {99.5, 1601, "99\xBD"},
    {99.5, 1600, "99\xBD"},
    {0.5, 1600, "\xBD"},
    {99.0, 1601, "99"},
    {1.5, 1620, "+1\xBD"},
    {99.25, 1602, "99\xBC"},
    {99.125, 1602, ""},
    // Percentages.
    {0.1234, 5002, "12.34"},
    {12.345, 5042, "1,234.50"},
    {0.995, 5304, "99-16"},
    // Overflow, and families without a format.
    {1e21, 1002, "OVERFLOW"},
    {-1e21, 1042, "OVERFLOW"},
    {1e21, 1121, "OVERFLOW"},
    {1e21, 1304, "OVERFLOW"},
    {1e21, 1601, "OVERFLOW"},
    {1e19, 5002, "OVERFLOW"},
    {1e20, 1000, "100000000000000000000"},
    {1e19, 1304, "OVERFLOW"},
    {9e18, 1304, "9000000000000000000-00"},
    {std::numeric_limits<double>::infinity(), 1002, "OVERFLOW"},
    {std::numeric_limits<double>::quiet_NaN(), 1002, ""},
    {1.0, 1080, ""},
    {1.0, 1700, ""},
    {1.0, 1999, ""},
    // Dates, table B.
    {kJuly20, 2000, "7/20/18"},
    {kJuly20, 2001, "7/20/2018"},
    {kJuly20, 2002, "07/20/18"},
    {kJuly20, 2003, "07/20/2018"},
    {kJuly20, 2020, "J.20.18"},
    {kJuly20, 2021, "072018"},
    {kJuly20, 2030, "Jul 20, 18"},
    {kJuly20, 2031, "Jul 20, 2018"},
    {kJuly20, 2032, "July 20, 18"},
    {kJuly20, 2033, "20-Jul-2018"},
    {kJuly20, 2100, "7/20"},
    {kJuly20, 2102, "07/20"},
    {kJuly20, 2120, "J.20"},
    {kJuly20, 2121, "0720"},
    {kJuly20, 2130, "Jul 20"},
    {kJuly20, 2132, "July 20"},
    {kJuly20, 2200, "7/18"},
    {kJuly20, 2201, "7/2018"},
    {kJuly20, 2202, "07/18"},
    {kJuly20, 2203, "07/2018"},
    {kJuly20, 2220, "J.18"},
    {kJuly20, 2221, "0718"},
    {kJuly20, 2230, "Jul 18"},
    {kJuly20, 2231, "Jul 2018"},
    {kJuly20, 2232, "July 2018"},
    {kJuly20, 2240, "Fri 7/20/18"},
    {kJuly20, 2241, "Fri 07/20/18"},
    {kJuly20, 2242, "Fri Jul 20, 18"},
    {kJuly20, 2243, "Fri Jul 20, 2018"},
    {kJuly20, 2244, "Friday July 20, 2018"},
    {kJuly20, 2245, "Fri 7/20"},
    {kJuly20, 2246, "Fri 07/20"},
    {kJuly20, 2247, "Fri Jul 20"},
    {kJuly20, 2249, "Friday July 20"},
    {kJuly20, 2250, "20"},
    {kJuly20, 2251, "20"},
    {kJuly20, 2260, "7"},
    {kJuly20, 2262, "07"},
    {kJuly20, 2261, "J"},
    {kJuly20, 2263, "Jul"},
    {kJuly20, 2264, "July"},
    {kJuly20, 2270, "18"},
    {kJuly20, 2271, "2018"},
    {kJuly20, 2280, "F"},
    {kJuly20, 2281, "Fri"},
    {kJuly20, 2282, "Friday"},
    {kJuly20, 2290, "29"},
    {kJuly20, 2291, "29"},
    {kJuly20, 2292, "WK 29"},
    {kJuly20, 2293, "Week 29"},
    {Serial(2018, 1, 6), 2292, "WK 1"},
    {Serial(2018, 12, 31), 2292, "WK 52"},
    {Serial(2018, 1, 6), 2291, "01"},
    {Serial(2018, 2, 3), 2264, "Febuary"},
    {Serial(2003, 2, 3), 2000, "2/3/03"},
    {Serial(1901, 1, 1), 2003, "01/01/1901"},
    {Serial(2999, 12, 31) + 0.75, 2001, "12/31/2999"},
    {366.0, 2001, ""},
    {401769.0, 2001, ""},
    {-5.0, 2001, ""},
    {kJuly20, 2002, "07/20/18"},
    {kJuly20, 2099, ""},
    // Times of day, table C.
    {kEvening, 3000, "21:05:07"},
    {kEvening, 3001, "9:05:07 P"},
    {kEvening, 3002, "9:05:07 PM"},
    {kEvening, 3003, "210507"},
    {kEvening, 3004, "9:05:07 P"},
    {kEvening, 3005, "9:05:07 PM"},
    {kEvening, 3010, "21:05:07"},
    {kEvening, 3011, "09:05:07 P"},
    {kEvening, 3012, "09:05:07 PM"},
    {kEvening, 3013, "210507"},
    {kEvening, 3014, "09:05:07 P"},
    {kEvening, 3015, "09:05:07 PM"},
    {kEvening, 3020, "21:05"},
    {kEvening, 3021, "9:05 P"},
    {kEvening, 3022, "9:05 PM"},
    {kEvening, 3023, "2105"},
    {kEvening, 3024, "9:05 P"},
    {kEvening, 3025, "9:05 PM"},
    {kEvening, 3030, "21:05"},
    {kEvening, 3031, "09:05 P"},
    {kEvening, 3032, "09:05 PM"},
    {kEvening, 3033, "2105"},
    {kEvening, 3034, "09:05 P"},
    {kEvening, 3035, "09:05 PM"},
    {kEvening, 3050, "21:05:07:123"},
    {kEvening, 3051, "21:05:07.1"},
    {kEvening, 3052, "21:05:07.12"},
    {kEvening, 3053, "21:05:07.123"},
    {kJuly20 + kEvening, 3000, "21:05:07"},
    {kMorning, 3001, "9:05:07"},
    {kMorning, 3002, "9:05:07"},
    {kMorning, 3004, "9:05:07 A"},
    {kMorning, 3005, "9:05:07 AM"},
    {kMorning, 3011, "09:05:07"},
    {kMorning, 3015, "09:05:07 AM"},
    {TimeOfDay(0, 30, 0, 0), 3002, "12:30:00"},
    {TimeOfDay(0, 30, 0, 0), 3005, "12:30:00 AM"},
    {TimeOfDay(12, 0, 0, 0), 3001, "12:00:00 P"},
    {TimeOfDay(21, 5, 7, 960), 3051, "21:05:07.9"},
    {TimeOfDay(21, 5, 7, 996), 3052, "21:05:07.99"},
    {TimeOfDay(21, 5, 7, 5), 3050, "21:05:07:5"},
    {TimeOfDay(21, 5, 7, 5), 3053, "21:05:07.005"},
    {-0.25, 3000, "-6:00:00"},
    {kEvening, 3006, ""},
    {kEvening, 3040, ""},
    // Durations.
    {kSpan, 3100, "1 2:03"},
    {kSpan, 3101, "1 2:03:04"},
    {kSpan, 3102, "1 2:03:04:005"},
    {kSpan, 3103, "26:03"},
    {kSpan, 3104, "26:03:04"},
    {kSpan, 3105, "26:03:04:005"},
    {kSpan, 3106, "1563:04"},
    {kSpan, 3107, "1563:04:005"},
    {kSpan, 3150, "1d 2h 3m"},
    {kSpan, 3151, "1d 2h 3m 4s"},
    {kSpan, 3152, "1d 2h 3m 4s 5ms"},
    {kSpan, 3153, "26h 3m"},
    {kSpan, 3154, "26h 3m 4s"},
    {kSpan, 3155, "26h 3m 4s 5ms"},
    {kSpan, 3156, "1563m 4s"},
    {kSpan, 3157, "1563m 4s 5ms"},
    {-0.5, 3151, "-12h 0m 0s"},
    {TimeOfDay(0, 0, 4, 5), 3100, "0:00"},
    {TimeOfDay(0, 0, 4, 5), 3101, "0:04"},
    {TimeOfDay(0, 0, 4, 5), 3102, "4:005"},
    {TimeOfDay(0, 0, 4, 5), 3150, "0m"},
    {TimeOfDay(0, 0, 4, 5), 3151, "4s"},
    {TimeOfDay(0, 0, 4, 5), 3152, "4s 5ms"},
    {TimeOfDay(0, 0, 0, 7), 3152, "7ms"},
    {TimeOfDay(0, 3, 4, 5), 3102, "3:04:005"},
    {TimeOfDay(2, 3, 4, 5), 3101, "2:03:04"},
    {TimeOfDay(2, 3, 4, 5), 3150, "2h 3m"},
    {kSpan, 3199, ""},
    // A value less than half a millisecond below a whole day is that day at 00:00, as a time
    // rounded to the millisecond is: a valid value never shows as an empty text, and a date shown
    // beside the time is the day the time rolled into. A date alone is the day the value lies in.
    {0.99999999999, 3000, "0:00:00"},
    {0.99999999999, 3002, "12:00:00"},
    {0.99999999999, 3151, "1d 0h 0m 0s"},
    {kJuly20 + 0.99999999999, 20013000, "7/21/2018 0:00:00"},
    {kJuly20 + 0.99999999999, 30002001, "0:00:00 7/21/2018"},
    {kJuly20 + 0.99999999999, 20023053, "07/21/18 00:00:00.000"},
    {kJuly20 + 0.99999999999, 2001, "7/20/2018"},
    {kJuly20 + 0.9999999942, 20013053, "7/20/2018 23:59:59.999"},
    {2e6, 3000, ""},
    {std::numeric_limits<double>::quiet_NaN(), 3000, ""},
    // Two parts.
    {43301.878554, 20013000, "7/20/2018 21:05:07"},
    {kJuly20 + kEvening, 20023053, "07/20/18 21:05:07.123"},
    {kJuly20 + kEvening, 20011700, "7/20/2018"},
    {kJuly20 + kEvening, 17003000, " 21:05:07"},
    {kJuly20 + kEvening, 10023000, "43301.88 21:05:07"},
    {400000.0 * 3, 20013000, ""},
};

// Holds no state; the parameter is the name of the locale to install.
class ValueFormatTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ValueFormatTest, FormatsEveryCodeFamily) {
    ScopedLocale locale(GetParam());
    // ASSERT, not EXPECT: without the locale the checks below would run under the old one and
    // prove nothing.
    ASSERT_TRUE(locale.Installed()) << "locale " << GetParam() << " is missing; scripts/setup installs it";
    const ValueFormat& format = ValueFormat::Instance();
    // The loop uses EXPECT, so one run reports every failing row, with its code and value to find
    // it by.
    for (const FormatCase& c : kCases)
        EXPECT_EQ(format.FormatValue(c.value, c.code), c.text) << "code " << c.code << " value " << c.value;
}

TEST_P(ValueFormatTest, DayFirstOrder) {
    ScopedLocale locale(GetParam());
    // Set before the formatter is built, so the order applies whether it is read at construction
    // or at each call. Codes without a day, such as 2201, and those with a fixed order, such as
    // 2033, give the same text as with month first.
    MonthOrder dayFirst(false);
    const ValueFormat format;
    const FormatCase cases[] = {
        {43301.878554, 20013000, "20/7/2018 21:05:07"},
        {kJuly20, 2000, "20/7/18"},
        {kJuly20, 2003, "20/07/2018"},
        {kJuly20, 2020, "20.J.18"},
        {kJuly20, 2021, "200718"},
        {kJuly20, 2030, "20 Jul, 18"},
        {kJuly20, 2032, "20 July, 18"},
        {kJuly20, 2033, "20-Jul-2018"},
        {kJuly20, 2100, "20/7"},
        {kJuly20, 2120, "20.J"},
        {kJuly20, 2130, "20 Jul"},
        {kJuly20, 2201, "7/2018"},
        {kJuly20, 2240, "Fri 20/7/18"},
        {kJuly20, 2242, "Fri 20 Jul, 18"},
        {kJuly20, 2244, "Friday 20 July, 2018"},
        {kJuly20, 2247, "Fri 20 Jul"},
        {kJuly20, 2249, "Friday 20 July"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(format.FormatValue(c.value, c.code), c.text) << "code " << c.code;
}

TEST_P(ValueFormatTest, LocalTimeCodesConvertFromUtc) {
    ScopedLocale locale(GetParam());
    // Fixes the time zone rule for this test, so the result does not depend on the machine it runs
    // on.
    ScopedTimeZoneRule zone(kEasternRule);
    const ValueFormat& format = ValueFormat::Instance();
    const double utc = kJuly20 + kEvening; // 17:05:07.123 in New York
    // The 4000 codes give the same layouts as the 3000 codes, after conversion to local time. In
    // July the shift is four hours, so 21:05:07 becomes 17:05:07.
    EXPECT_EQ(format.FormatValue(utc, 4000), "17:05:07");
    EXPECT_EQ(format.FormatValue(utc, 4053), "17:05:07.123");
    EXPECT_EQ(format.FormatValue(utc, 20014000), "7/20/2018 17:05:07");
    // The date part moves along with the time: 2:00 on the 20th in UTC is still 10 PM on the 19th
    // locally, although 2001 by itself is not a local code.
    EXPECT_EQ(format.FormatValue(kJuly20 + TimeOfDay(2, 0, 0, 0), 20014002), "7/19/2018 10:00:00 PM");
    // A value with no valid date gives an empty text here too, not an exception.
    EXPECT_EQ(format.FormatValue(-1.0, 20014000), "");
}

TEST_P(ValueFormatTest, DateAndTimeEntryPoints) {
    ScopedLocale locale(GetParam());
    const ValueFormat& format = ValueFormat::Instance();
    // Month 6 is July, because KQDate counts from 0.
    EXPECT_EQ(format.FormatDate(KQDate(2018, 6, 20), 2243), "Fri Jul 20, 2018");
    KQTime span;
    span.SetDays(1);
    span.Set(2, 3, 4);
    EXPECT_EQ(format.FormatTime(span, 3151), "1d 2h 3m 4s");
    EXPECT_EQ(format.FormatInt(-1234567, 1040), "-1,234,567");
    EXPECT_EQ(format.FormatDateTime(43301.878554, 20013000), "7/20/2018 21:05:07");
}

INSTANTIATE_TEST_SUITE_P(Locales, ValueFormatTest, ::testing::Values("C.UTF-8", "de_DE.UTF-8"));

TEST(ValueFormatCodeTest, InvalidPartsAreRejected) {
    const ValueFormat& format = ValueFormat::Instance();
    // In a two-part code either half can be the bad one: 9993000 fails through its first part 999,
    // and 20009999 through its second, 9999.
    for (int32_t code :
         {999, 9993000, 1204, 1222, 1308, 1400, 1408, 1503, 5622, 9999, -1000, 20009999, 2147483647}) {
        try {
            format.FormatValue(1.0, code);
            // Reached only when nothing was thrown, so a code accepted by mistake is reported and
            // the loop goes on.
            ADD_FAILURE() << code;
        } catch (const ValueException& e) {
            EXPECT_EQ(e.GetExceptionId(), 2) << code;
        }
    }
    EXPECT_NO_THROW(format.FormatValue(1.0, 1700));
    // A second part of 0 means there is none. 0 is still invalid as a code of its own.
    EXPECT_NO_THROW(format.FormatValue(1.0, 20010000));
}

// The cases sit in pairs on either side of a boundary, such as 1203 and 1204 or 5621 and 5622.
// Valid does not mean that the code shows something: 1700 is accepted and gives an empty text.
TEST(ValueFormatCodeTest, ValidCodeSet) {
    const std::pair<int32_t, bool> cases[] = {
        {999, false},  {1000, true},  {1203, true},  {1204, false}, {1219, false}, {1220, true},
        {1221, true},  {1222, false}, {1299, false}, {1300, true},  {1307, true},  {1308, false},
        {1319, false}, {1320, true},  {1327, true},  {1328, false}, {1400, false}, {1401, true},
        {1407, true},  {1420, false}, {1421, true},  {1427, true},  {1428, false}, {1503, false},
        {1504, true},  {1505, false}, {1599, false}, {1600, true},  {3333, true},  {5621, true},
        {5622, false}, {0, false},
    };
    for (const auto& [code, valid] : cases)
        EXPECT_EQ(ValueFormat::IsValidCode(code), valid) << code;
}

TEST(ValueFormatRoundTest, RoundsToWhatTheCodeShows) {
    // Each code rounds to the smallest step it can show. Code 1504 shows eighths of a 32nd, so
    // 99.51 * 256 = 25474.56 becomes 25475 / 256 = 99.51171875. Percent codes round the
    // percentage: 0.12346 is 12.346, shown as 12.35, hence 0.1235. Halves go away from zero, as
    // -2.5 to -3 shows. Codes that show no number, such as 2000 and 1700, return the value
    // unchanged.
    const struct {
        double value;
        int32_t code;
        double rounded;
    } cases[] = {
        {1234.56, 1000, 1235.0},    {-2.5, 1000, -3.0},
        {99.3, 1302, 99.25},        {1234567.0, 1121, 1200000.0},
        {1234.5678, 1002, 1234.57}, {-1234.5678, 1042, -1234.57},
        {99.51, 1504, 99.51171875}, {2.3, 1401, 2.25},
        {0.12346, 5002, 0.1235},    {99.7, 1601, 99.75},
        {99.7, 1600, 99.5},         {99.5049, 1220, 99.505},
        {123.4567, 1142, 123.457},  {1.23456, 1160, 1.2},
        {1500.0, 1100, 2000.0},     {2.5e9, 1120, 3e9},
        {7.0, 2000, 7.0},           {7.25, 1700, 7.25},
        {7.25, 1080, 7.25},         {1.0 / 3.0, 1019, 1.0 / 3.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ValueFormat::RoundForFormat(c.value, c.code), c.rounded, 1e-9)
            << c.code << " " << c.value;
}

TEST(ValueFormatParseTest, ReadsMonthDayYear) {
    const ValueFormat& format = ValueFormat::Instance();
    // The number of slashes decides the meaning. "7/20" is month and year, so July 2020 with day
    // 1, while "7/20/" is month and day with an empty year, read as 1970. Anything after a space
    // in the year is ignored.
    const struct {
        const char* text;
        KQDate date;
    } cases[] = {
        {"7/20/2018", KQDate(2018, 6, 20)},    {"7/20/", KQDate(1970, 6, 20)},
        {"7/20", KQDate(2020, 6, 1)},          {"7/20/18", KQDate(2018, 6, 20)},
        {"07/20/99", KQDate(1999, 6, 20)},     {"7/20/2018 12:00", KQDate(2018, 6, 20)},
        {" 12/31/2999", KQDate(2999, 11, 31)}, {"2/29/2000", KQDate(2000, 1, 29)},
        {"1/1/1901", KQDate(1901, 0, 1)},
    };
    for (const auto& c : cases) {
        KQDate date;
        format.ParseDate(date, c.text);
        // Comparing serials makes a failure print two numbers.
        EXPECT_EQ(date.AsSerial(), c.date.AsSerial()) << c.text;
    }
}

TEST(ValueFormatParseTest, RejectsWhatIsNoDate) {
    const ValueFormat& format = ValueFormat::Instance();
    for (const char* text : {"", "20180720", "13/1/2018", "0/1/2018", "/1/2018", "2/30/2018", "2/29/2001",
                             "1/0/2018", "1/1/1900", "1/1/3000", "x/y/z", "99999999999999999999/1/2018"}) {
        // The date starts with a valid value, so the last check can show that a failed parse
        // leaves the caller's date untouched.
        KQDate date(2001, 1, 1);
        EXPECT_THROW(format.ParseDate(date, text), ValueException) << text;
        EXPECT_EQ(date.AsSerial(), KQDate(2001, 1, 1).AsSerial()) << text;
    }
}

TEST(ValueFormatParseTest, ReadsAtMostFortyNineCharactersOfTheMonth) {
    KQDate date;
    // With 48 spaces the 7 is the 49th character and is still read. One more space pushes it to
    // the 50th, the month has no digit left, and the parse throws.
    ValueFormat::Instance().ParseDate(date, std::string(48, ' ') + "7/20/2018");
    EXPECT_EQ(date.GetMonth(), 6);
    EXPECT_THROW(ValueFormat::Instance().ParseDate(date, std::string(49, ' ') + "7/20/2018"), ValueException);
}

// Reads back what a number code showed, for the round-trip table.
double ReadShown(std::string text, int32_t code) {
    double scale = 1.0;
    // Percent codes are the number codes plus 4000: 5304 is read like 1304, and the result is
    // multiplied by 0.01.
    if (code >= 5000) {
        scale = 0.01;
        code -= 4000;
    }
    double sign = 1.0;
    // The sign must go first, because a dash also separates whole and fraction: in "-99-16" the
    // search for a dash has to find the second one. from_chars would not accept a leading plus
    // either.
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        sign = text[0] == '-' ? -1.0 : 1.0;
        text.erase(0, 1);
    }
    // Uses from_chars because it ignores the locale, unlike strtod. It stops quietly at the first
    // character it cannot use, so the end pointer is checked as well: "12x" would otherwise pass
    // as 12.
    auto number = [](std::string_view s) {
        double v = 0.0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        EXPECT_EQ(r.ec, std::errc()) << s;
        EXPECT_EQ(r.ptr, s.data() + s.size()) << s;
        return v;
    };
    double value = 0.0;
    if (code < 1220) {
        double multiplier = 1.0;
        // Needs at least one character, so this branch is for codes that show a text for the
        // value.
        const char last = text.back();
        if (last == 'k' || last == 'm' || last == 'b') {
            // The letter is a factor: "1.2m" is 1.2 * 1e6. It has to be removed before number sees
            // the text.
            multiplier = last == 'k' ? 1e3 : last == 'm' ? 1e6 : 1e9;
            text.pop_back();
        }
        // Thousands separators would end the parse early: "1,234.57" would be read as 1.
        std::erase(text, ',');
        value = number(text) * multiplier;
    } else if (code == 1504) {
        // Whole, 32nds and eighths of a 32nd: "99-16.5" is 99 + (16 * 8 + 5) / 256 = 99.51953125.
        const size_t dash = text.find('-');
        double eighths = 0.0;
        std::string ticks = text.substr(dash + 1);
        if (ticks.back() == '+') {
            // A plus stands for half a 32nd, which is four eighths. It takes the place of ".4".
            eighths = 4;
            ticks.pop_back();
        } else if (ticks.find('.') != std::string::npos) {
            eighths = number(ticks.substr(ticks.find('.') + 1));
            ticks.resize(ticks.find('.'));
        }
        value = number(text.substr(0, dash)) + (number(ticks) * 8 + eighths) / 256.0;
    } else if (code == 1302 || code == 1303 || code == 1304) {
        // The mark depends on the code, as does the denominator: 99"07 under 1303 is 99 + 7/16 =
        // 99.4375.
        const size_t mark = text.find_first_of("'\"-");
        const double denominator = code == 1302 ? 8 : code == 1303 ? 16 : 32;
        value = number(text.substr(0, mark)) + number(text.substr(mark + 1)) / denominator;
    } else if (code >= 1600) {
        // Converted to unsigned because plain char may be signed, and then the bytes from 0xBC up
        // would be negative and miss the range below.
        const unsigned char last = static_cast<unsigned char>(text.back());
        double quarters = 0.0;
        if (last >= 0xBC && last <= 0xBE) {
            // The bytes for one, two and three quarters are consecutive, so subtracting 0xBB gives
            // the count: 0xBE is 3.
            quarters = last - 0xBB;
            text.pop_back();
        }
        // A value below 1 may be the fraction byte alone, leaving no whole number to parse.
        value = (text.empty() ? 0.0 : number(text)) + quarters / 4.0;
    } else {
        const size_t slash = text.find('/');
        // A whole number is written without a fraction, as in "7".
        if (slash == std::string::npos) {
            value = number(text);
        } else {
            const size_t dash = text.find('-');
            // Without a dash there is no whole part and the numerator starts the text, as in
            // "1/2". With one, "99-24/64" is 99 + 24/64 = 99.375.
            const size_t numeratorAt = dash == std::string::npos ? 0 : dash + 1;
            const double whole = dash == std::string::npos ? 0.0 : number(text.substr(0, dash));
            value = whole +
                    number(text.substr(numeratorAt, slash - numeratorAt)) / number(text.substr(slash + 1));
        }
    }
    // The sign covers whole and fraction together: "-99-16" is -(99 + 0.5), not -99 + 0.5.
    return sign * value * scale;
}

TEST_P(ValueFormatTest, WhatIsShownReadsBackAsTheRoundedValue) {
    ScopedLocale locale(GetParam());
    const ValueFormat& format = ValueFormat::Instance();
    const double values[] = {0.0,        0.3,          1.2345678,  99.51953125,
                             -2.7182818, 1234.5678901, 98765.4321, 1234567.891};
    // A code can join this list only if ReadShown knows its notation. The "99.50+" of code 1220,
    // for one, has no branch there.
    const int32_t codes[] = {1000, 1001, 1002, 1004, 1008, 1022, 1042, 1044, 1062, 1200, 1202, 1300, 1301,
                             1302, 1303, 1304, 1305, 1306, 1307, 1320, 1327, 1401, 1402, 1403, 1404, 1405,
                             1406, 1407, 1421, 1427, 1504, 1600, 1601, 1620, 1621, 5002, 5042, 5304, 5401};
    for (int32_t code : codes) {
        for (double value : values) {
            const std::string text = format.FormatValue(value, code);
            const double expected = ValueFormat::RoundForFormat(value, code);
            // The tolerance grows with the value, since a double near 1234567 carries fewer
            // decimals than one near 1. The lower bound of 1.0 keeps it from vanishing when 0 is
            // expected.
            EXPECT_NEAR(ReadShown(text, code), expected, 1e-9 * std::max(1.0, std::fabs(expected)))
                << "code " << code << " value " << value << " text " << text;
        }
    }
    const int32_t scaledCodes[] = {1100, 1101, 1103, 1121, 1122};
    for (int32_t code : scaledCodes) {
        for (double value : values) {
            if (value < 0.0)
                continue; // negative values are not scaled, so they round by their own unit
            const std::string text = format.FormatValue(value, code);
            EXPECT_NEAR(ReadShown(text, code), ValueFormat::RoundForFormat(value, code), 1e-6)
                << "code " << code << " value " << value << " text " << text;
        }
    }
}

TEST_P(ValueFormatTest, ParsedDatesRoundTrip) {
    ScopedLocale locale(GetParam());
    const ValueFormat& format = ValueFormat::Instance();
    // Codes 2001 and 2003 write four-digit years, so dates can come from the whole range,
    // including its first and last day.
    const KQDate fullYears[] = {KQDate(1901, 0, 1), KQDate(1969, 11, 31), KQDate(2018, 6, 20),
                                KQDate(2000, 1, 29), KQDate(2999, 11, 31)};
    // Two-digit years are read as 1970 to 2069, so only dates in that window survive the trip. 31
    // December 1969 would come back as 2069.
    const KQDate windowYears[] = {KQDate(1970, 0, 1), KQDate(1999, 11, 31), KQDate(2018, 6, 20),
                                  KQDate(2069, 5, 15)};
    for (int32_t code : {2001, 2003}) {
        for (const KQDate& date : fullYears) {
            KQDate parsed;
            format.ParseDate(parsed, format.FormatDate(date, code));
            EXPECT_EQ(parsed.AsSerial(), date.AsSerial()) << code;
        }
    }
    for (int32_t code : {2000, 2002}) {
        for (const KQDate& date : windowYears) {
            KQDate parsed;
            format.ParseDate(parsed, format.FormatDate(date, code));
            EXPECT_EQ(parsed.AsSerial(), date.AsSerial()) << code;
        }
    }
    // A date with a time: the year stops at the space.
    KQDate parsed;
    // Formats as "7/20/2018 21:05:07"; the result is the bare day 43301, without the time.
    format.ParseDate(parsed, format.FormatValue(43301.878554, 20013000));
    EXPECT_EQ(parsed.AsSerial(), 43301);
}

} // namespace
} // namespace TheTovrik
