/*
 * Checks the conversion of UTC instants to local time by zone rules, and the choice of the current
 * date in a zone. Rows of a shared table pair an instant with the expected civil time: one test
 * runs them all through TimeZone objects, another runs the zone 13 rows through GetTransition with
 * no rules while a Central European rule is installed for the machine. At builds the inputs and
 * CivilOf reduces results to comparable, printable fields. The tests for the current date replace
 * the wall clock, so they do not depend on when they run.
 */
#include "util/TimeZone.h"

#include "ScopedTimeZoneRule.h"
#include "platform/WallClock.h"
#include "util/KQDate.h"
#include "util/KQException.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

// Does no validation, so impossible dates such as 30 February reach the code under test, which the
// rejection test needs. The day of the week is not set here.
SystemTime At(int year, int month, int day, int hour, int minute, int second = 0, int ms = 0) {
    SystemTime t;
    t.year = static_cast<uint16_t>(year);
    t.month = static_cast<uint16_t>(month);
    t.day = static_cast<uint16_t>(day);
    t.hour = static_cast<uint16_t>(hour);
    t.minute = static_cast<uint16_t>(minute);
    t.second = static_cast<uint16_t>(second);
    t.milliseconds = static_cast<uint16_t>(ms);
    return t;
}

// Leaves out the day of the week, so a wrong one does not show up in these comparisons;
// FillsTheDayOfWeek checks it instead.
struct Civil {
    int year, month, day, hour, minute, second, ms;
    bool operator==(const Civil&) const = default;
};

Civil CivilOf(const SystemTime& t) {
    return {t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds};
}

// Lets gtest print readable values when a comparison fails. Numbers are not padded: 03:00 on 25
// March 2018 appears as 2018-3-25 3:0:0.0.
std::ostream& operator<<(std::ostream& os, const Civil& c) {
    return os << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":"
              << c.second << "." << c.ms;
}

struct ZoneCase {
    int zone;
    SystemTime utc;
    Civil local;
};

// Both daylight transitions of a European, a North American and a southern zone, and zones
// without daylight time, one minute before and at each transition.
const ZoneCase kZoneCases[] = {
    // Central Europe: daylight from the last Sunday of March 02:00 to the last Sunday of October 03:00.
    {13, At(2018, 3, 25, 0, 59, 59, 999), {2018, 3, 25, 1, 59, 59, 999}},
    {13, At(2018, 3, 25, 1, 0), {2018, 3, 25, 3, 0, 0, 0}},
    {13, At(2018, 10, 28, 0, 59, 30), {2018, 10, 28, 2, 59, 30, 0}},
    {13, At(2018, 10, 28, 1, 0), {2018, 10, 28, 2, 0, 0, 0}},
    {13, At(2018, 12, 31, 23, 30), {2019, 1, 1, 0, 30, 0, 0}},
    // Zone 12 keeps the European rules at bias 0.
    {12, At(2018, 7, 1, 12, 0), {2018, 7, 1, 13, 0, 0, 0}},
    {12, At(2018, 3, 25, 1, 59), {2018, 3, 25, 1, 59, 0, 0}},
    {12, At(2018, 3, 25, 2, 0), {2018, 3, 25, 3, 0, 0, 0}},
    {12, At(2018, 10, 28, 1, 59), {2018, 10, 28, 2, 59, 0, 0}},
    {12, At(2018, 10, 28, 2, 0), {2018, 10, 28, 2, 0, 0, 0}},
    // US Eastern: daylight from the 2nd Sunday of March to the 1st Sunday of November, 02:00.
    {6, At(2018, 1, 15, 17, 0), {2018, 1, 15, 12, 0, 0, 0}},
    {6, At(2018, 3, 11, 6, 59), {2018, 3, 11, 1, 59, 0, 0}},
    {6, At(2018, 3, 11, 7, 0), {2018, 3, 11, 3, 0, 0, 0}},
    {6, At(2018, 11, 4, 5, 59), {2018, 11, 4, 1, 59, 0, 0}},
    {6, At(2018, 11, 4, 6, 0), {2018, 11, 4, 1, 0, 0, 0}},
    {6, At(2019, 3, 10, 7, 0), {2019, 3, 10, 3, 0, 0, 0}},
    // Zone 5: standard from the last Sunday of October 01:00, daylight from the 1st Sunday of April.
    {5, At(2018, 4, 1, 7, 59), {2018, 4, 1, 1, 59, 0, 0}},
    {5, At(2018, 4, 1, 8, 0), {2018, 4, 1, 3, 0, 0, 0}},
    {5, At(2018, 10, 28, 5, 59), {2018, 10, 28, 0, 59, 0, 0}},
    {5, At(2018, 10, 28, 6, 0), {2018, 10, 28, 0, 0, 0, 0}},
    // Southern hemisphere: daylight over the year end (zone 27, bias -600).
    {27, At(2018, 1, 15, 0, 0), {2018, 1, 15, 11, 0, 0, 0}},
    {27, At(2018, 3, 3, 14, 59), {2018, 3, 4, 1, 59, 0, 0}},
    {27, At(2018, 3, 3, 15, 0), {2018, 3, 4, 1, 0, 0, 0}},
    {27, At(2018, 7, 1, 0, 0), {2018, 7, 1, 10, 0, 0, 0}},
    {27, At(2018, 10, 27, 15, 59), {2018, 10, 28, 1, 59, 0, 0}},
    {27, At(2018, 10, 27, 16, 0), {2018, 10, 28, 3, 0, 0, 0}},
    // No daylight time.
    {8, At(2018, 3, 11, 7, 0), {2018, 3, 11, 3, 0, 0, 0}},
    {8, At(2018, 7, 1, 12, 0), {2018, 7, 1, 8, 0, 0, 0}},
    {22, At(2018, 7, 1, 20, 0), {2018, 7, 2, 1, 30, 0, 0}},
    {0, At(2018, 1, 1, 5, 0), {2017, 12, 31, 19, 0, 0, 0}},
};

