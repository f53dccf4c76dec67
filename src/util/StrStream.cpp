/*
 * Appends text, characters and decimal integers to the stream as plain bytes without a terminator.
 */
#include "util/StrStream.h"

#include <charconv>
#include <cstring>

namespace TheTovrik {

StrStream& StrStream::operator<<(const char* text) {
    // A null pointer appends nothing.
    if (text)
        Write(text, static_cast<int32_t>(std::strlen(text)));
    return *this;
}

StrStream& StrStream::operator<<(char c) {
    WriteByte(static_cast<uint8_t>(c));
    return *this;
}

StrStream& StrStream::operator<<(int value) {
    // The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of room and
    // its error code goes unread.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    Write(digits, static_cast<int32_t>(end - digits));
    return *this;
}

StrStream& StrStream::operator<<(unsigned value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    Write(digits, static_cast<int32_t>(end - digits));
    return *this;
}

} // namespace TheTovrik
