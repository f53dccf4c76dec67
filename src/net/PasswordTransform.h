#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace TheTovrik {

// The byte transform that logon and password-change messages put over the password digest and
// the user name, shared with the server. It only keeps the bytes from being readable at a glance
// in a capture; the connection's encryption filter is what protects them.
//
// The table is the affine map b -> (167 * b + 0x5A) mod 256. 167 is odd, so the map is a
// bijection of the 256 byte values and the inverse table below undoes it exactly.
namespace PasswordTransform {

using ByteTable = std::array<uint8_t, 256>;

constexpr ByteTable MakeForwardTable() {
    ByteTable table{};
    for (unsigned b = 0; b < 256; ++b)
        table[b] = static_cast<uint8_t>((167u * b + 0x5Au) & 0xFFu);
    return table;
}

constexpr ByteTable MakeInverseTable(const ByteTable& forward) {
    ByteTable table{};
    for (unsigned b = 0; b < 256; ++b)
        table[forward[b]] = static_cast<uint8_t>(b);
    return table;
}

inline constexpr ByteTable kForward = MakeForwardTable();
inline constexpr ByteTable kInverse = MakeInverseTable(kForward);

void Apply(const ByteTable& table, uint8_t* bytes, size_t length);
std::string Apply(const ByteTable& table, std::string_view text);

} // namespace PasswordTransform

} // namespace TheTovrik
