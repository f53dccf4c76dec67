#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TheTovrik {

class KQDate;
class KQTime;

// The one formatting service: numbers, prices, fractions, percentages, dates, times and
// durations by numeric format code. A code below 10000 is one part; a larger one is two parts
// (code / 10000 and code % 10000) whose texts are joined by a space. Texts never follow the
// process locale.
class ValueFormat {
public:
    ValueFormat();

    // The shared formatter, made on first use.
    static const ValueFormat& Instance();

    // The text of value for the code. A part code outside the valid set raises ValueException 2;
    // anything else fails into text ("OVERFLOW", or empty when the part cannot show the value).
    std::string FormatValue(double value, int32_t code) const;
    std::string FormatDateTime(double value, int32_t code) const { return FormatValue(value, code); }
    std::string FormatInt(int32_t value, int32_t code) const { return FormatValue(value, code); }
    std::string FormatDate(const KQDate& date, int32_t code) const;
    std::string FormatTime(const KQTime& time, int32_t code) const;

    // Reads "month/day/year" whatever the date order. No "/" or an invalid date raises
    // ValueException.
    void ParseDate(KQDate& out, std::string_view text) const;

    // Rounds half away from zero to the precision the code shows.
    static double RoundForFormat(double value, int32_t code);

    static bool IsValidCode(int32_t partCode);

    // Whether dates show the month before the day; set once at start-up from the user's
    // short-date order, month first until then.
    static void SetMonthFirst(bool monthFirst);
    static bool IsMonthFirst();

private:
    char decimalSeparator_;
    char thousandsSeparator_;
    char dateSeparator_;
    char timeSeparator_;
};

} // namespace TheTovrik
