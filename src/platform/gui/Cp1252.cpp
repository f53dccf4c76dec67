/*
 * Converts text between Windows-1252 bytes and UTF-8 by way of Unicode code points. One table of
 * 32 code points serves both directions: indexed by byte on the way out, searched by value on the
 * way back. Cp1252ToUtf8 has a result for every byte, Utf8ToCp1252 replaces what does not fit with
 * '?', and TypedToCp1252 refuses such input whole. The functions keep no state between calls.
 */
#include "platform/gui/Cp1252.h"

#include <algorithm>
#include <array>

namespace TheTovrik::platform {

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr std::array<char32_t, 32> high = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Has no four-byte form: the code points come from Cp1252ToUnicode, whose largest is 0x2122. The
// euro sign 0x20AC takes the last branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; advances i. Returns U+FFFD for malformed input.
char32_t DecodeUtf8(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed, so it starts the next one: E2 82 41
        // gives one U+FFFD and then 'A'.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return c;
}

} // namespace

char32_t Cp1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return high[byte - 0x80];
    return byte;
}

unsigned char UnicodeToCp1252(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint < 0x100))
        return static_cast<unsigned char>(codePoint);
    // The table holds the unassigned bytes as themselves, so 0x81 is found at index 1 and returns
    // as byte 0x81.
    for (size_t k = 0; k < high.size(); ++k) {
        if (high[k] == codePoint)
            return static_cast<unsigned char>(0x80 + k);
    }
    return '?';
}

bool IsCp1252Character(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint < 0x100))
        return true;
    // The unassigned bytes map to themselves, below 0x100; every character of the table is above.
    return codePoint >= 0x100 && std::find(high.begin(), high.end(), codePoint) != high.end();
}

std::optional<std::string> TypedToCp1252(std::u32string_view typed) {
    std::string out;
    out.reserve(typed.size());
    for (char32_t c : typed) {
        // Checked before converting, because UnicodeToCp1252 would turn the character into a '?'
        // nobody typed. Empty input gives an empty string, not nullopt.
        if (!IsCp1252Character(c))
            return std::nullopt;
        out += static_cast<char>(UnicodeToCp1252(c));
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        out += static_cast<char>(UnicodeToCp1252(DecodeUtf8(text, i)));
    return out;
}

} // namespace TheTovrik::platform
