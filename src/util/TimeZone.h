#pragma once

#include <array>
#include <cstdint>

namespace TheTovrik {

class KQDate;

// A calendar instant, field for field the platform structure the zone rules were written for:
// month 1 to 12, day of week 0 = Sunday.
struct SystemTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

// One zone's rule record. Biases are minutes with UTC = local time + bias. A transition date is
// in the occurrence form: year 0, the month, the day of week, the occurrence 1 to 4 (5 = the last
// one of the month) in the day field, and the local time of day at which it happens; a daylight
// month of 0 means the zone keeps standard time all year.
struct TimeZoneInformation {
    int32_t bias = 0;
    char16_t standardName[32] = {};
    SystemTime standardDate;
    int32_t standardBias = 0;
    char16_t daylightName[32] = {};
    SystemTime daylightDate;
    int32_t daylightBias = 0;
};

inline constexpr int32_t kTimeZoneCount = 32;

// The built-in rule records, by zone index.
const std::array<TimeZoneInformation, kTimeZoneCount>& TimeZoneTable();

// One zone of the built-in table; a market names its zone, and its "today" is the date there.
class TimeZone {
public:
    static constexpr int32_t kDefaultZone = 12;

    TimeZone() = default;
    // An index outside the table raises ValueException 2.
    explicit TimeZone(int32_t index);

    int32_t GetIndex() const { return index_; }

    // Converts with this zone's rules; a given time that is no valid instant raises OSException
    // (EINVAL). Returns true.
    bool UtcToLocal(const SystemTime& utc, SystemTime& local) const;

    // Converts a UTC instant with the given rules, or with the machine's own zone when rules is
    // null. The transitions are the n-th (or last) given weekday of their month at the local time
    // of day the record names. False when the given time is no valid instant.
    static bool GetTransition(const TimeZoneInformation* rules, const SystemTime& utc, SystemTime& local);

    // The current date in this zone, for a day that starts dayStartMinutes after local midnight.
    void TodayInZone(KQDate& out, int32_t dayStartMinutes) const;

private:
    int32_t index_ = kDefaultZone;
};

} // namespace TheTovrik
