/*
 * Turns a double into text according to a numeric format code, rounds values to the precision of a
 * code, and reads slash-separated dates. FormatValue checks the code, splits it into at most two
 * parts, applies the local-time shift and passes each part to FormatPart, which picks the number,
 * date or time writer by range. The writers append to a fixed-size Text, and a part they cannot
 * show is left empty. Separators belong to the ValueFormat object, while the order of month and
 * day is one process-wide atomic flag.
 */
#include "util/ValueFormat.h"

#include "util/KQDate.h"
#include "util/KQException.h"
#include "util/KQTime.h"
#include "util/SystemClock.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>

namespace TheTovrik {

namespace {

constexpr int32_t kTwoPartBase = 10000;
// Compared after the percent scaling, so a percentage overflows once its value passes 1e18. The
// bound also keeps the integer part to 21 digits, which the buffer in Text::Fixed relies on.
constexpr double kOverflowMagnitude = 1e20;
// Fractions carry their whole part in 64 bits.
constexpr double kWholeLimit = 9223372036854775808.0;
constexpr char kOverflowText[] = "OVERFLOW";
constexpr char kFractionSeparator = '-';
// The formatter shows the dates from 1901-01-01 up to the day before this serial, 2999-12-31.
constexpr double kFirstDateSerial = 367.0;
// Exclusive, so a time of day on the last date, such as 401768.75, still passes.
constexpr double kPastLastDateSerial = 401769.0;
constexpr size_t kMonthFieldLimit = 49;
constexpr int32_t kDefaultParsedDay = 1;
constexpr int32_t kDefaultParsedYear = 1970;

// Indexed by the number of decimals. These powers are exact in a double, so a unit made by
// dividing by an entry is rounded only once.
constexpr double kPowersOfTen[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                   1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
// The last index of the powers table, so the two must change together. FixedDecimalsCode clamps to
// it too; being below 20, it keeps the resulting code inside its family of 20.
constexpr int32_t kMaxDecimals = 16;

// The month tables are indexed by a month counted from 0; WriteDatePart adds 1 only for the
// numeric forms.
constexpr const char* kMonthInitials[] = {"J", "F", "M", "A", "M", "J", "J", "A", "S", "O", "N", "D"};
constexpr const char* kMonthAbbreviations[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kMonthNames[] = {"January", "Febuary", "March",     "April",   "May",      "June",
                                       "July",    "August",  "September", "October", "November", "December"};
// The weekday tables are indexed by KQDate::DayOfWeek, with Sunday at 0.
constexpr const char* kWeekdayInitials[] = {"S", "M", "T", "W", "T", "F", "S"};
constexpr const char* kWeekdayAbbreviations[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kWeekdayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};
// Index 0 is morning and 1 is afternoon. The space is part of the suffix, so FormatClockTime adds
// none of its own.
constexpr const char* kShortSuffixes[] = {" A", " P"};
constexpr const char* kLongSuffixes[] = {" AM", " PM"};

// Characters of one, two and three quarters in the 8-bit code page of our texts.
constexpr unsigned char kQuarterCharacters[] = {0xBC, 0xBD, 0xBE};

// Shared by all ValueFormat objects. Relaxed access is enough because the flag stands alone: no
// other data is published through it.
std::atomic<bool> monthFirstOrder{true};

// Both ends are included.
bool InRange(int32_t code, int32_t low, int32_t high) {
    return code >= low && code <= high;
}

// A local time code is a 3000 to 3999 time code plus 1000; FormatValue converts the value and then
// takes the 1000 off.
bool IsLocalTimeCode(int32_t code) {
    return InRange(code, 4000, 4999);
}

// A percent code is a number code plus 4000: 5002 shows the value times 100 in the style of 1002.
bool IsPercentCode(int32_t code) {
    return InRange(code, 5000, 5999);
}

// Whether the two parts show one instant as a date and a time of day.
bool ShowsDateAndTime(int32_t first, int32_t second) {
    // FormatValue calls this after turning local time codes into the 3000 range, so the 4000 range
    // needs no test here.
    const auto isDate = [](int32_t code) { return InRange(code, 2000, 2999); };
    const auto isTime = [](int32_t code) { return InRange(code, 3000, 3999); };
    return (isDate(first) && isTime(second)) || (isTime(first) && isDate(second));
}

// What a number code shows, by its family (code / 20).
struct NumberStyle {
    enum class Form { Fixed, General, Eighths, Sixteenths, ThirtySeconds, Price, Tick256, QuarterCharacter };
    Form form = Form::Fixed;
    int32_t decimals = 0;
    // 0 marks a decimal style. Any other value makes FormatNumber split the value into a whole and
    // a numerator and use WriteFraction.
    int64_t denominator = 0;
    bool plus = false;
    bool thousands = false;
    // Divides large values by thousands and adds k, m or b.
    bool scaled = false;
    // Halves numerator and denominator while the numerator is even.
    bool reduce = false;
};

// Returns false for a code that shows nothing. Percent codes need this check: IsValidCode accepts
// 5222, but its base code 1222 has no style.
bool SelectNumberStyle(int32_t code, NumberStyle& style) {
    using Form = NumberStyle::Form;
    // A family spans 20 codes and the position within it is the precision: 1043 is family 52 with
    // 3 decimals.
    const int32_t d = code % 20;
    style.decimals = d;
    // The fraction families count in powers of two: position 0 gives halves, 1 quarters, 2
    // eighths, up to 7 for 256ths.
    const int64_t binaryDenominator = int64_t{2} << d;
    switch (code / 20) {
    case 50: // 1000
    case 60: // 1200
        return true;
    case 51: // 1020
        style.plus = true;
        return true;
    case 52: // 1040
        style.thousands = true;
        return true;
    case 53: // 1060
        style.thousands = style.plus = true;
        return true;
    case 55: // 1100
        style.scaled = style.plus = true;
        return true;
    case 56: // 1120
        style.scaled = true;
        return true;
    case 61: // 1220
        if (code != 1220 && code != 1221)
            return false;
        style.form = Form::Price;
        style.denominator = code == 1220 ? 200 : 400;
        return true;
    case 65: // 1300
        style.denominator = binaryDenominator;
        // Three codes of this family have their own notation for denominators 8, 16 and 32; the
        // others use the plain numerator/denominator form.
        style.form = code == 1302   ? Form::Eighths
                     : code == 1303 ? Form::Sixteenths
                     : code == 1304 ? Form::ThirtySeconds
                                    : Form::General;
        return true;
    case 66: // 1320
        style.form = Form::General;
        style.denominator = binaryDenominator;
        style.plus = true;
        return true;
    case 70: // 1400
    case 71: // 1420
        style.form = Form::General;
        style.denominator = binaryDenominator;
        style.reduce = true;
        style.plus = code / 20 == 71;
        return true;
    case 75: // 1500
        if (code != 1504)
            return false;
        style.form = Form::Tick256;
        style.denominator = 256;
        return true;
    case 80: // 1600
    case 81: // 1620
        style.form = Form::QuarterCharacter;
        style.denominator = binaryDenominator;
        style.plus = code / 20 == 81;
        return true;
    default:
        return false;
    }
}

// Reads an optional sign and digits after leading white space and ignores what follows, so "
// 12abc" gives 12. Text without digits gives 0, which only found can tell from a real 0.
int32_t LeadingInt(std::string_view text, bool* found = nullptr) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    const size_t firstDigit = i;
    // Capping at 2^40 on each step keeps value * 10 far from overflow however many digits come,
    // and still lies beyond the int32_t range, so the final clamp gives the right limit.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 40);
    if (found)
        *found = i > firstDigit;
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A bounded text under construction; the longest texts are well below its capacity, and an
// append past it is dropped rather than written out of bounds.
class Text {
public:
    void Char(char c) {
        if (size_ < kCapacity)
            data_[size_++] = c;
    }
    void Str(std::string_view s) {
        const size_t n = std::min(s.size(), kCapacity - size_);
        std::memcpy(data_ + size_, s.data(), n);
        size_ += n;
    }
    // printf "%.Nd": at least minDigits digits.
    void Int(int64_t value, int32_t minDigits = 1) {
        // The sign is removed in unsigned arithmetic, because negating the smallest int64_t as a
        // signed value would overflow.
        uint64_t magnitude = static_cast<uint64_t>(value);
        if (value < 0) {
            Char('-');
            magnitude = 0 - magnitude;
        }
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof(digits), magnitude);
        // The padding counts digits only, not the minus sign: 5 with two digits is 05 and -5 is
        // -05.
        for (auto n = result.ptr - digits; n < minDigits; ++n)
            Char('0');
        Str(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
    }
    // printf "%.Nf" of a non-negative value.
    void Fixed(double value, int32_t decimals) {
        // FormatNumber passes magnitudes up to 1e20: 21 digits, a point and at most 19 decimals
        // make 41 characters. If the buffer were too small, nothing would be appended.
        char digits[64];
        const auto result =
            std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::fixed, decimals);
        if (result.ec == std::errc())
            Str(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
    }
    void Insert(size_t at, char c) {
        if (size_ >= kCapacity || at > size_)
            return;
        // The source and target ranges overlap, so memcpy would not do here.
        std::memmove(data_ + at + 1, data_ + at, size_ - at);
        data_[at] = c;
        ++size_;
    }
    char* Data() { return data_; }
    size_t Size() const { return size_; }
    // Only shortens. Writers save Size() before they start and come back to it to undo a part they
    // cannot finish.
    void Truncate(size_t size) { size_ = std::min(size, size_); }
    std::string_view View() const { return std::string_view(data_, size_); }

private:
    static constexpr size_t kCapacity = 192;
    char data_[kCapacity];
    size_t size_ = 0;
};

struct Separators {
    char decimal;
    char thousands;
    char date;
    char time;
};

void FormatFixed(Text& out, double magnitude, int32_t decimals, bool thousands,
                 const Separators& separators) {
    const size_t start = out.Size();
    // to_chars writes a point whatever the locale, so the search below can look for it and put the
    // configured separator in its place.
    out.Fixed(magnitude, decimals);
    const std::string_view text = out.View().substr(start);
    size_t point = text.find('.');
    if (point != std::string_view::npos)
        out.Data()[start + point] = separators.decimal;
    else
        point = text.size();
    if (!thousands)
        return;
    // Works from the right, so the positions still to be visited do not move. 1234567.89 has its
    // point at 7: the first separator goes in at 4 and the next at 1, giving 1,234,567.89.
    for (size_t digitsLeft = point; digitsLeft > 3; digitsLeft -= 3)
        out.Insert(start + digitsLeft - 3, separators.thousands);
}

// The fraction forms: false when the value cannot be shown in this form.
bool WriteFraction(Text& out, int64_t whole, int64_t numerator, const NumberStyle& style) {
    using Form = NumberStyle::Form;
    // A local copy, since reducing the fraction below changes it while the style stays constant.
    int64_t denominator = style.denominator;
    switch (style.form) {
    // 5.25 under code 1302 arrives as whole 5 and numerator 2 and shows as 5'2. The numerator
    // shows even when it is 0.
    case Form::Eighths:
        out.Int(whole);
        out.Char('\'');
        out.Int(numerator);
        return true;
    case Form::Sixteenths:
        out.Int(whole);
        out.Char('"');
        out.Int(numerator, 2);
        return true;
    case Form::ThirtySeconds:
        out.Int(whole);
        out.Char('-');
        out.Int(numerator, 2);
        return true;
    case Form::Price: {
        // Splits the numerator into full hundredths and a rest. 12.345 in 200ths has numerator 69:
        // 6900 / 200 is 34 and the rest 100 gives mark 1, so the text is 12.34+. In 400ths,
        // 12.3475 has numerator 139: 34 hundredths and mark 3, so 12.34.3.
        const int64_t hundredths = numerator * 100 / denominator;
        const int64_t mark = numerator * 100 % denominator / 100;
        out.Int(whole);
        out.Char('.');
        out.Int(hundredths, 2);
        if ((mark == 1 && denominator == 200) || mark == 2) {
            out.Char('+');
        } else if (mark != 0) {
            out.Char('.');
            out.Int(mark);
        }
        return true;
    }
    case Form::Tick256: {
        // 256ths are shown as 32nds and eighths of a 32nd. 101.515625 has numerator 132, which is
        // 16 and 4, so 101-16+; numerator 133 leaves 5 and gives 101-16.5.
        const int64_t thirtySeconds = numerator / 8;
        const int64_t eighths = numerator % 8;
        out.Int(whole);
        out.Char('-');
        out.Int(thirtySeconds, 2);
        if (eighths == 4) {
            out.Char('+');
        } else if (eighths != 0) {
            out.Char('.');
            out.Int(eighths);
        }
        return true;
    }
    case Form::QuarterCharacter: {
        // This has to come first: a numerator of 0 would index the character table at -1 below.
        if (numerator == 0) {
            out.Int(whole);
            return true;
        }
        // Only whole quarters have a character; a half is two quarters.
        if (numerator * 4 % denominator != 0)
            return false;
        if (whole != 0)
            out.Int(whole);
        // The numerator lies between 1 and denominator - 1 here, so the index is 0 to 2. Numerator
        // 6 of 8 gives 24 / 8 - 1 = 2, the character for three quarters.
        out.Char(static_cast<char>(kQuarterCharacters[numerator * 4 / denominator - 1]));
        return true;
    }
    case Form::General:
    case Form::Fixed:
        break;
    }
    // Dividing by 2 is enough because these denominators are powers of two: 4/8 becomes 1/2. The
    // test for 0 keeps the loop from running without end.
    if (style.reduce) {
        while (numerator != 0 && numerator % 2 == 0) {
            numerator /= 2;
            denominator /= 2;
        }
    }
    if (numerator == 0) {
        out.Int(whole);
        return true;
    }
    // A whole part of 0 is left out, so 0.5 in halves is 1/2 while 2.5 is 2-1/2.
    if (whole != 0) {
        out.Int(whole);
        out.Char(kFractionSeparator);
    }
    out.Int(numerator);
    out.Char('/');
    out.Int(denominator);
    return true;
}

// The significant-digit codes (1140 to 1167) and the trimmed-decimals codes (1170 to 1187) show
// the value as the fixed-decimals code 1000 + decimals, or 1020 + decimals for their "+" variants;
// 0 for the four codes of these ranges that show nothing. Other codes stay as they are.
int32_t FixedDecimalsCode(int32_t code, double magnitude) {
    if (InRange(code, 1168, 1169) || InRange(code, 1188, 1189))
        return 0;
    if (InRange(code, 1140, 1167)) {
        // Significant digits minus the digits before the point give the decimals. Code 1142 asks
        // for 3 digits: 12.34 has 2 before the point, so 1 decimal and code 1001. For 0.05 under
        // 1140 the count before the point is -1, which gives 1 + 1 = 2 decimals.
        const int32_t digits = code <= 1159 ? code - 1139 : code - 1159;
        int32_t decimals = 0;
        if (magnitude != 0.0)
            decimals = digits - (static_cast<int32_t>(std::floor(std::log10(magnitude))) + 1);
        return (code <= 1159 ? 1000 : 1020) + std::clamp(decimals, 0, kMaxDecimals);
    }
    if (InRange(code, 1170, 1187)) {
        const int32_t most = code <= 1179 ? code - 1169 : code - 1179;
        // The fraction is printed with the most decimals allowed and its trailing zeros are
        // counted. For 2.5 under 1172 that is 0.500 with 2 zeros of 3, so one decimal is kept and
        // the code becomes 1001.
        Text fraction;
        fraction.Fixed(magnitude - std::floor(magnitude), most);
        int32_t zeros = 0;
        for (size_t i = fraction.Size(); i > 0 && fraction.Data()[i - 1] == '0' && zeros < most; --i)
            ++zeros;
        return (code <= 1179 ? 1000 : 1020) + std::clamp(most - zeros, 0, kMaxDecimals);
    }
    return code;
}

void FormatNumber(Text& out, double x, int32_t code, const Separators& separators) {
    // The scaling comes before the range check and the choice of decimals, so both see the number
    // as it will be shown.
    if (IsPercentCode(code)) {
        x *= 100.0;
        code -= 4000;
    }
    if (std::isnan(x))
        return;
    double magnitude = std::fabs(x);
    // Infinity ends here too, while NaN has already left with empty text.
    if (magnitude > kOverflowMagnitude) {
        out.Str(kOverflowText);
        return;
    }

    // Has to precede SelectNumberStyle, which knows no family for the codes 1140 to 1187.
    code = FixedDecimalsCode(code, magnitude);
    if (code == 0)
        return;

    NumberStyle style;
    if (!SelectNumberStyle(code, style))
        return;

    const char* suffix = "";
    if (style.scaled) {
        // Stops at the first scale that leaves less than 1000: 2500000 becomes 2500 k, then 2.5 m.
        // After b there is no further step, so 5e12 stays 5000b.
        for (const char* scale : {"k", "m", "b"}) {
            if (x < 1000.0)
                break;
            x /= 1000.0;
            suffix = scale;
        }
        magnitude = std::fabs(x);
    }

    int64_t whole = 0;
    int64_t numerator = 0;
    if (style.denominator != 0) {
        // Converting a double of 2^63 or more to int64_t is undefined, so such values stop here
        // although they are below the general overflow limit.
        if (magnitude >= kWholeLimit) {
            out.Str(kOverflowText);
            return;
        }
        const double integral = std::floor(magnitude);
        whole = static_cast<int64_t>(integral);
        // Rounds to the nearest step, which can fill the whole: 2.999 in eighths gives floor(7.992
        // + 0.5) = 8, and the carry below turns it into 3 and 0. Later code relies on the
        // numerator being below the denominator.
        numerator = static_cast<int64_t>(std::floor((magnitude - integral) * style.denominator + 0.5));
        if (numerator == style.denominator) {
            numerator = 0;
            ++whole;
        }
    }

    const size_t start = out.Size();
    // The sign is taken from the value before rounding, so 0.001 under 1022 shows +0.00, while an
    // exact 0 gets no sign.
    if (x < 0.0)
        out.Char('-');
    else if (style.plus && x > 0.0)
        out.Char('+');

    if (style.denominator == 0) {
        FormatFixed(out, magnitude, style.decimals, style.thousands, separators);
    } else if (!WriteFraction(out, whole, numerator, style)) {
        // Takes back the sign, so a value the form cannot show leaves no trace.
        out.Truncate(start);
        return;
    }
    out.Str(suffix);
}

// The date codes, each as its parts, one character a part:
//   f s    the first and the second number of the user's order of month and day; F S two digits
//   d D    the day; m M the month number; k K the week of the year (upper case: two digits)
//   y Y    the year in two and in four digits
//   i a n  the month's initial, abbreviation and name
//   I A N  the same and the day in the user's order, joined by a dot (I) or a space: "Jul 20"
//   w e W  the weekday's initial, abbreviation and name
//   /      the date separator
// Characters between single quotes, and all others, stand for themselves.
struct DateLayout {
    int32_t code;
    const char* parts;
};

// Searched by code, so the order of rows is free. A code without a row shows empty text.
constexpr DateLayout kDateLayouts[] = {
    {2000, "f/s/y"},   {2001, "f/s/Y"},   {2002, "F/S/y"},  {2003, "F/S/Y"},  {2020, "I.y"},
    {2021, "FSy"},     {2030, "A, y"},    {2031, "A, Y"},   {2032, "N, y"},   {2033, "d-a-Y"},
    {2100, "f/s"},     {2102, "F/S"},     {2120, "I"},      {2121, "FS"},     {2130, "A"},
    {2132, "N"},       {2200, "m/y"},     {2201, "m/Y"},    {2202, "M/y"},    {2203, "M/Y"},
    {2220, "i.y"},     {2221, "My"},      {2230, "a y"},    {2231, "a Y"},    {2232, "n Y"},
    {2240, "e f/s/y"}, {2241, "e F/S/y"}, {2242, "e A, y"}, {2243, "e A, Y"}, {2244, "W N, Y"},
    {2245, "e f/s"},   {2246, "e F/S"},   {2247, "e A"},    {2249, "W N"},    {2250, "d"},
    {2251, "D"},       {2260, "m"},       {2261, "i"},      {2262, "M"},      {2263, "a"},
    {2264, "n"},       {2270, "y"},       {2271, "Y"},      {2280, "w"},      {2281, "e"},
    {2282, "W"},       {2290, "k"},       {2291, "K"},      {2292, "'WK 'k"}, {2293, "'Week 'k"},
};

struct DateFields {
    int32_t day;
    int32_t month;
    int32_t year;
    int32_t weekday;
    int32_t week;
    // Decides both the numeric order (f, s) and the order of name and day (I, A, N).
    bool monthFirst;
    char separator;
};

void WriteDatePart(Text& out, char part, const DateFields& date) {
    // The month field counts from 0 because it also indexes the name tables.
    const int32_t monthNumber = date.month + 1;
    const int32_t first = date.monthFirst ? monthNumber : date.day;
    const int32_t second = date.monthFirst ? date.day : monthNumber;
    switch (part) {
    case 'f':
    case 'F':
        out.Int(first, part == 'F' ? 2 : 1);
        break;
    case 's':
    case 'S':
        out.Int(second, part == 'S' ? 2 : 1);
        break;
    case 'd':
    case 'D':
        out.Int(date.day, part == 'D' ? 2 : 1);
        break;
    case 'm':
    case 'M':
        out.Int(monthNumber, part == 'M' ? 2 : 1);
        break;
    case 'k':
    case 'K':
        out.Int(date.week, part == 'K' ? 2 : 1);
        break;
    case 'y':
        // Two digits with padding: 2005 shows as 05.
        out.Int(date.year % 100, 2);
        break;
    case 'Y':
        out.Int(date.year, 4);
        break;
    case 'i':
        out.Str(kMonthInitials[date.month]);
        break;
    case 'a':
        out.Str(kMonthAbbreviations[date.month]);
        break;
    case 'n':
        out.Str(kMonthNames[date.month]);
        break;
    case 'I':
    case 'A':
    case 'N': {
        const char* name = part == 'I'   ? kMonthInitials[date.month]
                           : part == 'A' ? kMonthAbbreviations[date.month]
                                         : kMonthNames[date.month];
        const char joiner = part == 'I' ? '.' : ' ';
        // July 20 under part A reads Jul 20 with the month first and 20 Jul otherwise.
        if (date.monthFirst) {
            out.Str(name);
            out.Char(joiner);
            out.Int(date.day);
        } else {
            out.Int(date.day);
            out.Char(joiner);
            out.Str(name);
        }
        break;
    }
    case 'w':
        out.Str(kWeekdayInitials[date.weekday]);
        break;
    case 'e':
        out.Str(kWeekdayAbbreviations[date.weekday]);
        break;
    case 'W':
        out.Str(kWeekdayNames[date.weekday]);
        break;
    case '/':
        out.Char(date.separator);
        break;
    default:
        // Commas, spaces, dots and hyphens of a layout arrive here.
        out.Char(part);
    }
}

void FormatDatePart(Text& out, double value, int32_t code, const Separators& separators) {
    const DateLayout* layout = std::ranges::find(kDateLayouts, code, &DateLayout::code);
    // The range test is written as a negated "inside" so that NaN, which fails each comparison, is
    // turned away too.
    if (layout == std::ranges::end(kDateLayouts) ||
        !(value >= kFirstDateSerial && value < kPastLastDateSerial))
        return;
    KQDate date;
    date.SetFromDouble(value);
    // The week is a plain count of sevens through the year, capped at 52: day 364 gives 364 / 7 +
    // 1 = 53 and shows as 52.
    const DateFields fields{date.GetDay(),
                            date.GetMonth(),
                            date.GetYear(),
                            date.DayOfWeek(),
                            std::min(date.DayOfYear() / 7 + 1, 52),
                            monthFirstOrder.load(std::memory_order_relaxed),
                            separators.date};
    // Quotes keep literal letters from being read as parts; without them the W and K of WK would
    // print a weekday and a week number.
    bool quoted = false;
    for (const char* part = layout->parts; *part; ++part) {
        if (*part == '\'')
            quoted = !quoted;
        else if (quoted)
            out.Char(*part);
        else
            WriteDatePart(out, *part, fields);
    }
}

// The parts of a time: days, hours, minutes, seconds, milliseconds.
enum TimeUnit { kDay, kHour, kMinute, kSecond, kMilli, kTimeUnitCount };
using TimeUnits = std::array<int64_t, kTimeUnitCount>;

// Clock times 3000 to 3035: four layouts (hour padded or not, seconds or not), each in 24-hour,
// compact and 12-hour variants with their suffixes.
bool FormatClockTime(Text& out, const TimeUnits& units, int32_t code, const Separators& separators) {
    // The tens digit is the layout: 0 and 1 show seconds, 1 and 3 pad the hour. The last digit is
    // the variant: 0 is 24-hour, 3 is 24-hour without separators, and the rest are 12-hour.
    const int32_t layout = (code - 3000) / 10;
    const int32_t variant = code % 10;
    if (layout > 3 || variant > 5)
        return false;
    const bool compact = variant == 3;
    const bool twelveHour = variant != 0 && !compact;
    int64_t hour = units[kHour];
    if (twelveHour) {
        // Midnight and noon both leave 0 and show as 12.
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    out.Int(hour, layout % 2 == 1 ? 2 : 1);
    if (!compact)
        out.Char(separators.time);
    out.Int(units[kMinute], 2);
    if (layout < 2) {
        if (!compact)
            out.Char(separators.time);
        out.Int(units[kSecond], 2);
    }
    if (twelveHour) {
        const bool afternoon = units[kHour] >= 12;
        // Variants 1 and 2 mark only the afternoon, 4 and 5 mark both halves of the day. At 9:05,
        // 3022 gives 9:05 and 3025 gives 9:05 AM; at 15:05 both give 3:05 PM.
        const char* const* suffixes = variant == 1 || variant == 4 ? kShortSuffixes : kLongSuffixes;
        if (variant >= 4 || afternoon)
            out.Str(suffixes[afternoon ? 1 : 0]);
    }
    return true;
}

// 3050 to 3053: the clock time with milliseconds, tenths or hundredths.
void FormatSubSecondTime(Text& out, const TimeUnits& units, int32_t code, const Separators& separators) {
    out.Int(units[kHour], 2);
    out.Char(separators.time);
    out.Int(units[kMinute], 2);
    out.Char(separators.time);
    out.Int(units[kSecond], 2);
    const int64_t ms = units[kMilli];
    if (code == 3050) {
        out.Char(separators.time);
        out.Int(ms);
        return;
    }
    // For 960 ms, 3051 computes (960 + 50) / 100 = 10 and is held at 9; for 996 ms, 3052 computes
    // 100 and is held at 99.
    out.Char(separators.decimal);
    // Rounded tenths and hundredths stop at .9 and .99: they never carry into the seconds.
    if (code == 3051)
        out.Int(std::min<int64_t>((ms + 50) / 100, 9), 1);
    else if (code == 3052)
        out.Int(std::min<int64_t>((ms + 5) / 10, 99), 2);
    else
        out.Int(ms, 3);
}

// Durations 3100 to 3107 ("1 2:03:04") and 3150 to 3157 ("1d 2h 3m 4s"): the code gives the
// smallest unit shown and whether days, or days and hours, fold into a total; the first non-zero
// unit decides where the text starts.
void FormatDuration(Text& out, TimeUnits units, int32_t code, const Separators& separators) {
    const bool colonForm = code < 3150;
    // Both ranges start at a multiple of 50, so the same form number 0 to 7 picks units and
    // folding in either notation.
    const int32_t form = code % 50;
    const int32_t last = form == 0 || form == 3                ? kMinute
                         : form == 1 || form == 4 || form == 6 ? kSecond
                                                               : kMilli;
    // Days go into hours before hours go into minutes, so the second step carries both. 1 day
    // 2:03:04 under 3106 becomes 26 hours, then 1563 minutes, and shows 1563:04. The array was
    // passed by value, so the caller's units stay as they are.
    if (form >= 3) {
        units[kHour] += 24 * units[kDay];
        units[kDay] = 0;
    }
    if (form >= 6) {
        units[kMinute] += 60 * units[kHour];
        units[kHour] = 0;
    }
    // The colon forms show at least two units.
    const int32_t lastLead = colonForm ? last - 1 : last;
    // Used when the larger units are all 0. Five seconds show as 0:05 under 3101 and as 5s under
    // 3151.
    int32_t lead = lastLead;
    for (int32_t i = kDay; i < lastLead; ++i) {
        if (units[i] != 0) {
            lead = i;
            break;
        }
    }
    static constexpr const char* kUnitNames[] = {"d", "h", "m", "s", "ms"};
    static constexpr int32_t kUnitWidths[] = {1, 2, 2, 2, 3};
    for (int32_t i = lead; i <= last; ++i) {
        if (!colonForm) {
            if (i != lead)
                out.Char(' ');
            out.Int(units[i]);
            // Units after the first appear even when they are 0, as in 1d 0h 0m 4s.
            out.Str(kUnitNames[i]);
        } else if (i == lead || (lead == kDay && i == kHour)) {
            if (i != lead)
                out.Char(' ');
            out.Int(units[i]);
        } else {
            out.Char(separators.time);
            out.Int(units[i], kUnitWidths[i]);
        }
    }
}

void FormatTimePart(Text& out, double value, int32_t code, const Separators& separators) {
    // NaN and the infinities have no time parts, so they show empty text.
    if (!std::isfinite(value))
        return;
    const KQTime time(value);
    const TimeUnits units = {time.GetDays(), time.GetHours(), time.GetMinutes(), time.GetSeconds(),
                             time.GetMillisecond()};
    // Saved before the sign, so that a code without a layout takes the sign back as well.
    const size_t start = out.Size();
    if (time.IsNegative())
        out.Char('-');
    if (InRange(code, 3000, 3035)) {
        if (!FormatClockTime(out, units, code, separators))
            out.Truncate(start);
    } else if (InRange(code, 3050, 3053)) {
        FormatSubSecondTime(out, units, code, separators);
    } else if (InRange(code, 3100, 3107) || InRange(code, 3150, 3157)) {
        FormatDuration(out, units, code, separators);
    } else {
        out.Truncate(start);
    }
}

void FormatPart(Text& out, double value, int32_t code, const Separators& separators) {
    const size_t start = out.Size();
    try {
        // Percent codes lie above the date and time ranges, so they must be picked out before the
        // comparisons with 2000 and 3000 can decide the rest.
        if (code < 2000 || IsPercentCode(code))
            FormatNumber(out, value, code, separators);
        else if (code < 3000)
            FormatDatePart(out, value, code, separators);
        else
            FormatTimePart(out, value, code, separators);
    } catch (const KQException&) {
        // A value that the date or time classes refuse leaves its part empty instead of failing
        // the whole call.
        out.Truncate(start);
    }
}

} // namespace

ValueFormat::ValueFormat()
    : decimalSeparator_('.'), thousandsSeparator_(','), dateSeparator_('/'), timeSeparator_(':') {}

const ValueFormat& ValueFormat::Instance() {
    // Initialised once on first use, even with several threads; being const, it can be shared
    // without a lock.
    static const ValueFormat instance;
    return instance;
}

void ValueFormat::SetMonthFirst(bool monthFirst) {
    monthFirstOrder.store(monthFirst, std::memory_order_relaxed);
}

bool ValueFormat::IsMonthFirst() {
    return monthFirstOrder.load(std::memory_order_relaxed);
}

// Tests whether a code is accepted, not whether it shows something: 2004 passes yet has no date
// layout, so its text is empty. The last range holds dates, times, local times and most percent
// codes together.
bool ValueFormat::IsValidCode(int32_t c) {
    return InRange(c, 1000, 1203) || c == 1220 || c == 1221 || InRange(c, 1300, 1307) ||
           InRange(c, 1320, 1327) || InRange(c, 1401, 1407) || InRange(c, 1421, 1427) || c == 1504 ||
           InRange(c, 1600, 5621);
}

std::string ValueFormat::FormatValue(double value, int32_t code) const {
    int32_t first = code;
    int32_t second = 0;
    if (code >= kTwoPartBase) {
        // 20303025 splits into 2030 and 3025. A remainder of 0 means there is no second part,
        // which is why 0 skips the validity check.
        first = code / kTwoPartBase;
        second = code % kTwoPartBase;
    }
    if (!IsValidCode(first) || (second != 0 && !IsValidCode(second)))
        KQ_THROW_VALUE(2);

    // The whole value is converted once, even if only one part is local, so a date beside a local
    // time moves to the local day too. Codes then drop to the 3000 range, which ShowsDateAndTime
    // and FormatPart expect.
    if (IsLocalTimeCode(first) || IsLocalTimeCode(second)) {
        try {
            value = SystemClock::UtcToLocal(value);
        } catch (const KQException&) {
            return std::string();
        }
        first -= IsLocalTimeCode(first) ? 1000 : 0;
        second -= IsLocalTimeCode(second) ? 1000 : 0;
    }

    // A time less than half a millisecond before midnight shows as 0:00:00 of the next day, so
    // the date beside it is that day's too.
    if (ShowsDateAndTime(first, second) && value >= 0 && value - std::floor(value) >= KQTime::kFractionLimit)
        value = std::floor(value) + 1;

    const Separators separators{decimalSeparator_, thousandsSeparator_, dateSeparator_, timeSeparator_};
    Text out;
    FormatPart(out, value, first, separators);
    if (second != 0) {
        // A buffer of its own lets the joining space be written only when the second part shows
        // something.
        Text secondText;
        FormatPart(secondText, value, second, separators);
        if (secondText.Size() != 0) {
            out.Char(' ');
            out.Str(secondText.View());
        }
    }
    return std::string(out.View());
}

std::string ValueFormat::FormatDate(const KQDate& date, int32_t code) const {
    return FormatValue(date.AsDouble(), code);
}

std::string ValueFormat::FormatTime(const KQTime& time, int32_t code) const {
    return FormatValue(time.AsDouble(), code);
}

void ValueFormat::ParseDate(KQDate& out, std::string_view text) const {
    const size_t firstSlash = text.find('/');
    if (firstSlash == std::string_view::npos)
        KQ_THROW_VALUE(2);
    // No digits give 0 here, and ranges are not checked in this function; the numbers go to
    // KQDate::Set as read.
    const int32_t month = LeadingInt(text.substr(0, std::min(firstSlash, kMonthFieldLimit)));
    std::string_view rest = text.substr(firstSlash + 1);

    int32_t day = kDefaultParsedDay;
    // With a single slash the second field is the year: 7/2024 gives month 7, day 1, year 2024.
    const size_t secondSlash = rest.find('/');
    if (secondSlash != std::string_view::npos) {
        day = LeadingInt(rest.substr(0, secondSlash));
        rest = rest.substr(secondSlash + 1);
    }

    int32_t year = kDefaultParsedYear;
    // Everything from the first space on is dropped, so 7/20/2024 10:30 still reads 2024 as the
    // year.
    const size_t space = rest.find(' ');
    if (space != std::string_view::npos) {
        year = LeadingInt(rest.substr(0, space));
    } else {
        bool found = false;
        // An empty year, as in 7/20/, keeps the default instead of becoming year 0.
        const int32_t number = LeadingInt(rest, &found);
        if (found)
            year = number;
    }
    // KQDate counts months from 0.
    out.Set(year, month - 1, day);
}

double ValueFormat::RoundForFormat(double x, int32_t code) {
    if (!std::isfinite(x))
        return x;
    // Kept because multiplying by 100 and dividing again may not restore the same double.
    const double original = x;
    const bool percent = IsPercentCode(code);
    if (percent) {
        x *= 100.0;
        code -= 4000;
    }
    const int32_t d = code % 20;
    // Decimal units come from the exact powers of ten; 0 leaves the value as it is.
    auto decimalUnit = [](int32_t decimals) {
        return decimals <= kMaxDecimals ? 1.0 / kPowersOfTen[decimals] : 0.0;
    };
    double unit = 0.0;
    if (InRange(code, 1000, 1079) || InRange(code, 1200, 1219)) {
        unit = decimalUnit(d);
    } else if (InRange(code, 1100, 1139)) {
        // The unit follows the scale the value falls in. 2560000 under 1121 has scale 1e6 and one
        // decimal, so the unit is 100000 and the result 2600000.
        const double magnitude = std::fabs(x);
        const double scale = magnitude >= 1e9 ? 1e9 : magnitude >= 1e6 ? 1e6 : magnitude >= 1000 ? 1000 : 1;
        unit = d <= kMaxDecimals ? scale / kPowersOfTen[d] : 0.0;
    } else if (InRange(code, 1140, 1159)) {
        unit = decimalUnit(code - 1139);
    } else if (InRange(code, 1160, 1179)) {
        unit = decimalUnit(code - 1159);
    } else if (InRange(code, 1220, 1239)) {
        unit = 0.001;
    } else if (InRange(code, 1300, 1339) || InRange(code, 1400, 1439) || InRange(code, 1600, 1639)) {
        // The same denominators as in SelectNumberStyle: 1302 has d = 2 and a unit of 1/8.
        unit = 1.0 / static_cast<double>(int64_t{2} << d);
    } else if (code == 1504) {
        unit = 1.0 / 256.0;
    }
    // Units finer than the powers table are below what a double shows: no rounding.
    if (unit == 0.0)
        return original;
    // Moves half a unit away from zero, then cuts the remainder off towards zero. 1.3 in eighths
    // becomes 1.3625, less 0.1125, which is 1.25. fmod keeps the sign of x, so -2.5 with unit 1
    // gives -3.
    x += std::copysign(unit / 2.0, x);
    x -= std::fmod(x, unit);
    return percent ? x / 100.0 : x;
}

} // namespace TheTovrik
