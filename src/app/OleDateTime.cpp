/*
 * Converts between calendar dates, day-serial values and their fixed text form. The two Civil
 * functions do the calendar arithmetic relative to 1970, and kEpochSerial shifts the result to the
 * serials OleDateTime stores. Parse drives a Scanner through ReadDate and ReadTime and joins the
 * two halves with ToValue; Format splits a value back into day and seconds. For example, "1/1/1970
 * 6:00 PM" becomes 25569 + 64800/86400 = 25569.75, which Format writes as "1/1/1970 6:00:00 PM".
 * Failures are reported through the status.
 */
#include "app/OleDateTime.h"

#include "platform/WallClock.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

namespace TheTovrik {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// The serial of 1970-01-01.
constexpr int64_t kEpochSerial = 25569;
// Parse finds no number at the start of this text and returns Invalid, so the status survives
// being written and read back.
constexpr const char* kInvalidText = "Invalid DateTime";

struct Civil {
    int64_t year;
    int32_t month;
    int32_t day;
};

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int32_t m, int32_t d) {
    // The year is counted from March, so a leap day falls at its end and never shifts the months
    // before it. January and February belong to the year before: 1970-01-01 is worked out as month
    // 10 of 1969.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are moved down first to get the floor. The
    // 400-year era then leaves yoe in 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0. January 1 gives (153 * 10 + 2) / 5 + 0 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil; both must keep the same 719468 offset and March-based year. Day 0
// becomes era 4, day 135080 of it, year 369, day 306, which is month 10 from March: 1970-01-01.
Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections take out the leap days before dividing by 365; without them the last days of
    // a year would count as part of the next one.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int32_t d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    const int32_t m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

// The month must already be 1 to 12, as it indexes the table unchecked. Callers test it earlier in
// the same || chain. By the century rule, February has 28 days in 1900 and 29 in 2000.
int32_t DaysInMonth(int64_t year, int32_t month) {
    static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// A day serial and a time of day in seconds; negative serials carry their time as a positive
// fraction, so both halves are combined away from the epoch.
double ToValue(int64_t serial, int64_t seconds) {
    // Serial -1 at 6:00 gives -1.25, not -0.75. Format relies on this: truncating yields the day
    // and the absolute remainder yields the time.
    const double fraction = static_cast<double>(seconds) / kSecondsPerDay;
    return serial >= 0 ? static_cast<double>(serial) + fraction : static_cast<double>(serial) - fraction;
}

// Reads the text one token at a time.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    void SkipBlanks() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }
    bool AtEnd() {
        SkipBlanks();
        return pos_ == text_.size();
    }
    bool Peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool Take(char c) {
        if (!Peek(c))
            return false;
        ++pos_;
        return true;
    }
    // Up to maxDigits decimal digits; none read is a failure.
    std::optional<int32_t> Number(size_t maxDigits, size_t* count = nullptr) {
        // The digit limit also keeps the value within int32_t; callers ask for at most four
        // digits.
        int32_t value = 0;
        size_t n = 0;
        while (pos_ < text_.size() && n < maxDigits &&
               std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            value = value * 10 + (text_[pos_] - '0');
            ++pos_;
            ++n;
        }
        if (count)
            *count = n;
        return n == 0 ? std::nullopt : std::optional<int32_t>(value);
    }
    // "AM" or "PM" in any case: 0, 12, or -1 when neither follows.
    int32_t Meridiem() {
        // Blanks stay consumed even when no marker follows. That does no harm, since ReadTime
        // reads nothing afterwards and AtEnd skips blanks anyway.
        SkipBlanks();
        if (pos_ + 2 > text_.size())
            return -1;
        const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_])));
        const char second = static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_ + 1])));
        if (second != 'M' || (first != 'A' && first != 'P'))
            return -1;
        pos_ += 2;
        return first == 'A' ? 0 : 12;
    }
    size_t Position() const { return pos_; }
    void Rewind(size_t position) { pos_ = position; }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// "M/D/Y" with a year of 1 to 4 digits; two-digit years below 30 are in the 2000s.
std::optional<Civil> ReadDate(Scanner& in) {
    const auto month = in.Number(2);
    if (!month || !in.Take('/'))
        return std::nullopt;
    const auto day = in.Number(2);
    if (!day || !in.Take('/'))
        return std::nullopt;
    size_t digits = 0;
    auto year = in.Number(4, &digits);
    if (!year)
        return std::nullopt;
    // The number of digits typed decides, not the value: "29" becomes 2029 and "30" becomes 1930,
    // while "029" stays 29 and is refused below as earlier than 100.
    if (digits <= 2)
        *year += *year < 30 ? 2000 : 1900;
    if (*month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month) || *year < 100)
        return std::nullopt;
    return Civil{*year, *month, *day};
}

