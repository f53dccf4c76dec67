#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TheTovrik {

// A date-time as days since 1899-12-30 (the fraction is the time of day, whose sign is ignored
// for days before the epoch) with a status. Its text is the user's default locale form, which on
// this platform is fixed to "M/D/YYYY h:mm:ss AM" so that files read the same everywhere; a
// whole day writes only its date and a time on day 0 only its time.
class OleDateTime {
public:
    enum Status : int32_t { Valid = 0, Invalid = 1, Null = 2 };

    // Day serials the type can hold: 100-01-01 to 9999-12-31.
    static constexpr double kMinValue = -657434.0;
    static constexpr double kMaxValue = 2958465.999999;

    OleDateTime() = default;
    OleDateTime(double value, Status status = Valid) : value_(value), status_(status) {}
    // Invalid when a part is out of its range.
    OleDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);

    // The current local time to the second, from the installed wall clock.
    static OleDateTime Now();
    // Date only, time only, or date and time; an empty text is null, anything else that does not
    // read as a date-time is invalid.
    static OleDateTime Parse(std::string_view text);

    // "Invalid DateTime" for an invalid or unrepresentable value, empty when null.
    std::string Format() const;

    double GetValue() const { return value_; }
    Status GetStatus() const { return status_; }

private:
    double value_ = 0.0;
    Status status_ = Valid;
};

} // namespace TheTovrik
