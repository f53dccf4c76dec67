/*
 * Checks KQTime, a time span or point in time held as a number of days whose fraction is the time
 * of day. Tests set a value through one of the setters, then compare all parts at once through
 * FieldsOf(), or the raw number through AsDouble(). Refused input is checked through
 * TimeValueErrorOf(), where 1 goes with the whole days and 2 with the time of day.
 */
#include "util/KQTime.h"
#include "util/KQException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace TheTovrik {
namespace {

// Returns the exception's id, or 0 when nothing was thrown. An exception of another type passes
// through and fails the test.
int TimeValueErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ValueException& e) {
        return e.GetExceptionId();
    }
    return 0;
}

// The sign stands apart from the days because -0.25 has 0 days and would otherwise look like
// +0.25.
struct Fields {
    bool negative;
    int days, hours, minutes, seconds, millisecond;
    bool operator==(const Fields&) const = default;
};

Fields FieldsOf(const KQTime& t) {
    return {t.IsNegative(), t.GetDays(), t.GetHours(), t.GetMinutes(), t.GetSeconds(), t.GetMillisecond()};
}

// Lets a failed comparison print the parts in readable form.
std::ostream& operator<<(std::ostream& out, const Fields& f) {
    return out << (f.negative ? "-" : "+") << f.days << "d " << f.hours << ":" << f.minutes << ":"
               << f.seconds << "." << f.millisecond;
}