// Zone 6 shows the arithmetic: its bias is 300 minutes and its daylight bias -60, so 07:00 UTC on
// 11 March 2018 loses 240 minutes and gives 03:00, while 06:59 still loses 300 and gives 01:59. In
// autumn two instants can share one local time, which is why the rows start from UTC.
TEST(TimeZoneTest, ConvertsAroundBothTransitions) {
    for (const ZoneCase& c : kZoneCases) {
        SystemTime local;
        EXPECT_TRUE(TimeZone(c.zone).UtcToLocal(c.utc, local));
        EXPECT_EQ(CivilOf(local), c.local) << "zone " << c.zone << " at " << CivilOf(c.utc);
    }
}

TEST(TimeZoneTest, FillsTheDayOfWeek) {
    SystemTime local;
    TimeZone(13).UtcToLocal(At(2018, 3, 25, 1, 0), local);
    EXPECT_EQ(local.dayOfWeek, 0); // a Sunday
    // 20:00 UTC on Friday plus ten hours is 06:00 on Saturday, so the weekday has to come from the
    // local date and not from the input.
    TimeZone(27).UtcToLocal(At(2018, 7, 20, 20, 0), local);
    EXPECT_EQ(local.dayOfWeek, 6); // Saturday 2018-07-21 in that zone
}

TEST(TimeZoneTest, DefaultsToZoneTwelve) {
    EXPECT_EQ(TimeZone().GetIndex(), 12);
    // 31 is the highest index accepted; 32 is rejected below.
    EXPECT_EQ(TimeZone(31).GetIndex(), 31);
}

TEST(TimeZoneTest, TableHoldsTheRuleRecords) {
    const auto& table = TimeZoneTable();
    // A bias is the number of minutes to subtract from UTC: 300 puts zone 6 five hours behind, and
    // -330 puts zone 22 five and a half hours ahead.
    EXPECT_EQ(table[6].bias, 300);
    EXPECT_EQ(table[6].daylightBias, -60);
    EXPECT_EQ(table[6].daylightDate.month, 3);
    // This is a week count, not a day of the month: the 2nd Sunday of March, which was the 11th in
    // 2018 and the 10th in 2019.
    EXPECT_EQ(table[6].daylightDate.day, 2);
    EXPECT_EQ(table[6].standardDate.month, 11);
    EXPECT_EQ(table[22].bias, -330);
    EXPECT_EQ(table[22].daylightBias, 0);
    // Month 0 goes with a zone that has no daylight time.
    EXPECT_EQ(table[22].daylightDate.month, 0);
    EXPECT_EQ(table[30].standardDate.hour, 0);
    for (const TimeZoneInformation& zone : table) {
        EXPECT_EQ(zone.standardBias, 0);
        EXPECT_EQ(zone.standardName[0], u'\0');
    }
}

