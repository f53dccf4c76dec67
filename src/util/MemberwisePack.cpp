/*
 * Packs integers, floating-point numbers and dates into byte forms of varying length, most of them
 * told apart by bits of the lead byte. The wider types try the narrower first: WriteDouble hands a
 * value that a float can hold to WriteFloat, which hands small whole numbers to PutCompactInt. So
 * 1.0 and the integer 1 give the same single byte, and the order of the tests decides the form.
 */
#include "util/MemberwisePack.h"

#include "util/CompactEncoding.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace TheTovrik {

using namespace CompactEncoding;

namespace {

uint64_t ToBigEndian(uint64_t v) {
    if constexpr (std::endian::native == std::endian::big)
        return v;
    // Swaps neighbouring bytes, then 16-bit pairs, then the halves: 0x0102030405060708 becomes
    // 0x0201040306050807, 0x0403020108070605 and 0x0807060504030201.
    v = ((v & 0x00FF00FF00FF00FFull) << 8) | ((v >> 8) & 0x00FF00FF00FF00FFull);
    v = ((v & 0x0000FFFF0000FFFFull) << 16) | ((v >> 16) & 0x0000FFFF0000FFFFull);
    return (v << 32) | (v >> 32);
}

// The integer a float or double holds exactly, if it lies in the 32-bit range; the range test
// comes first because the conversion is undefined outside it.
template <class Real> bool ExactInt32(Real value, int32_t& out) {
    // Written as a negation so that NaN fails too. The upper bound is exclusive because 2147483647
    // has no exact float.
    if (!(value >= Real(-2147483648.0) && value < Real(2147483648.0)))
        return false;
    out = static_cast<int32_t>(value);
    // The cast drops a fraction, so 2.5 comes back as 2 and is refused.
    return static_cast<Real>(out) == value;
}

} // namespace

// The low n bytes of value, most significant first. Each form is assembled in a register and
// stored at once: bytes stored one by one and then copied as a word stall the store buffer.
inline void MemberwisePack::PutBigEndian(uint64_t value, int n) {
    // Moves the n bytes to the top, so they come first in memory: 0x8123 with n = 2 is stored as
    // 81 23. n must be 1 to 8, as 0 would shift by 64.
    const uint64_t bytes = ToBigEndian(value << (64 - 8 * n));
    uint8_t out[8];
    std::memcpy(out, &bytes, sizeof bytes);
    PutBytes(out, n);
}

void MemberwisePack::PutCompactInt(int32_t v) {
    // In the 14- and 27-bit forms the value's top bits share the lead byte: 300 is 0x012C, so 0x01
    // is merged into the lead and 0x2C follows.
    const auto u = static_cast<uint32_t>(v);
    if (v >= 0 && v <= 127)
        PutByte(static_cast<uint8_t>(v));
    else if (v >= 128 && v <= 16383)
        PutBigEndian((uint64_t{kLeadUnsigned14} << 8) | u, 2);
    else if (v >= -128 && v <= -1)
        PutBigEndian((uint64_t{kLeadSigned8} << 8) | (u & 0xFF), 2);
    else if (v >= -32768 && v <= 32767)
        PutBigEndian((uint64_t{kLeadSigned16} << 16) | (u & 0xFFFF), 3);
    else if (v >= 32768 && v < (1 << 27))
        PutBigEndian((uint64_t{kLeadUnsigned27} << 24) | u, 4);
    else
        PutBigEndian((uint64_t{kLeadSigned32} << 32) | u, 5);
}

void MemberwisePack::WriteInt(int32_t value) {
    PutCompactInt(value);
}

void MemberwisePack::WriteShort(int16_t value) {
    // Every value outside the one- and two-byte forms takes the signed 16-bit form.
    if ((value >= 0 && value <= 16383) || (value >= -128 && value <= -1))
        PutCompactInt(value);
    else
        PutBigEndian((uint64_t{kLeadSigned16} << 16) | static_cast<uint16_t>(value), 3);
}

void MemberwisePack::WriteInt64Parts(int32_t high, int32_t low) {
    // True when high only repeats the sign of low. 4294967295 arrives as high 0 and low -1, fails
    // here and takes six bytes below.
    if ((high == 0 && low >= 0) || (high == -1 && low < 0)) {
        PutCompactInt(low);
        return;
    }
    const auto l = static_cast<uint32_t>(low);
    if (high >= -65536 && high <= 65535) {
        PutByte(kLeadInt64Compact);
        PutCompactInt(high);
        PutBigEndian(l, 4);
        return;
    }
    PutByte(kLeadInt64);
    PutBigEndian((uint64_t{static_cast<uint32_t>(high)} << 32) | l, 8);
}

