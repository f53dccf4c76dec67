#pragma once

#include <cstdint>

namespace TheTovrik {

// A Gregorian calendar date of the years 1901 to 2999. The fields lie so that the little-endian
// 32-bit word of a date is year * 65536 + month * 256 + day, and comparing words orders dates.
// The serial counts days from 1899-12-30. Failures are ValueException: 1 for a year out of range,
// 2 for a month or day out of range; a failed operation leaves the date unchanged.
class KQDate {
public:
    static constexpr int kMinYear = 1901;
    static constexpr int kMaxYear = 2999;

    KQDate() = default;
    KQDate(int year, int month, int day);
    explicit KQDate(double serial);

    friend bool operator==(const KQDate& a, const KQDate& b) { return a.Word() == b.Word(); }
    friend bool operator<=(const KQDate& a, const KQDate& b) { return a.Word() <= b.Word(); }

    int GetDay() const { return day_; }
    int GetMonth() const { return month_; } // 0 is January
    int GetYear() const { return year_; }

    // Years 0 to 99 are two-digit years: 70 to 99 are 1970 to 1999, 0 to 69 are 2000 to 2069.
    void Set(int year, int month, int day);
    void SetDayOfYear(int n);
    void SetFirstOfMonth() { day_ = 1; }
    void SetFromSerial(int serial);
    void SetFromDouble(double serial);

    int AsSerial() const;
    double AsDouble() const { return AsSerial(); }

    int DayOfYear() const;
    int DaysInMonth() const { return DaysInMonth(year_, month_); }
    int DaysInYear() const { return IsLeapYear(year_) ? 366 : 365; }
    bool IsLeapYear() const { return IsLeapYear(year_); }
    // 0 is Sunday ... 6 is Saturday.
    int DayOfWeek() const;

    void AddDays(int n);
    KQDate& operator+=(int n) {
        AddDays(n);
        return *this;
    }
    KQDate& operator-=(int n) {
        AddDays(-n);
        return *this;
    }
    KQDate operator+(int n) const {
        KQDate moved = *this;
        moved.AddDays(n);
        return moved;
    }
    // A day beyond the new month's length becomes its last day.
    void AddMonths(int n);
    void AddYears(int n);

    static bool IsValidYear(int year) { return year >= kMinYear && year <= kMaxYear; }
    static bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
    static int DaysInMonth(int year, int month);
    // Serials of 1901-01-01 and of the last millisecond of 2999-12-31.
    static double MinValue();
    static double MaxValue();
    static KQDate WesternEasterDate(int year);
    static KQDate OrthodoxEasterDate(int year);

private:
    int32_t Word() const { return (int32_t{year_} << 16) | (month_ << 8) | day_; }
    static int SerialOf(int year, int dayOfYear);

    uint8_t day_ = 1;
    uint8_t month_ = 0;
    uint16_t year_ = kMinYear;
};

static_assert(sizeof(KQDate) == 4);

} // namespace TheTovrik
