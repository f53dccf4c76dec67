/*
 * Turns each fixed-width value into an unsigned integer of the same width and sends its bytes out
 * lowest first.
 */
#include "util/LittleEndianPack.h"

#include <bit>

namespace TheTovrik {

// Shifting gives the same order on any host: 0x0102 in 2 bytes goes out as 02 01. bytes must not
// exceed 8, the size of out.
void LittleEndianPack::PutLittleEndian(uint64_t value, int bytes) {
    uint8_t out[8];
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    PutBytes(out, bytes);
}

void LittleEndianPack::WriteShort(int16_t value) {
    PutLittleEndian(static_cast<uint16_t>(value), 2);
}

void LittleEndianPack::WriteInt(int32_t value) {
    PutLittleEndian(static_cast<uint32_t>(value), 4);
}

void LittleEndianPack::WriteInt64Parts(int32_t high, int32_t low) {
    // low passes through uint32_t first; a negative one would otherwise be sign-extended and
    // overwrite the high word with ones.
    PutLittleEndian((uint64_t{static_cast<uint32_t>(high)} << 32) | static_cast<uint32_t>(low), 8);
}

void LittleEndianPack::WriteFloat(float value) {
    PutLittleEndian(std::bit_cast<uint32_t>(value), 4);
}

void LittleEndianPack::WriteDouble(double value) {
    PutLittleEndian(std::bit_cast<uint64_t>(value), 8);
}

} // namespace TheTovrik
