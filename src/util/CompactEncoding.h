#pragma once

#include <cstdint>

namespace TheTovrik::CompactEncoding {

// Lead bytes and masks shared by MemberwisePack and MemberwiseUnpack.
inline constexpr uint8_t kLeadUnsigned14 = 0x80;
inline constexpr uint8_t kLeadCompactFloat = 0xC0;
inline constexpr uint8_t kLeadCompactFloatHigh = 0xD0;
inline constexpr uint8_t kLeadShortFloat = 0xE0;
inline constexpr uint8_t kLeadShortFloatHigh = 0xE4;
inline constexpr uint8_t kLeadCompactDouble = 0xE8;
inline constexpr uint8_t kLeadCompactDoubleHigh = 0xEC;
inline constexpr uint8_t kLeadUnsigned27 = 0xF0;
inline constexpr uint8_t kLeadSigned8 = 0xF8;
inline constexpr uint8_t kLeadSigned16 = 0xF9;
inline constexpr uint8_t kLeadSigned32 = 0xFA;
inline constexpr uint8_t kLeadInt64 = 0xFB;
inline constexpr uint8_t kLeadFloat32 = 0xFC;
inline constexpr uint8_t kLeadDouble64 = 0xFD;
inline constexpr uint8_t kLeadInt64Compact = 0xFE;

// Floats whose exponent bits 30-27 are 0111 or 1000 (binary exponent -15 to 16).
inline constexpr uint32_t kFloatExponentMask = 0x78000000;
inline constexpr uint32_t kFloatExponentLow = 0x38000000;
inline constexpr uint32_t kFloatExponentHigh = 0x40000000;
// The short float also needs the low 10 mantissa bits clear.
inline constexpr uint32_t kShortFloatMask = 0x780003FF;
// Doubles whose exponent bits 62-57 are 011111 or 100000 (binary exponent -31 to 32).
inline constexpr uint32_t kDoubleExponentMask = 0x7E000000;
inline constexpr uint32_t kDoubleExponentLow = 0x3E000000;
inline constexpr uint32_t kDoubleExponentHigh = 0x40000000;

// Dates of these years take two bytes; other years set this bit in the first of three.
inline constexpr uint8_t kLongDateFlag = 0x80;
inline constexpr int kShortDateFirstYear = 1990;
inline constexpr int kShortDateLastYear = 2053;

} // namespace TheTovrik::CompactEncoding
