#pragma once

#include <cstdint>
#include <optional>

namespace TheTovrik {

class KQDate;

// One holiday rule: a base date of a kind in a year, shifted by days and to a weekday, then
// rolled off weekend days by the masks.
struct HolidayCalcDef {
    enum Kind : int32_t {
        kFirstOfMonthLast = 11, // kinds 0..11: the 1st of that month (0 = January)
        kWesternEaster = 12,
        kOrthodoxEaster = 13,
        kMarchEquinox = 14,
        kSeptemberEquinox = 15,
        kNoDate = 16,
    };
    static constexpr int32_t kNoWeekday = 7;

    int32_t outsideRange = 0; // 0: applies within [firstYear, lastYear]; 1: outside it
    int32_t firstYear = 0;    // 0 = open
    int32_t lastYear = 0;     // 0 = open
    int32_t kind = kNoDate;
    int32_t dayOffset = 0;
    int32_t occurrence = 0; // n > 0: n-th weekday on or after; -1: the weekday on or before
    int32_t weekday = kNoWeekday;
    int32_t forwardMask = 0;
    int32_t backwardMask = 0;

    // ValueException 2 for a kind outside 0..16 or a weekday outside 0..7; any day offset and
    // occurrence are taken.
    void Validate() const;
    bool AppliesInYear(int year) const;
    // The rule's date in a year before rolling; nothing for kind 16 or when the offset or
    // occurrence takes it beyond the calendar's years.
    std::optional<KQDate> DateInYear(int year) const;

    static int MarchEquinoxDay(int year);
    static int SeptemberEquinoxDay(int year);
};

} // namespace TheTovrik
