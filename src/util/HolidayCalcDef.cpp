/*
 * Works out the date on which a holiday rule falls in a given year. The caller first asks whether
 * the rule applies to that year, then gets a base date shifted by days and after that to a
 * weekday. The result may land in a neighbouring year, and rolling off weekend days is left to the
 * caller.
 */
#include "util/HolidayCalcDef.h"

#include "util/FloorDivide.h"
#include "util/KQDate.h"
#include "util/KQException.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace TheTovrik {

namespace {

// Outside these years the lists are not consulted, and the equinoxes fall on March 21 and
// September 23.
constexpr int kEquinoxTableFirst = 1990;
constexpr int kEquinoxTableLast = 2050;

constexpr std::array kMarch20Years = {1992, 1993, 1996, 1997, 2000, 2001, 2004, 2005, 2008, 2009,
                                      2012, 2013, 2016, 2017, 2020, 2021, 2024, 2025, 2026, 2028,
                                      2029, 2030, 2032, 2033, 2034, 2035, 2036, 2037, 2038, 2040,
                                      2041, 2042, 2044, 2045, 2046, 2048, 2049, 2050};
constexpr std::array kSeptember22Years = {2024, 2028};

template <size_t N> bool Contains(const std::array<int, N>& years, int year) {
    return std::find(years.begin(), years.end(), year) != years.end();
}

bool InEquinoxTable(int year) {
    return year >= kEquinoxTableFirst && year <= kEquinoxTableLast;
}

} // namespace

int HolidayCalcDef::MarchEquinoxDay(int year) {
    return InEquinoxTable(year) && Contains(kMarch20Years, year) ? 20 : 21;
}

int HolidayCalcDef::SeptemberEquinoxDay(int year) {
    return InEquinoxTable(year) && Contains(kSeptember22Years, year) ? 22 : 23;
}

void HolidayCalcDef::Validate() const {
    if (kind < 0 || kind > kNoDate || weekday < 0 || weekday > kNoWeekday)
        KQ_THROW_VALUE(2);
}

bool HolidayCalcDef::AppliesInYear(int year) const {
    const bool afterFirst = firstYear == 0 || year >= firstYear;
    const bool beforeLast = lastYear == 0 || year <= lastYear;
    if (outsideRange == 0)
        return afterFirst && beforeLast;
    // Outside the range: an open bound has nothing beyond it.
    const bool beforeRange = firstYear != 0 && year < firstYear;
    // With firstYear 2000 and lastYear 0, 1999 is outside the range and 2005 is not; with both 0,
    // no year is.
    const bool afterRange = lastYear != 0 && year > lastYear;
    return beforeRange || afterRange;
}

std::optional<KQDate> HolidayCalcDef::DateInYear(int year) const {
    KQDate date;
    // The kind is also the zero-based month here. A negative one would pass this test, so the rule
    // must have been validated.
    if (kind <= kFirstOfMonthLast)
        date = KQDate(year, kind, 1);
    else if (kind == kWesternEaster)
        date = KQDate::WesternEasterDate(year);
    else if (kind == kOrthodoxEaster)
        date = KQDate::OrthodoxEasterDate(year);
    else if (kind == kMarchEquinox)
        date = KQDate(year, 2, MarchEquinoxDay(year));
    else if (kind == kSeptemberEquinox)
        date = KQDate(year, 8, SeptemberEquinoxDay(year));
    else
        return std::nullopt;

    // Counted on day serials: where the rule ends decides, not a step on the way. A date beyond
    // the calendar's years can be no holiday of the year asked about, so it is nothing, not a
    // failure of the whole question.
    int64_t serial = int64_t{date.AsSerial()} + dayOffset;
    if (occurrence != 0 && weekday != kNoWeekday) {
        // The weekday of the serial, 0 to 6. Floor division keeps it in that range below serial 1:
        // serial 0 gives 6.
        const int64_t w = serial - 1 - 7 * FloorDivide(serial - 1, 7);
        const int64_t d = weekday;
        const int64_t n = occurrence;
        // From serial 10, w is 2. For weekday 4, occurrence 1 adds 2, occurrence 2 adds 9 and
        // occurrence -1 subtracts 5. A date already on the weekday stays put for 1 and -1.
        serial += n > 0 ? 7 * n + (d - w + 7) % 7 - 7 : -(7 * n + (w - d + 7) % 7 + 7);
    }
    const int first = KQDate(KQDate::kMinYear, 0, 1).AsSerial();
    const int last = KQDate(KQDate::kMaxYear, 11, 31).AsSerial();
    // Checking the 64-bit value first means the cast to int below cannot change it.
    if (serial < first || serial > last)
        return std::nullopt;
    date.SetFromSerial(static_cast<int>(serial));
    return date;
}

} // namespace TheTovrik