TEST(TimeZoneTest, RejectsAZoneOutsideTheTable) {
    // The two values lie just outside the valid range of 0 to 31. The failure line is reached only
    // if the constructor returns normally.
    for (int index : {-1, 32}) {
        try {
            TimeZone zone(index);
            ADD_FAILURE() << index;
        } catch (const ValueException& e) {
            EXPECT_EQ(e.GetExceptionId(), 2);
        }
    }
}

TEST(TimeZoneTest, RejectsATimeThatIsNoInstant) {
    SystemTime local;
    // The static function reports an impossible time by returning false, with or without rules,
    // whereas UtcToLocal turns the same input into an OSException.
    EXPECT_FALSE(TimeZone::GetTransition(&TimeZoneTable()[6], At(2018, 2, 30, 0, 0), local));
    EXPECT_FALSE(TimeZone::GetTransition(&TimeZoneTable()[6], At(2018, 13, 1, 0, 0), local));
    EXPECT_FALSE(TimeZone::GetTransition(nullptr, At(2018, 1, 1, 24, 0), local));
    EXPECT_THROW(TimeZone(6).UtcToLocal(At(2018, 2, 30, 0, 0), local), OSException);
}

TEST(TimeZoneTest, WithoutRulesUsesTheMachineZoneAtThatInstant) {
    // Must stay in scope for the whole loop. The rows cover summer and winter, so the offset has
    // to follow the instant being converted and not the present one.
    ScopedTimeZoneRule machine(kCentralEuropeRule);
    for (const ZoneCase& c : kZoneCases) {
        if (c.zone != 13)
            continue;
        SystemTime local;
        EXPECT_TRUE(TimeZone::GetTransition(nullptr, c.utc, local));
        EXPECT_EQ(CivilOf(local), c.local) << CivilOf(c.utc);
    }
}

// KQDate counts months from 0, hence month - 1. The serial is widened to 64 bits before the
// multiplication, because the milliseconds of a 2018 date do not fit in 32 bits.
int64_t CivilUtcMs(int year, int month, int day, int hour, int minute) {
    const KQDate date(year, month - 1, day);
    return (static_cast<int64_t>(date.AsSerial()) - 25569) * 86400000 + (hour * 60 + minute) * 60000;
}

// dayStart is in minutes after local midnight, so 360 means 06:00. The months in expected count
// from 0: KQDate(2018, 6, 19) is 19 July.
struct TodayCase {
    int64_t utcMs;
    int dayStart;
    KQDate expected;
};

// The expected date is that of the local time less the day start. 05:59 less 360 minutes falls on
// the 19th, and 06:00 on the 20th less 3000 minutes, or 50 hours, is 04:00 on the 18th.
TEST(TimeZoneTest, TodayInZoneHonoursTheDayStart) {
    // Zone 6 is four hours behind UTC in July.
    const TodayCase cases[] = {
        {CivilUtcMs(2018, 7, 20, 9, 59), 360, KQDate(2018, 6, 19)},  // 05:59 local
        {CivilUtcMs(2018, 7, 20, 10, 0), 360, KQDate(2018, 6, 20)},  // 06:00 local
        {CivilUtcMs(2018, 7, 20, 4, 30), 0, KQDate(2018, 6, 20)},    // 00:30 local
        {CivilUtcMs(2018, 7, 21, 2, 0), 0, KQDate(2018, 6, 20)},     // 22:00 local, UTC is a day on
        {CivilUtcMs(2018, 7, 20, 10, 0), 3000, KQDate(2018, 6, 18)}, // a day start beyond one day
        {CivilUtcMs(2018, 7, 20, 3, 59), 0, KQDate(2018, 6, 19)},    // 23:59 local
    };
    for (const TodayCase& c : cases) {
        platform::ManualWallClock clock(c.utcMs);
        // Declared after the clock, so it is destroyed before the clock it refers to.
        platform::ScopedWallClock installed(clock);
        KQDate today;
        TimeZone(6).TodayInZone(today, c.dayStart);
        EXPECT_EQ(today.AsSerial(), c.expected.AsSerial()) << c.utcMs << " start " << c.dayStart;
    }
}

} // namespace
} // namespace TheTovrik
