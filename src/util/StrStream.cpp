#include "util/StrStream.h"

#include <charconv>
#include <cstring>

namespace TheTovrik {

StrStream& StrStream::operator<<(const char* text) {
    if (text)
        Write(text, static_cast<int32_t>(std::strlen(text)));
    return *this;
}

StrStream& StrStream::operator<<(char c) {
    WriteByte(static_cast<uint8_t>(c));
    return *this;
}

// Wider than any number needs: GCC's bounds check would otherwise object to the long-copy branch
// of the inlined Write, which such short texts never take.
StrStream& StrStream::operator<<(int value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    Write(digits, static_cast<int32_t>(end - digits));
    return *this;
}

StrStream& StrStream::operator<<(unsigned value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    Write(digits, static_cast<int32_t>(end - digits));
    return *this;
}

} // namespace TheTovrik
