/*
 * Converts UTC to local time from a fixed table of zone rules, and derives the current date of a
 * zone from that. Calendar fields are turned into minutes since 1970, shifted by the zone's bias
 * and turned back into fields, so day, month and year roll over without special cases.
 * GetTransition does the conversion; UtcToLocal feeds it the table record of the zone, and
 * TodayInZone goes through UtcToLocal with the wall clock's time. The same rules apply to whatever
 * year is asked for. The table is built on first use and is constant afterwards.
 */
#include "util/TimeZone.h"

#include "platform/WallClock.h"
#include "util/FloorDivide.h"
#include "util/KQDate.h"
#include "util/KQException.h"

#include <cerrno>

namespace TheTovrik {

namespace {

constexpr int64_t kMinutesPerDay = 1440;
constexpr int32_t kLastOccurrence = 5;
// Added to the bias in daylight time; since UTC = local time + bias, a zone of 300 minutes goes to
// 240 and its clock moves one hour ahead.
constexpr int32_t kDaylightExtraBias = -60;

// Days since 1970-01-01 of a proleptic Gregorian date (month 1 to 12).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the end. 1970-01-01 becomes year 1969 with dayOfYear 306, in era 4 with
    // dayOfEra 135080: 4 * 146097 + 135080 - 719468 = 0.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil: splits the days into 400-year eras of 146097 days, then into a
// year, month and day counted from March. It fills in the weekday too and leaves the time of day
// at zero.
SystemTime CivilFromDays(int64_t days) {
    const int64_t shifted = days + 719468;
    const int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const int64_t dayOfEra = shifted - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    SystemTime civil;
    civil.year = static_cast<uint16_t>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    civil.month = static_cast<uint16_t>(month);
    civil.day = static_cast<uint16_t>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    // Day 0 was a Thursday, so 0 gives 4. The second form keeps the remainder from going negative
    // before 1970-01-01: day -4 gives 0 (Sunday) and day -5 gives 6 (Saturday).
    civil.dayOfWeek = static_cast<uint16_t>(days >= -4 ? (days + 4) % 7 : (days + 5) % 7 + 6);
    return civil;
}

bool IsLeap(int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int64_t DaysInMonth(int64_t year, int64_t month) {
    static constexpr int64_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// The range the platform structure accepts.
bool IsValidInstant(const SystemTime& t) {
    // The month is checked before DaysInMonth uses it as an array index. The weekday is not
    // checked, as the conversion does not read it from the input.
    return t.year >= 1601 && t.year <= 30827 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= DaysInMonth(t.year, t.month) && t.hour < 24 && t.minute < 60 && t.second < 60 &&
           t.milliseconds < 1000;
}

// Seconds and milliseconds are left out; FromMinutes copies them back from the input.
int64_t MinutesSinceEpoch(const SystemTime& t) {
    return DaysFromCivil(t.year, t.month, t.day) * kMinutesPerDay + t.hour * 60 + t.minute;
}

// The local minute of a transition in the given year: the n-th (or last) weekday of its month.
int64_t TransitionMinute(int64_t year, const SystemTime& rule) {
    const int64_t firstOfMonth = DaysFromCivil(year, rule.month, 1);
    const int64_t firstWeekday = CivilFromDays(firstOfMonth).dayOfWeek;
    // First matching weekday of the month, then whole weeks on top. March 2024 began on a Friday
    // (5): for Sunday the day is 1 + (0 - 5 + 7) % 7 = 3, and the second occurrence is the 10th.
    int64_t day = 1 + (rule.dayOfWeek - firstWeekday + 7) % 7;
    const int64_t occurrence = rule.day < 1 ? 1 : (rule.day > kLastOccurrence ? kLastOccurrence : rule.day);
    day += 7 * (occurrence - 1);
    // Occurrence 5 can run past the end of the month: in October 2024 the first Sunday is the 6th,
    // four weeks more give 34, and one step back gives the 27th.
    while (day > DaysInMonth(year, rule.month))
        day -= 7;
    return (firstOfMonth + day - 1) * kMinutesPerDay + rule.hour * 60 + rule.minute;
}

// Daylight time begins at its local standard time and ends at its local daylight time; both are
// compared here on the zone's standard clock.
bool IsDaylightTime(const TimeZoneInformation& rules, int64_t standardMinute) {
    if (rules.daylightDate.month == 0)
        return false;
    const int64_t year = CivilFromDays(FloorDivide(standardMinute, kMinutesPerDay)).year;
    const int64_t daylightBegins = TransitionMinute(year, rules.daylightDate);
    // The record gives this moment on the daylight clock. Adding the bias of -60 moves it to the
    // standard clock, so 02:00 becomes 01:00.
    const int64_t standardBegins = TransitionMinute(year, rules.standardDate) + rules.daylightBias;
    if (daylightBegins < standardBegins)
        return standardMinute >= daylightBegins && standardMinute < standardBegins;
    // Daylight time spans the new year here, as in a zone that begins it in October and ends it in
    // March, so the two ends of the year count.
    return standardMinute >= daylightBegins || standardMinute < standardBegins;
}

SystemTime FromMinutes(int64_t minute, const SystemTime& secondsFrom) {
    // Rounding down keeps minuteOfDay within 0 to 1439 before 1970 too: minute -1 is day -1 at
    // 23:59, not a negative time on day 0.
    const int64_t days = FloorDivide(minute, kMinutesPerDay);
    SystemTime t = CivilFromDays(days);
    const int64_t minuteOfDay = minute - days * kMinutesPerDay;
    t.hour = static_cast<uint16_t>(minuteOfDay / 60);
    t.minute = static_cast<uint16_t>(minuteOfDay % 60);
    t.second = secondsFrom.second;
    t.milliseconds = secondsFrom.milliseconds;
    return t;
}

constexpr SystemTime Sunday(uint16_t month, uint16_t occurrence, uint16_t hour) {
    SystemTime t;
    t.month = month;
    t.dayOfWeek = 0;
    t.day = occurrence;
    t.hour = hour;
    return t;
}

struct Rule {
    int32_t bias;
    SystemTime standardBegins;
    SystemTime daylightBegins;
};

constexpr SystemTime kNone{};

TimeZoneInformation MakeZone(const Rule& rule) {
    TimeZoneInformation zone;
    zone.bias = rule.bias;
    zone.standardDate = rule.standardBegins;
    zone.daylightDate = rule.daylightBegins;
    zone.daylightBias = rule.daylightBegins.month != 0 ? kDaylightExtraBias : 0;
    return zone;
}

std::array<TimeZoneInformation, kTimeZoneCount> BuildTable() {
    const SystemTime northAmericaStandard = Sunday(11, 1, 2);
    const SystemTime northAmericaDaylight = Sunday(3, 2, 2);
    const SystemTime europeStandard = Sunday(10, kLastOccurrence, 3);
    const SystemTime europeDaylight = Sunday(3, kLastOccurrence, 2);
    // The position of a row is the zone index that callers hold, so rows must keep their places
    // even where two are equal. A row left out at the end would compile and become a zone with
    // bias 0 and no daylight time.
    const Rule rules[kTimeZoneCount] = {
        {600, kNone, kNone},
        {540, northAmericaStandard, northAmericaDaylight},
        {480, northAmericaStandard, northAmericaDaylight},
        {420, northAmericaStandard, northAmericaDaylight},
        {360, northAmericaStandard, northAmericaDaylight},
        {360, Sunday(10, kLastOccurrence, 1), Sunday(4, 1, 2)},
        {300, northAmericaStandard, northAmericaDaylight},
        {300, kNone, kNone},
        {240, kNone, kNone},
        {240, northAmericaStandard, northAmericaDaylight},
        {180, Sunday(2, 2, 2), Sunday(10, 3, 2)},
        {180, kNone, kNone},
        {0, europeStandard, europeDaylight},
        {-60, europeStandard, europeDaylight},
        {-60, europeStandard, europeDaylight},
        {-60, europeStandard, europeDaylight},
        {-120, Sunday(9, kLastOccurrence, 0), Sunday(3, kLastOccurrence, 0)},
        {-120, Sunday(9, kLastOccurrence, 1), Sunday(3, kLastOccurrence, 0)},
        {-120, kNone, kNone},
        {-180, kNone, kNone},
        {-180, Sunday(9, kLastOccurrence, 2), Sunday(3, kLastOccurrence, 2)},
        {-300, kNone, kNone},
        {-330, kNone, kNone},
        {-420, kNone, kNone},
        {-480, kNone, kNone},
        {-480, Sunday(9, 2, 2), Sunday(4, 2, 2)},
        {-540, kNone, kNone},
        {-600, Sunday(3, 1, 2), Sunday(10, kLastOccurrence, 2)},
        {-720, Sunday(3, 3, 2), Sunday(10, 1, 2)},
        {-120, Sunday(9, 1, 2), Sunday(3, kLastOccurrence, 2)},
        {240, Sunday(3, 2, 0), Sunday(8, 2, 0)},
        {300, kNone, kNone},
    };
    std::array<TimeZoneInformation, kTimeZoneCount> table;
    for (int32_t i = 0; i < kTimeZoneCount; ++i)
        table[i] = MakeZone(rules[i]);
    return table;
}

} // namespace

const std::array<TimeZoneInformation, kTimeZoneCount>& TimeZoneTable() {
    static const std::array<TimeZoneInformation, kTimeZoneCount> table = BuildTable();
    return table;
}

// Because an index outside the table never yields an object, UtcToLocal can index the table
// without a check of its own.
TimeZone::TimeZone(int32_t index) : index_(index) {
    if (index < 0 || index >= kTimeZoneCount)
        KQ_THROW_VALUE(2);
}

bool TimeZone::UtcToLocal(const SystemTime& utc, SystemTime& local) const {
    if (!GetTransition(&TimeZoneTable()[index_], utc, local))
        KQ_THROW_OS(EINVAL);
    return true;
}

bool TimeZone::GetTransition(const TimeZoneInformation* rules, const SystemTime& utc, SystemTime& local) {
    if (!IsValidInstant(utc))
        return false;
    const int64_t utcMinute = MinutesSinceEpoch(utc);
    if (rules == nullptr) {
        platform::CivilTime civil;
        // The seconds go in with the minutes here, and the milliseconds, which this call does not
        // take, are copied from the input.
        if (!platform::MachineLocalTime(utcMinute * 60 + utc.second, civil))
            return false;
        local.year = static_cast<uint16_t>(civil.year);
        local.month = static_cast<uint16_t>(civil.month);
        local.day = static_cast<uint16_t>(civil.day);
        local.dayOfWeek = static_cast<uint16_t>(civil.dayOfWeek);
        local.hour = static_cast<uint16_t>(civil.hour);
        local.minute = static_cast<uint16_t>(civil.minute);
        local.second = static_cast<uint16_t>(civil.second);
        local.milliseconds = utc.milliseconds;
        return true;
    }
    // The standard clock decides first whether daylight time holds, and only then is the final
    // bias chosen. With bias 300 and North American rules, 2024-07-01 03:30 UTC is 22:30 on June
    // 30 in standard time; that is daylight time, so the bias is 240 and the result 23:30.
    const int64_t standardMinute = utcMinute - rules->bias;
    const int64_t bias =
        IsDaylightTime(*rules, standardMinute) ? rules->bias + rules->daylightBias : rules->bias;
    local = FromMinutes(utcMinute - bias, utc);
    return true;
}

void TimeZone::TodayInZone(KQDate& out, int32_t dayStartMinutes) const {
    // The clock is read once and split into minute, second and millisecond, so the parts belong to
    // the same instant.
    const int64_t nowMs = platform::GetWallClock().NowUtcMs();
    const int64_t nowSecond = FloorDivide(nowMs, 1000);
    const int64_t nowMinute = FloorDivide(nowSecond, 60);
    SystemTime seconds;
    seconds.second = static_cast<uint16_t>(nowSecond - nowMinute * 60);
    seconds.milliseconds = static_cast<uint16_t>(nowMs - nowSecond * 1000);
    const SystemTime utc = FromMinutes(nowMinute, seconds);
    SystemTime local;
    UtcToLocal(utc, local);
    out = KQDate(local.year, local.month - 1, local.day);
    const int32_t minuteOfDay = local.hour * 60 + local.minute;
    // Before the day's start the previous date still holds: with 360, local 05:59 (359) gives
    // yesterday and 06:00 gives today. Zero or a negative start keeps the calendar date.
    if (dayStartMinutes > 0 && minuteOfDay < dayStartMinutes) {
        out.AddDays(-1);
        out.AddDays(-((dayStartMinutes - minuteOfDay) / static_cast<int32_t>(kMinutesPerDay)));
    }
}

} // namespace TheTovrik
