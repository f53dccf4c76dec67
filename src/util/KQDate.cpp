/*
 * Converts dates between year, month and day, day of the year and serial, and moves them by days,
 * months or years. SerialOf is the formula that AsSerial uses and SetFromSerial inverts; the
 * latter finds the year and leaves month and day to SetDayOfYear. AddDays tries month, then year,
 * then the full serial route. Range checks come before fields are written, so a throw leaves the
 * date as it was.
 */
#include "util/KQDate.h"

#include "util/FloorDivide.h"
#include "util/KQException.h"

#include <cmath>

namespace TheTovrik {

namespace {

constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kFebruary = 1;
constexpr int kMarch = 2;
constexpr int kApril = 3;
constexpr int kMay = 4;
constexpr int kMinSerial = 367;
constexpr int kMaxSerial = 401768;

} // namespace

KQDate::KQDate(int year, int month, int day) {
    Set(year, month, day);
}

KQDate::KQDate(double serial) {
    SetFromDouble(serial);
}

int KQDate::DaysInMonth(int year, int month) {
    return month == kFebruary && IsLeapYear(year) ? 29 : kDaysInMonth[month];
}

void KQDate::Set(int year, int month, int day) {
    if (year >= 0 && year <= 99)
        year += year >= 70 ? 1900 : 2000;
    else if (!IsValidYear(year))
        KQ_THROW_VALUE(1);
    if (month < 0 || month > 11)
        KQ_THROW_VALUE(2);
    if (day < 1 || day > DaysInMonth(year, month))
        KQ_THROW_VALUE(2);
    year_ = static_cast<uint16_t>(year);
    month_ = static_cast<uint8_t>(month);
    day_ = static_cast<uint8_t>(day);
}

void KQDate::SetDayOfYear(int n) {
    if (n < 1 || n > DaysInYear())
        KQ_THROW_VALUE(2);
    // Dividing by 31 gives the right month or the one before it, never a later one, so one
    // correction is enough. In a common year day 60 gives month 1, then 60 - 31 = 29 exceeds 28
    // and becomes March 1.
    int month = (n - 1) / 31;
    const int leapDay = month >= kMarch && IsLeapYear() ? 1 : 0;
    n -= kDaysBeforeMonth[month] + leapDay;
    if (n > DaysInMonth(year_, month)) {
        n -= DaysInMonth(year_, month);
        ++month;
    }
    month_ = static_cast<uint8_t>(month);
    day_ = static_cast<uint8_t>(n);
}

int KQDate::SerialOf(int year, int dayOfYear) {
    // Counting from 1601 starts at a 400-year leap cycle. For January 1, 1901, a is 300: 109500 +
    // 75 - 3 + 0 + 1 - 109206 = 367.
    const int a = year - 1601;
    return 365 * a + a / 4 - a / 100 + a / 400 + dayOfYear - 109206;
}

void KQDate::SetFromSerial(int serial) {
    if (serial < kMinSerial || serial > kMaxSerial)
        KQ_THROW_VALUE(1);
    // The guess can be a year early once 2100 has skipped its leap day. Serial 73416 gives 2100
    // with r = 366, more than 365, so it becomes day 1 of 2101.
    int year = static_cast<int>(std::floor((serial - 1) / 365.25)) + 1900;
    int r = serial - SerialOf(year, 0);
    const int daysInYear = IsLeapYear(year) ? 366 : 365;
    if (r > daysInYear) {
        r -= daysInYear;
        ++year;
    }
    if (!IsValidYear(year))
        KQ_THROW_VALUE(1);
    KQDate result;
    result.year_ = static_cast<uint16_t>(year);
    result.SetDayOfYear(r);
    *this = result;
}

// The fraction of the day is dropped. The negated test also rejects NaN, which fails every
// comparison.
void KQDate::SetFromDouble(double serial) {
    // Checked before the conversion, which is undefined for values an int cannot hold.
    if (!(serial >= kMinSerial && serial < kMaxSerial + 1.0))
        KQ_THROW_VALUE(1);
    SetFromSerial(static_cast<int>(serial));
}

int KQDate::DayOfYear() const {
    return day_ + kDaysBeforeMonth[month_] + (month_ >= kMarch && IsLeapYear() ? 1 : 0);
}

int KQDate::AsSerial() const {
    return SerialOf(year_, DayOfYear());
}

int KQDate::DayOfWeek() const {
    return (AsSerial() - 1) % 7;
}

void KQDate::AddDays(int n) {
    // This 64-bit check must come first: it bounds n, so the int sum below cannot overflow.
    const int64_t target = int64_t{AsSerial()} + n;
    if (target < kMinSerial || target > kMaxSerial)
        KQ_THROW_VALUE(1);
    const int day = day_ + n;
    if (day >= 1 && day <= DaysInMonth()) {
        day_ = static_cast<uint8_t>(day);
        return;
    }
    const int64_t dayOfYear = DayOfYear() + int64_t{n};
    if (dayOfYear >= 1 && dayOfYear <= DaysInYear()) {
        SetDayOfYear(static_cast<int>(dayOfYear));
        return;
    }
    SetFromSerial(static_cast<int>(target));
}

void KQDate::AddMonths(int n) {
    const int64_t m = int64_t{month_} + n;
    // The quotient must round down for steps before January: month 0 and n = -1 give m = -1, year
    // step -1 and month 11.
    const int yearStep = static_cast<int>(FloorDivide(m, 12));
    const int64_t year = int64_t{year_} + yearStep;
    if (year < kMinYear || year > kMaxYear)
        KQ_THROW_VALUE(1);
    year_ = static_cast<uint16_t>(year);
    month_ = static_cast<uint8_t>(m - 12 * int64_t{yearStep});
    if (day_ > DaysInMonth())
        day_ = static_cast<uint8_t>(DaysInMonth());
}

void KQDate::AddYears(int n) {
    const int64_t year = int64_t{year_} + n;
    if (year < kMinYear || year > kMaxYear)
        KQ_THROW_VALUE(1);
    year_ = static_cast<uint16_t>(year);
    if (day_ > DaysInMonth())
        day_ = static_cast<uint8_t>(DaysInMonth());
}

double KQDate::MinValue() {
    static const double value = KQDate(kMinYear, 0, 1).AsDouble();
    return value;
}

double KQDate::MaxValue() {
    static const double value = KQDate(kMaxYear, 11, 31).AsDouble() + 0.999999988425926;
    return value;
}

KQDate KQDate::WesternEasterDate(int year) {
    if (!IsValidYear(year))
        KQ_THROW_VALUE(1);
    const int c = year / 100;
    const int g = year % 19;
    // e becomes the days from March 21 to the paschal full moon. For 2024, 94 % 30 = 4 is Monday,
    // March 25, and 7 - 1 more days give March 31. A full moon on Sunday moves a whole week.
    int e = (c - 15) / 2 - 11 * g + 202;
    if (c > 20) {
        if (c > 26)
            --e;
        if (c > 38)
            --e;
        if (c == 21 || c == 24 || c == 25 || c == 33 || c == 36 || c == 37)
            --e;
    }
    e %= 30;
    if (e == 29 || (e == 28 && g > 10))
        --e;
    KQDate fullMoon = e < 11 ? KQDate(year, kMarch, e + 21) : KQDate(year, kApril, e - 10);
    return fullMoon + (7 - fullMoon.DayOfWeek());
}

KQDate KQDate::OrthodoxEasterDate(int year) {
    if (!IsValidYear(year))
        KQ_THROW_VALUE(1);
    const int a = (19 * (year % 19) + 16) % 30;
    const int b = (4 * (year % 7) + 2 * (year % 4) + 6 * a) % 7;
    // The century terms are the gap between the Julian and Gregorian calendars, 13 days from 1901
    // to 2099. For 2024, a = 26 and b = 6 give e = 45, May 5.
    const int e = a + b + year / 100 - year / 400 - 2;
    if (e >= 41)
        return KQDate(year, kMay, e - 40);
    if (e < 11)
        return KQDate(year, kMarch, e + 21);
    return KQDate(year, kApril, e - 10);
}

} // namespace TheTovrik
