/*
 * Converts numbers to and from text independently of the process locale: to_chars ignores locales,
 * and the parsers hand an explicit C locale to strtol_l and strtod_l.
 */
#include "lists/ListTextNumbers.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace TheTovrik {

namespace {

locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

void AppendIntText(std::string& text, int32_t value) {
    // to_chars writes no terminating null, so result.ptr marks the end; the longest value,
    // -2147483648, takes 11 characters.
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

void AppendDoubleText(std::string& text, double value) {
    // The largest doubles take 309 digits before the point.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    text.append(buffer, result.ptr);
}

int32_t ParseIntText(const std::string& text) {
    long value = strtol_l(text.c_str(), nullptr, 10, CLocale());
    // Where long has 64 bits, strtol_l lets 3000000000 through, so the clamp to 2147483647 happens
    // here.
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

double ParseDoubleText(const std::string& text) {
    return strtod_l(text.c_str(), nullptr, CLocale());
}

} // namespace TheTovrik
