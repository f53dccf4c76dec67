/*
 * Replaces each byte by its table entry, in place or in a copy.
 */
#include "net/PasswordTransform.h"

namespace TheTovrik::PasswordTransform {

void Apply(const ByteTable& table, uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i)
        bytes[i] = table[bytes[i]];
}

std::string Apply(const ByteTable& table, std::string_view text) {
    std::string result(text);
    // Without the unsigned cast, a char from 0x80 up could become a negative index.
    for (char& c : result)
        c = static_cast<char>(table[static_cast<uint8_t>(c)]);
    return result;
}

} // namespace TheTovrik::PasswordTransform