void MemberwisePack::WriteFloat(float f) {
    const auto bits = std::bit_cast<uint32_t>(f);
    int32_t i = 0;
    const bool integral = ExactInt32(f, i);
    if (integral && i >= -65536 && i <= 65535) {
        PutCompactInt(i);
        return;
    }
    const uint32_t shortForm = bits & kShortFloatMask;
    if (shortForm == kFloatExponentLow || shortForm == kFloatExponentHigh) {
        // The sign and bit 26 go into bits 1 and 0 of the lead, bits 10 to 25 into the two bytes
        // after it. The other bits are not stored, so the mask test has to settle them.
        const uint32_t lead = (shortForm == kFloatExponentLow ? kLeadShortFloat : kLeadShortFloatHigh) |
                              ((bits >> 30) & 2) | ((bits >> 26) & 1);
        PutBigEndian((uint64_t{lead} << 16) | ((bits >> 10) & 0xFFFF), 3);
        return;
    }
    if (integral && i >= 0 && i < (1 << 27)) {
        PutBigEndian((uint64_t{kLeadUnsigned27} << 24) | static_cast<uint32_t>(i), 4);
        return;
    }
    const uint32_t exponent = bits & kFloatExponentMask;
    if (exponent == kFloatExponentLow || exponent == kFloatExponentHigh) {
        // Here the lead carries the sign in bit 3 and bits 24 to 26 below it; the low 24 bits
        // follow whole.
        const uint32_t lead = (exponent == kFloatExponentLow ? kLeadCompactFloat : kLeadCompactFloatHigh) |
                              ((bits >> 28) & 8) | ((bits >> 24) & 7);
        PutBigEndian((uint64_t{lead} << 24) | (bits & 0xFFFFFF), 4);
        return;
    }
    PutBigEndian((uint64_t{kLeadFloat32} << 32) | bits, 5);
}

void MemberwisePack::WriteDouble(double d) {
    // Out-of-range conversion to float is undefined, so only values a float can hold are tried.
    if (std::isinf(d) || std::fabs(d) <= FLT_MAX) {
        const auto f = static_cast<float>(d);
        // 0.5 survives the round trip and goes on as a float; 0.1 does not.
        if (static_cast<double>(f) == d) {
            WriteFloat(f);
            return;
        }
    }
    int32_t i = 0;
    // Catches whole numbers that a float would round, such as 16777217.
    if (ExactInt32(d, i)) {
        PutCompactInt(i);
        return;
    }
    const auto bits = std::bit_cast<uint64_t>(d);
    const auto hi = static_cast<uint32_t>(bits >> 32);
    const uint32_t exponent = hi & kDoubleExponentMask;
    if (exponent == kDoubleExponentLow || exponent == kDoubleExponentHigh) {
        const uint64_t lead = (exponent == kDoubleExponentLow ? kLeadCompactDouble : kLeadCompactDoubleHigh) |
                              ((hi >> 30) & 2) | ((hi >> 24) & 1);
        PutBigEndian((lead << 56) | (bits & 0x00FFFFFFFFFFFFFFull), 8);
        return;
    }
    PutByte(kLeadDouble64);
    PutBigEndian(bits, 8);
}

void MemberwisePack::WriteDate(const KQDate& date) {
    const int year = date.GetYear();
    const int month = date.GetMonth();
    // A month needs four bits, but the day byte has room for three beside the five of the day. For
    // 25 December the high bit is 1 and the day byte 0x99.
    const int monthHigh = (month >> 3) & 1;
    const auto dayByte = static_cast<uint8_t>(((month & 7) << 5) | (date.GetDay() & 0x1F));
    if (year >= kShortDateFirstYear && year <= kShortDateLastYear) {
        const uint8_t out[2] = {static_cast<uint8_t>(((year - kShortDateFirstYear) * 2) | monthHigh),
                                dayByte};
        PutBytes(out, 2);
        return;
    }
    // The set top bit marks the long form. The year is split into two groups of seven bits: 1600
    // would give 0x8C, then 0x80 plus the month bit.
    const uint8_t out[3] = {static_cast<uint8_t>(0x80 | ((year >> 7) & 0x7F)),
                            static_cast<uint8_t>(((year << 1) & 0xFE) | monthHigh), dayByte};
    PutBytes(out, 3);
}

} // namespace TheTovrik