// "h:mm[:ss]" with an optional AM or PM; seconds of the day.
std::optional<int64_t> ReadTime(Scanner& in) {
    const auto hour = in.Number(2);
    if (!hour || !in.Take(':'))
        return std::nullopt;
    const auto minute = in.Number(2);
    if (!minute)
        return std::nullopt;
    int32_t second = 0;
    if (in.Take(':')) {
        const auto s = in.Number(2);
        if (!s)
            return std::nullopt;
        second = *s;
    }
    int32_t h = *hour;
    const int32_t meridiem = in.Meridiem();
    if (meridiem >= 0) {
        if (h < 1 || h > 12)
            return std::nullopt;
        // Twelve wraps to zero before the offset is added: 12 AM gives 0, 12 PM gives 12 and 1 PM
        // gives 13. Without a marker the hour is taken on the 24-hour clock.
        h = h % 12 + meridiem;
    }
    if (h > 23 || *minute > 59 || second > 59)
        return std::nullopt;
    return int64_t{h} * 3600 + *minute * 60 + second;
}

} // namespace

OleDateTime::OleDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                         int32_t second) {
    // The month is tested before DaysInMonth uses it, so the order of these conditions matters. A
    // refused date leaves the value at 0.0, which alone looks like midnight on day 0; only the
    // status tells them apart.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        status_ = Invalid;
        return;
    }
    value_ =
        ToValue(DaysFromCivil(year, month, day) + kEpochSerial, int64_t{hour} * 3600 + minute * 60 + second);
}

OleDateTime OleDateTime::Now() {
    const int64_t seconds = platform::GetWallClock().NowUtcMs() / 1000;
    platform::CivilTime local;
    if (!platform::MachineLocalTime(seconds, local))
        return OleDateTime(0.0, Invalid);
    return OleDateTime(local.year, local.month, local.day, local.hour, local.minute, local.second);
}

OleDateTime OleDateTime::Parse(std::string_view text) {
    Scanner in(text);
    if (in.AtEnd())
        return OleDateTime(0.0, Null);
    int64_t serial = 0;
    int64_t seconds = 0;
    const size_t start = in.Position();
    if (const auto date = ReadDate(in)) {
        serial = DaysFromCivil(date->year, date->month, date->day) + kEpochSerial;
        if (!in.AtEnd()) {
            const auto time = ReadTime(in);
            if (!time)
                return OleDateTime(0.0, Invalid);
            seconds = *time;
        }
    } else {
        // ReadDate may have taken digits before failing: in "10:30" it consumes the 10 and then
        // finds no slash. The time has to be read from the start again, and its serial stays 0.
        in.Rewind(start);
        const auto time = ReadTime(in);
        if (!time)
            return OleDateTime(0.0, Invalid);
        seconds = *time;
    }
    // Leftover text makes the whole input invalid, so "1/2/2024 10:30 x" is not accepted as its
    // readable part.
    if (!in.AtEnd())
        return OleDateTime(0.0, Invalid);
    return OleDateTime(ToValue(serial, seconds));
}

std::string OleDateTime::Format() const {
    if (status_ == Null)
        return {};
    // This check has to precede the conversion to int64_t below, which is undefined for NaN or
    // values too large for the type.
    if (status_ != Valid || !std::isfinite(value_) || value_ < kMinValue || value_ > kMaxValue)
        return kInvalidText;
    // Rounded to the second; a time that rounds up to midnight moves to the next day away from
    // the epoch.
    int64_t serial = static_cast<int64_t>(std::trunc(value_));
    // Rounding absorbs the error of the binary fraction. It can reach a full 86400: -1.999999
    // truncates to -1 with 86400 seconds, and the step below turns that into day -2 at midnight.
    int64_t seconds = std::llround(std::fabs(value_ - static_cast<double>(serial)) * kSecondsPerDay);
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        serial += value_ < 0 ? -1 : 1;
    }
    char text[64];
    std::string result;
    if (serial != 0) {
        const Civil date = CivilFromDays(serial - kEpochSerial);
        std::snprintf(text, sizeof text, "%d/%d/%lld", date.month, date.day,
                      static_cast<long long>(date.year));
        result = text;
    }
    // Midnight is left out after a date, but day 0 has no date text, so its time is written even
    // when zero: 0.0 gives "12:00:00 AM" rather than an empty string, which would read back as
    // null.
    if (seconds != 0 || serial == 0) {
        const int64_t hour = seconds / 3600;
        const int64_t hour12 = hour % 12 == 0 ? 12 : hour % 12;
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld %s", static_cast<long long>(hour12),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60),
                      hour < 12 ? "AM" : "PM");
        if (!result.empty())
            result += ' ';
        result += text;
    }
    return result;
}

} // namespace TheTovrik
