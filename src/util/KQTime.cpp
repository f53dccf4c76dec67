/*
 * Splits a signed day number into sign, whole days and clock fields, and joins them again.
 * SetFromDouble is the way in for fractional values and the Add methods: it builds a fresh time
 * through SetDays, SetNegative and SetDayFraction, then copies it over this one. The field setters
 * write straight into the object and together keep the rule that hour 24 goes with zero minutes,
 * seconds and milliseconds.
 */
#include "util/KQTime.h"

#include "util/KQException.h"

#include <algorithm>
#include <cmath>

namespace TheTovrik {

namespace {

// 0.5 / 86400000, as a part of a day.
constexpr double kHalfMillisecond = 5.787037037037037e-9;
constexpr double kMaxWholePart = 1e9;

} // namespace

KQTime::KQTime(double value) {
    SetFromDouble(value);
}

double KQTime::GetDayFraction() const {
    const double fraction = hour_ / 24.0 + minute_ / 1440.0 + second_ / 86400.0 + millisecond_ / 86400000.0;
    // 24:00:00.000 sums to 1.0, which would read as the next day; the limit keeps the result below
    // one.
    return fraction >= 1.0 ? kFractionLimit : fraction;
}

double KQTime::AsDouble() const {
    const double value = GetDays() + GetDayFraction();
    return IsNegative() ? -value : value;
}

void KQTime::SetDays(double days) {
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(days >= 0 && days <= kMaxDays) || days != std::floor(days))
        KQ_THROW_VALUE(1);
    const auto count = static_cast<int32_t>(days);
    // The count is split into 7 high and 16 low bits: 1000000 is 0xF4240, stored as 0x0F and
    // 0x4240. This overwrites the sign bit, so SetNegative has to come after SetDays.
    flags_ = static_cast<uint8_t>((count >> 16) & kDayBitsMask);
    daysLow_ = static_cast<uint16_t>(count & 0xFFFF);
}

void KQTime::SetNegative(bool negative) {
    flags_ = negative ? (flags_ | kNegativeBit) : (flags_ & kDayBitsMask);
}

void KQTime::SetDayFraction(double x) {
    if (!(x >= 0 && x < kFractionLimit))
        KQ_THROW_VALUE(2);
    // Adding half a millisecond turns the truncations below into rounding to the nearest one. 0.5
    // becomes 12 hours and half a millisecond, which is cut to 12:00:00.000.
    x += kHalfMillisecond;
    x *= 24;
    const int hour = static_cast<int>(x);
    x -= hour;
    x *= 60;
    // Rounding can leave a product a hair above its integral bound; the clamps keep the fields
    // valid without changing any value a millisecond clock can show.
    const int minute = std::min(static_cast<int>(x), 59);
    x -= minute;
    x *= 60;
    const int second = std::min(static_cast<int>(x), 59);
    const int millisecond = std::clamp(static_cast<int>((x - second) * 1000), 0, 999);
    hour_ = static_cast<uint8_t>(hour);
    minute_ = static_cast<uint8_t>(minute);
    second_ = static_cast<uint8_t>(second);
    millisecond_ = static_cast<uint16_t>(millisecond);
}

void KQTime::SetFromDouble(double value) {
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    if (!(magnitude <= kMaxWholePart))
        KQ_THROW_VALUE(1);
    double whole = std::floor(magnitude);
    double fraction = magnitude - whole;
    // SetDayFraction would refuse this fraction, so it is carried: 1.999999999 becomes day 2 at
    // 00:00.
    if (fraction >= kFractionLimit) {
        whole += 1;
        fraction = 0;
    }
    // Built aside, so a throw from SetDays leaves this time unchanged.
    KQTime result;
    result.SetDays(whole);
    result.SetNegative(negative);
    result.SetDayFraction(fraction);
    *this = result;
}

void KQTime::SetHour(int hour) {
    if (hour < 0 || hour > 24)
        KQ_THROW_VALUE(2);
    // To reach 24:00 through the single setters, the other fields must be zero first.
    if (hour == 24 && (minute_ != 0 || second_ != 0 || millisecond_ != 0))
        KQ_THROW_VALUE(2);
    hour_ = static_cast<uint8_t>(hour);
}

void KQTime::SetMinute(int minute) {
    if (minute < 0 || minute > 59 || (minute != 0 && AtEndOfDay()))
        KQ_THROW_VALUE(2);
    minute_ = static_cast<uint8_t>(minute);
}

void KQTime::SetSecond(int second) {
    if (second < 0 || second > 59 || (second != 0 && AtEndOfDay()))
        KQ_THROW_VALUE(2);
    second_ = static_cast<uint8_t>(second);
}

void KQTime::SetMillisecond(int millisecond) {
    if (millisecond < 0 || millisecond > 999 || (millisecond != 0 && AtEndOfDay()))
        KQ_THROW_VALUE(2);
    millisecond_ = static_cast<uint16_t>(millisecond);
}

void KQTime::Set(int hour, int minute, int second) {
    // All arguments are checked before the first write, so a refused call changes nothing. The old
    // milliseconds are not checked because they are cleared below.
    if (hour < 0 || hour > 24 || minute < 0 || minute > 59 || second < 0 || second > 59)
        KQ_THROW_VALUE(2);
    if (hour == 24 && (minute != 0 || second != 0))
        KQ_THROW_VALUE(2);
    hour_ = static_cast<uint8_t>(hour);
    minute_ = static_cast<uint8_t>(minute);
    second_ = static_cast<uint8_t>(second);
    millisecond_ = 0;
}

} // namespace TheTovrik
