#pragma once

#include <cstdint>

namespace TheTovrik {

// A signed span of whole days plus a time of day to the millisecond; also a point in time when
// the days count from the date serial origin. 24:00:00.000 stands for the end of a day.
// Failures are ValueException: 1 for a day count out of range, 2 for a time field out of range
// or an hour-24 conflict.
class KQTime {
public:
    static constexpr int32_t kMaxDays = 1000000;
    // One day less half a millisecond: the largest fraction that does not round to the next day.
    static constexpr double kFractionLimit = 0.9999999942129629;

    KQTime() = default;
    explicit KQTime(double value);

    int32_t GetDays() const { return ((flags_ & kDayBitsMask) << 16) | daysLow_; }
    int GetHours() const { return hour_; }
    int GetMinutes() const { return minute_; }
    int GetSeconds() const { return second_; }
    int GetMillisecond() const { return millisecond_; }
    bool IsNegative() const { return (flags_ & kNegativeBit) != 0; }

    double GetDayFraction() const;
    double AsDouble() const;

    void SetDays(double days);
    void SetNegative(bool negative);
    void SetDayFraction(double fraction);
    // A value less than half a millisecond below a whole day becomes that day at 00:00, the
    // nearest millisecond as for every other value, rather than a value no time can hold.
    void SetFromDouble(double value);
    void SetHour(int hour);
    void SetMinute(int minute);
    void SetSecond(int second);
    void SetMillisecond(int millisecond);
    void Set(int hour, int minute, int second);

    void AddDays(double days) { SetFromDouble(AsDouble() + days); }
    void AddHours(int hours) { AddDays(hours / 24.0); }
    void AddMinutes(int minutes) { AddDays(minutes / 1440.0); }

private:
    static constexpr uint8_t kNegativeBit = 0x80;
    static constexpr uint8_t kDayBitsMask = 0x7F;

    bool AtEndOfDay() const { return hour_ == 24; }

    uint8_t flags_ = 0;
    uint8_t hour_ = 0;
    uint8_t minute_ = 0;
    uint8_t second_ = 0;
    uint16_t daysLow_ = 0;
    uint16_t millisecond_ = 0;
};

static_assert(sizeof(KQTime) == 8);

} // namespace TheTovrik