TEST(KQTimeTest, SerialsSplitIntoDaysAndTimeOfDay) {
    // Parts are rounded to the nearest millisecond. Half a millisecond is 0.5 / 86400000, about
    // 0.00000000579 days, so 0.0000000057 gives 0 and 0.0000000058 gives 1.
    const struct {
        double value;
        Fields expected;
    } cases[] = {
        {0.0, {false, 0, 0, 0, 0, 0}},
        {1.5, {false, 1, 12, 0, 0, 0}},
        {-0.25, {true, 0, 6, 0, 0, 0}},
        {43300.5 + 1.0 / 86400 + 0.25 / 86400, {false, 43300, 12, 0, 1, 250}},
        {0.0000000057, {false, 0, 0, 0, 0, 0}}, // below half a millisecond
        {0.0000000058, {false, 0, 0, 0, 0, 1}}, // above it
        {1000000.25, {false, 1000000, 6, 0, 0, 0}},
        // Less than half a millisecond before the next day: that day, at midnight.
        {1.99999999999, {false, 2, 0, 0, 0, 0}},
        {-3.9999999999, {true, 4, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const KQTime t(c.value);
        EXPECT_EQ(FieldsOf(t), c.expected);
    }
    EXPECT_EQ(KQTime(-0.25).AsDouble(), -0.25);
    EXPECT_EQ(KQTime(1.5).AsDouble(), 1.5);
}

TEST(KQTimeTest, EveryMillisecondOfADayRoundTrips) {
    // 997 shares no factor with 86400000, so the steps drift through all parts of the time; about
    // 86,660 instants are tried.
    for (int ms = 0; ms < 86400000; ms += 997) {
        const KQTime t(12345 + ms / 86400000.0);
        ASSERT_EQ(((t.GetHours() * 60 + t.GetMinutes()) * 60 + t.GetSeconds()) * 1000 + t.GetMillisecond(),
                  ms);
        // Compared exactly: a value that went through KQTime once must not change when it goes
        // through again.
        ASSERT_EQ(KQTime(t.AsDouble()).AsDouble(), t.AsDouble());
    }
}

TEST(KQTimeTest, OutOfRangeWholePartsAreRefusedBeforeAnythingIsStored) {
    // The second value is less than half a millisecond short of the next whole day, so it counts
    // as 1000001 days. The last one is already rounded to 1000001 by double arithmetic. NaN fails
    // every ordered comparison, so a range check has to be written to refuse it.
    for (double bad :
         {1000001.0, -1000000.999999999, 1e9, 2e9, 1e300, std::numeric_limits<double>::quiet_NaN(),
          std::numeric_limits<double>::infinity(), 999999.99999999999 + 1}) {
        KQTime t(5.5);
        EXPECT_EQ(TimeValueErrorOf([&] { t.SetFromDouble(bad); }), 1) << bad;
        // Still the starting 5.5, so a refused value changes nothing.
        EXPECT_EQ(FieldsOf(t), (Fields{false, 5, 12, 0, 0, 0}));
    }
    KQTime t;
    EXPECT_EQ(TimeValueErrorOf([&] { t.SetDays(1000001); }), 1);
    EXPECT_EQ(TimeValueErrorOf([&] { t.SetDays(2.5); }), 1);
    EXPECT_EQ(TimeValueErrorOf([&] { t.SetDays(-1); }), 1);
    t.SetDays(1000000);
    EXPECT_EQ(t.GetDays(), 1000000);
}

TEST(KQTimeTest, DayFractionLimits) {
    KQTime t;
    // The limit itself is refused. The 0.9999999942 below is 86399999.499 milliseconds, which
    // rounds down to 23:59:59.999 and not up to the next day.
    EXPECT_EQ(TimeValueErrorOf([&] { t.SetDayFraction(KQTime::kFractionLimit); }), 2);
    EXPECT_EQ(TimeValueErrorOf([&] { t.SetDayFraction(0.99999999999); }), 2);
    EXPECT_EQ(TimeValueErrorOf([&] { t.SetDayFraction(-0.1); }), 2);
    EXPECT_EQ(TimeValueErrorOf([&] { t.SetDayFraction(std::nan("")); }), 2);
    t.SetDayFraction(0.9999999942);
    EXPECT_EQ(FieldsOf(t), (Fields{false, 0, 23, 59, 59, 999}));
}

TEST(KQTimeTest, HourTwentyFourIsTheEndOfTheDay) {
    KQTime t;
    t.SetHour(24);
    EXPECT_EQ(TimeValueErrorOf([&] { t.SetMinute(1); }), 2);
    EXPECT_EQ(TimeValueErrorOf([&] { t.SetSecond(1); }), 2);
    EXPECT_EQ(TimeValueErrorOf([&] { t.SetMillisecond(1); }), 2);
    // Zero is accepted, as it does not move past the end of the day. The stored number stays just
    // below 1, so hour 24 does not turn into a further day.
    t.SetMinute(0);
    EXPECT_EQ(t.GetDayFraction(), 0.9999999942129629);
    EXPECT_EQ(t.AsDouble(), 0.9999999942129629);

    KQTime busy;
    // With 5 milliseconds already set, hour 24 would lie beyond the end of the day.
    busy.SetMillisecond(5);
    EXPECT_EQ(TimeValueErrorOf([&] { busy.SetHour(24); }), 2);
    EXPECT_EQ(TimeValueErrorOf([&] { busy.SetHour(25); }), 2);
    EXPECT_EQ(TimeValueErrorOf([&] { busy.SetHour(-1); }), 2);
    EXPECT_EQ(TimeValueErrorOf([&] { busy.SetMinute(60); }), 2);
    EXPECT_EQ(TimeValueErrorOf([&] { busy.SetSecond(60); }), 2);
    EXPECT_EQ(TimeValueErrorOf([&] { busy.SetMillisecond(1000); }), 2);

    KQTime s;
    EXPECT_EQ(TimeValueErrorOf([&] { s.Set(24, 1, 0); }), 2);
    EXPECT_EQ(TimeValueErrorOf([&] { s.Set(1, 60, 0); }), 2);
    s.SetMillisecond(7);
    // Set() drops the 7 milliseconds, which is why hour 24 is accepted here although SetHour(24)
    // is refused when milliseconds are set.
    s.Set(24, 0, 0);
    EXPECT_EQ(FieldsOf(s), (Fields{false, 0, 24, 0, 0, 0}));
    s.Set(13, 14, 15);
    EXPECT_EQ(FieldsOf(s), (Fields{false, 0, 13, 14, 15, 0}));
}

TEST(KQTimeTest, ArithmeticCrossesZeroAndDays) {
    KQTime t(0.25);
    // 0.25 - 0.5 is -0.25: six hours with a negative sign. Adding 24:30 to -6:00 then gives 18:30.
    t.AddHours(-12);
    EXPECT_EQ(FieldsOf(t), (Fields{true, 0, 6, 0, 0, 0}));
    t.AddMinutes(24 * 60 + 30);
    EXPECT_EQ(FieldsOf(t), (Fields{false, 0, 18, 30, 0, 0}));
    t.AddDays(2);
    EXPECT_EQ(FieldsOf(t), (Fields{false, 2, 18, 30, 0, 0}));
    t.SetNegative(true);
    EXPECT_DOUBLE_EQ(t.AsDouble(), -(2 + 18.5 / 24));
    t.SetNegative(false);
    EXPECT_FALSE(t.IsNegative());
    EXPECT_EQ(t.GetDays(), 2);
}

TEST(KQTimeTest, DateAndTimeJoinIntoAPointInTime) {
    KQTime point(0.75);
    point.SetDays(43301);
    EXPECT_EQ(point.AsDouble(), 43301.75);
    // The size of one double, so sign and parts are all worked out from the number.
    EXPECT_EQ(sizeof(KQTime), 8u);
}

} // namespace
} // namespace TheTovrik
