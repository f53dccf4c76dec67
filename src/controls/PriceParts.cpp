/*
 * Converts prices between a double, the separate parts that keys can choose, and typed text. A
 * format index selects the rules: 0 to 15 are fractions, with 8 adding eighths of a 32nd, and 16
 * to 21 are decimal. Split and Compose are opposites except that Split drops the sign and rounds,
 * so the caller must restore the sign. FormatCode and FormatOfCode translate between the index and
 * the codes that value fields use.
 */
#include "controls/PriceParts.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace TheTovrik {

namespace {

int64_t RoundHalfUp(double value) { return static_cast<int64_t>(std::floor(value + 0.5)); }

constexpr std::string_view kSeparators = ".-'\";:@ ";

} // namespace

int PriceParts::Denominator(int format) {
    // Indexed by format, in the same order as kCodes in FormatCode; the two tables must change
    // together. An index out of range counts as a whole-number format.
    constexpr int kDenominators[kFormatCount] = {2,   4,   8,   16,  32,   64,   128,  256,  32,    4,    8,
                                                 16,  32,  64,  128, 256,  1,    10,   100,  1000,  1000, 10000};
    return format >= 0 && format < kFormatCount ? kDenominators[format] : 1;
}

int32_t PriceParts::FormatCode(int format) {
    constexpr int32_t kCodes[kFormatCount] = {1300, 1301, 1302, 1303, 1304, 1305, 1306, 1307,
                                              1504, 1401, 1402, 1403, 1404, 1405, 1406, 1407,
                                              1200, 1201, 1202, 1203, 1220, 1221};
    return format >= 0 && format < kFormatCount ? kCodes[format] : 1200;
}

// Several codes share one index, so the way back through FormatCode may give another code: 1320
// becomes 0, which becomes 1300.
int PriceParts::FormatOfCode(int32_t code) {
    switch (code) {
    case 1200:
        return kWhole;
    case 1201:
        return kTenths;
    case 1202:
        return kHundredths;
    case 1203:
        return kThousandths;
    case 1220:
        return kHalfSteps;
    case 1221:
        return kQuarterSteps;
    case 1504:
        return kThirtySecondsPlus;
    case 1300:
    case 1320:
    case 1600:
    case 1620:
        return 0;
    case 1301:
    case 1321:
    case 1601:
    case 1621:
        return 1;
    default:
        break;
    }
    if (code >= 1302 && code <= 1307)
        return code - 1300;
    if (code >= 1322 && code <= 1327)
        return code - 1320;
    if (code >= 1401 && code <= 1407)
        return code - 1392;
    if (code >= 1421 && code <= 1427)
        return code - 1412;
    return -1;
}

double PriceParts::Unit(int format) {
    // The step here is a hundredth, not 1 / Denominator, which would be smaller than a half or
    // quarter step.
    if (format == kHalfSteps || format == kQuarterSteps)
        return 0.01;
    return 1.0 / Denominator(format);
}

PriceParts PriceParts::Split(double value, int format) {
    PriceParts parts;
    const double magnitude = std::fabs(value);
    parts.whole = static_cast<int64_t>(std::floor(magnitude));
    const double fraction = magnitude - static_cast<double>(parts.whole);
    // Rounds the fraction to a count of the smallest part, carrying a full unit.
    auto count = [&](int64_t scale) {
        int64_t n = RoundHalfUp(fraction * static_cast<double>(scale));
        // Without the carry, 99.998 in hundredths would give 100 as a count, which no pair of
        // digits can show; it becomes 100 and 0 instead.
        if (n >= scale) {
            n = 0;
            ++parts.whole;
        }
        return static_cast<int>(n);
    };
    switch (format) {
    case kThirtySecondsPlus: {
        // One count of 256ths gives both parts: 0.640625 is 164, so 20 thirty-seconds and 4
        // eighths of one.
        const int d = count(256);
        parts.first = d / 8;
        parts.second = d % 8;
        break;
    }
    case kHundredths: {
        const int e = count(100);
        parts.first = e / 10;
        parts.second = e % 10;
        break;
    }
    case kThousandths:
    case kHalfSteps: {
        const int e = count(1000);
        parts.first = e / 100;
        parts.second = (e / 10) % 10;
        // The third part is a key index, not a digit, for half steps: 0.125 gives 1, 2 and 1.
        parts.third = format == kThousandths ? e % 10 : (e % 10) / 5;
        break;
    }
    case kQuarterSteps: {
        const int e = count(10000);
        parts.first = e / 1000;
        parts.second = (e / 100) % 10;
        // Counts quarters of a hundredth: 0.1075 gives 1075, so the third part is 75 / 25 = 3.
        parts.third = (e % 100) / 25;
        break;
    }
    default:
        // For whole prices the scale is 1, so a fraction of 0.5 or more carries into the integer
        // part.
        parts.first = count(Denominator(format));
        break;
    }
    return parts;
}

double PriceParts::Compose(int format) const {
    const double p = static_cast<double>(whole);
    // Tested before IsFraction, which is also true for this format but would leave out the
    // eighths.
    if (format == kThirtySecondsPlus)
        return p + first / 32.0 + second / 256.0;
    if (IsFraction(format))
        return p + static_cast<double>(first) / Denominator(format);
    double value = p + first / 10.0 + second / 100.0;
    if (format == kHalfSteps)
        value += third * 0.005;
    else if (format == kQuarterSteps)
        value += third * 0.0025;
    else
        value += third / 1000.0;
    return value;
}

bool PriceParts::Parse(std::string& text, int format, double& value) {
    if (format >= kWhole) {
        const char* first = text.data();
        const char* last = first + text.size();
        double read = 0.0;
        // Reads the longest number at the start and leaves the text as typed. On failure the
        // caller's value is untouched.
        if (std::from_chars(first, last, read).ec != std::errc())
            return false;
        value = read;
        return true;
    }
    const bool plus = format == kThirtySecondsPlus;
    const int partCount = plus ? 3 : 2;
    const int64_t limits[3] = {0, plus ? 32 : Denominator(format), 8};
    int64_t parts[3] = {0, 0, 0};
    bool digits[3] = {false, false, false};
    int current = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            const int64_t next = parts[current] * 10 + (c - '0');
            // The integer part is bounded only so that it stays a number.
            if (current > 0 ? next >= limits[current] : next > (int64_t{1} << 40))
                continue;
            parts[current] = next;
            digits[current] = true;
        } else if (kSeparators.find(c) != std::string_view::npos) {
            // The integer part may stay empty, but a fraction part needs a digit first, so
            // repeated separators do not skip it. A minus sign is a separator here, not a sign.
            if ((digits[current] || current == 0) && current + 1 < partCount)
                ++current;
        }
    }
    // A part already started keeps its separator, so that the next digit goes into it.
    std::string normal;
    for (int i = 0; i <= current; ++i) {
        if (i > 0)
            normal += '.';
        if (digits[i])
            normal += std::to_string(parts[i]);
    }
    text = normal;
    // In 32nds, "99-16" becomes "99.16" and the value 99.5.
    value = static_cast<double>(parts[0]) + static_cast<double>(parts[1]) / static_cast<double>(limits[1]);
    if (plus)
        value += static_cast<double>(parts[2]) / 256.0;
    return true;
}

} // namespace TheTovrik
