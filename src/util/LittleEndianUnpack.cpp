/*
 * Rebuilds fixed-width values from bytes stored lowest first, then gives them back their signed or
 * floating type.
 */
#include "util/LittleEndianUnpack.h"

#include <bit>

namespace TheTovrik {

uint64_t LittleEndianUnpack::NextLittleEndian(int bytes) {
    uint8_t in[8];
    NextBytes(in, bytes);
    uint64_t value = 0;
    // Starts at the last byte, the most significant one, and shifts it up as the others follow: 02
    // 01 gives 0x0102. bytes must not exceed 8.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | in[i];
    return value;
}

int16_t LittleEndianUnpack::ReadShort() {
    // Narrowing to the signed type restores the sign: FF FF is read as 65535 and returned as -1.
    return static_cast<int16_t>(NextLittleEndian(2));
}

int32_t LittleEndianUnpack::ReadInt() {
    return static_cast<int32_t>(NextLittleEndian(4));
}

void LittleEndianUnpack::ReadInt64Parts(int32_t& high, int32_t& low) {
    const uint64_t value = NextLittleEndian(8);
    low = static_cast<int32_t>(value & 0xFFFFFFFFu);
    high = static_cast<int32_t>(value >> 32);
}

float LittleEndianUnpack::ReadFloat() {
    return std::bit_cast<float>(static_cast<uint32_t>(NextLittleEndian(4)));
}

double LittleEndianUnpack::ReadDouble() {
    return std::bit_cast<double>(NextLittleEndian(8));
}

} // namespace TheTovrik
