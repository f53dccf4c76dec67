#include "util/EmbeddedHolidays.h"

namespace TheTovrik {

namespace {

// Columns: outside range, first year, last year, kind, day offset, occurrence, weekday,
// forward mask, backward mask.
const std::vector<HolidayCalcDef> kUsdEu = {
    {0, 0, 0, 0, 0, 0, 7, 1, 0},         // January 1, a Sunday moves to Monday
    {0, 0, 0, 0, 0, 3, 1, 0, 0},         // third Monday of January
    {0, 0, 0, 1, 0, 3, 1, 0, 0},         // third Monday of February
    {0, 0, 0, 5, -1, -1, 1, 0, 0},       // last Monday of May
    {0, 0, 0, 6, 3, 0, 7, 1, 0},         // July 4, a Sunday moves to Monday
    {0, 0, 0, 8, 0, 1, 1, 0, 0},         // first Monday of September
    {0, 0, 0, 9, 0, 2, 1, 0, 0},         // second Monday of October
    {0, 0, 0, 10, 10, 0, 7, 1, 0},       // November 11, a Sunday moves to Monday
    {0, 0, 0, 10, 0, 4, 4, 0, 0},        // fourth Thursday of November
    {0, 0, 0, 11, 24, 0, 7, 1, 0},       // December 25, a Sunday moves to Monday
    {0, 1999, 1999, 11, 30, 0, 7, 0, 0}, // December 31, 1999 only
};

const std::vector<HolidayCalcDef> kGbp = {
    {0, 0, 0, 0, 0, 0, 7, 65, 0},        // January 1, a weekend day moves forward
    {0, 0, 0, 12, -2, 0, 7, 0, 0},       // Good Friday
    {0, 0, 0, 12, 1, 0, 7, 0, 0},        // Easter Monday
    {0, 0, 0, 4, 0, 1, 1, 0, 0},         // first Monday of May
    {1, 2012, 2012, 4, 24, 1, 1, 0, 0},  // first Monday on or after May 25, except in 2012
    {0, 0, 0, 7, 24, 1, 1, 0, 0},        // first Monday on or after August 25
    {0, 0, 0, 11, 24, 0, 7, 65, 0},      // December 25, a weekend day moves forward
    {0, 0, 0, 11, 25, 0, 7, 67, 0},      // December 26, a Saturday, Sunday or Monday moves forward
    {0, 1999, 1999, 11, 30, 0, 7, 0, 0}, // December 31, 1999 only
    {0, 2012, 2012, 5, 3, 0, 7, 0, 0},   // June 4, 2012 only
    {0, 2012, 2012, 5, 4, 0, 7, 0, 0},   // June 5, 2012 only
    {0, 2011, 2011, 3, 28, 0, 7, 0, 0},  // April 29, 2011 only
    {0, 2012, 2012, 5, 4, 0, 7, 0, 0},   // June 5, 2012 again (not inserted twice)
};

} // namespace

const std::vector<HolidayCalcDef>* EmbeddedHolidayRules(std::string_view marketCode) {
    if (marketCode == "USD.EU")
        return &kUsdEu;
    if (marketCode == "GBP")
        return &kGbp;
    return nullptr;
}

} // namespace TheTovrik
