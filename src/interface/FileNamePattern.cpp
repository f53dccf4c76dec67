/*
 * Both formatting functions build a file name by scanning the pattern character by character:
 * plain text is copied, and each '%' must start a conversion the function accepts, or the whole
 * call fails. An integer conversion is parsed into its parts and rebuilt, so snprintf sees only a
 * format assembled here. The finished name is checked as a whole, and the output string is written
 * only on success.
 */
#include "interface/FileNamePattern.h"

#include <algorithm>
#include <cstdio>

namespace TheTovrik {

namespace {

// Wider fields than this make no file name of ours.
constexpr int32_t kMaxFieldWidth = 32;

struct IntegerConversion {
    std::string spec; // rebuilt from the parsed parts, never copied from the pattern
    size_t end = 0;   // index behind the conversion character
};

// No digits is a success with value 0. The limit is tested after each digit, so the value is at
// most 32 before the next multiplication and cannot overflow: "33" fails at its second digit.
bool ParseDigits(std::string_view pattern, size_t* i, int32_t* value) {
    *value = 0;
    while (*i < pattern.size() && pattern[*i] >= '0' && pattern[*i] <= '9') {
        *value = *value * 10 + (pattern[*i] - '0');
        if (*value > kMaxFieldWidth)
            return false;
        ++*i;
    }
    return true;
}

// Parses "%[flags][width][.precision]d" (or 'i') starting at the '%' at index start.
bool ParseIntegerConversion(std::string_view pattern, size_t start, IntegerConversion* conversion) {
    size_t i = start + 1;
    std::string flags;
    // A leading 0 is taken as a flag, so "%05d" gives flag 0 and width 5. Repeated flags are kept
    // once, which bounds the length of spec.
    while (i < pattern.size() && std::string_view("-+ #0").find(pattern[i]) != std::string_view::npos) {
        if (flags.find(pattern[i]) == std::string::npos)
            flags += pattern[i];
        ++i;
    }
    int32_t width = 0;
    if (!ParseDigits(pattern, &i, &width))
        return false;
    // -1 means no precision, unlike "%.d", which gives 0.
    int32_t precision = -1;
    if (i < pattern.size() && pattern[i] == '.') {
        ++i;
        if (!ParseDigits(pattern, &i, &precision))
            return false;
    }
    if (i >= pattern.size() || (pattern[i] != 'd' && pattern[i] != 'i'))
        return false;
    std::string& spec = conversion->spec;
    spec.assign(1, '%');
    spec.append(flags);
    if (width > 0)
        spec.append(std::to_string(width));
    if (precision >= 0) {
        spec.push_back('.');
        spec.append(std::to_string(precision));
    }
    spec.push_back('d');
    conversion->end = i + 1;
    return true;
}

bool IsStringConversion(std::string_view pattern, size_t i) {
    return i + 1 < pattern.size() && pattern[i] == '%' && pattern[i + 1] == 's';
}

std::string FormatInteger(const std::string& spec, int32_t value) {
    // Width and precision are at most 32, so 96 bytes hold any result with its sign.
    char text[96];
    const int length = std::snprintf(text, sizeof text, spec.c_str(), static_cast<int>(value));
    return length < 0 ? std::string() : std::string(text, std::min<size_t>(length, sizeof text - 1));
}

} // namespace

bool IsSafeFileNamePart(std::string_view name) {
    // The explicit length 3 brings the NUL into the searched set.
    return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

bool FormatNumberedFileName(const char* pattern, int32_t number, int32_t version, std::string* out) {
    if (!pattern || !*pattern || !out)
        return false;
    const std::string_view text(pattern);
    const std::string suffix = version == -1 ? std::string() : "_v" + std::to_string(version);
    std::string result;
    bool haveNumber = false;
    bool haveSuffix = false;
    // "scr%05d%s.dat" with number 42 and version 3 gives "scr00042_v3.dat"; without the "%s" the
    // version is left out. The number must come first, and "%%" is refused.
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '%') {
            result += text[i++];
            continue;
        }
        if (!haveNumber) {
            IntegerConversion conversion;
            if (!ParseIntegerConversion(text, i, &conversion))
                return false;
            result += FormatInteger(conversion.spec, number);
            haveNumber = true;
            i = conversion.end;
        } else if (!haveSuffix && IsStringConversion(text, i)) {
            result += suffix;
            haveSuffix = true;
            i += 2;
        } else {
            return false;
        }
    }
    if (!haveNumber || !IsSafeFileNamePart(result))
        return false;
    *out = std::move(result);
    return true;
}

bool FormatNamedFileName(const char* pattern, const char* name, std::string* out) {
    if (!pattern || !*pattern || !name || !out || !IsSafeFileNamePart(name))
        return false;
    const std::string_view text(pattern);
    std::string result;
    bool haveName = false;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '%') {
            result += text[i++];
        } else if (!haveName && IsStringConversion(text, i)) {
            result += name;
            haveName = true;
            i += 2;
        } else {
            return false;
        }
    }
    // The name passed alone, but joined to the pattern it can still form "..": ".%s" with ".a"
    // gives "..a".
    if (!haveName || !IsSafeFileNamePart(result))
        return false;
    *out = std::move(result);
    return true;
}

// "%s_old" passes too, through the d of "old".
bool PatternTakesNumber(std::string_view pattern) {
    const size_t percent = pattern.find('%');
    return percent != std::string_view::npos && pattern.find('d', percent + 1) != std::string_view::npos;
}

} // namespace TheTovrik
