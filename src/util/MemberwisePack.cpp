#include "util/MemberwisePack.h"

#include "util/CompactEncoding.h"

#include <bit>
#include <cfloat>
#include <cmath>

namespace TheTovrik {

using namespace CompactEncoding;

namespace {

uint8_t Byte(uint32_t value, int shift) {
    return static_cast<uint8_t>(value >> shift);
}

// The integer a float or double holds exactly, if it lies in the 32-bit range; the range test
// comes first because the conversion is undefined outside it.
template <class Real> bool ExactInt32(Real value, int32_t& out) {
    if (!(value >= Real(-2147483648.0) && value < Real(2147483648.0)))
        return false;
    out = static_cast<int32_t>(value);
    return static_cast<Real>(out) == value;
}

} // namespace

void MemberwisePack::PutCompactInt(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    if (v >= 0 && v <= 127) {
        PutByte(static_cast<uint8_t>(v));
    } else if (v >= 128 && v <= 16383) {
        const uint8_t out[2] = {static_cast<uint8_t>(kLeadUnsigned14 | (v >> 8)), Byte(u, 0)};
        PutBytes(out, 2);
    } else if (v >= -128 && v <= -1) {
        const uint8_t out[2] = {kLeadSigned8, Byte(u, 0)};
        PutBytes(out, 2);
    } else if (v >= -32768 && v <= 32767) {
        const uint8_t out[3] = {kLeadSigned16, Byte(u, 8), Byte(u, 0)};
        PutBytes(out, 3);
    } else if (v >= 32768 && v < (1 << 27)) {
        const uint8_t out[4] = {static_cast<uint8_t>(kLeadUnsigned27 | (v >> 24)), Byte(u, 16), Byte(u, 8),
                                Byte(u, 0)};
        PutBytes(out, 4);
    } else {
        const uint8_t out[5] = {kLeadSigned32, Byte(u, 24), Byte(u, 16), Byte(u, 8), Byte(u, 0)};
        PutBytes(out, 5);
    }
}

void MemberwisePack::WriteInt(int32_t value) {
    PutCompactInt(value);
}

void MemberwisePack::WriteShort(int16_t value) {
    // Every value outside the one- and two-byte forms takes the signed 16-bit form.
    if ((value >= 0 && value <= 16383) || (value >= -128 && value <= -1)) {
        PutCompactInt(value);
        return;
    }
    const auto u = static_cast<uint16_t>(value);
    const uint8_t out[3] = {kLeadSigned16, static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)};
    PutBytes(out, 3);
}

void MemberwisePack::WriteInt64Parts(int32_t high, int32_t low) {
    if ((high == 0 && low >= 0) || (high == -1 && low < 0)) {
        PutCompactInt(low);
        return;
    }
    const auto l = static_cast<uint32_t>(low);
    if (high >= -65536 && high <= 65535) {
        PutByte(kLeadInt64Compact);
        PutCompactInt(high);
        const uint8_t out[4] = {Byte(l, 24), Byte(l, 16), Byte(l, 8), Byte(l, 0)};
        PutBytes(out, 4);
        return;
    }
    const auto h = static_cast<uint32_t>(high);
    const uint8_t out[9] = {kLeadInt64,  Byte(h, 24), Byte(h, 16), Byte(h, 8), Byte(h, 0),
                            Byte(l, 24), Byte(l, 16), Byte(l, 8),  Byte(l, 0)};
    PutBytes(out, 9);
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
        const uint8_t lead = (shortForm == kFloatExponentLow ? kLeadShortFloat : kLeadShortFloatHigh) |
                             ((bits >> 30) & 2) | ((bits >> 26) & 1);
        const uint8_t out[3] = {lead, Byte(bits, 18), Byte(bits, 10)};
        PutBytes(out, 3);
        return;
    }
    if (integral && i >= 0 && i < (1 << 27)) {
        const auto u = static_cast<uint32_t>(i);
        const uint8_t out[4] = {static_cast<uint8_t>(kLeadUnsigned27 | (u >> 24)), Byte(u, 16), Byte(u, 8),
                                Byte(u, 0)};
        PutBytes(out, 4);
        return;
    }
    const uint32_t exponent = bits & kFloatExponentMask;
    if (exponent == kFloatExponentLow || exponent == kFloatExponentHigh) {
        const uint8_t lead = (exponent == kFloatExponentLow ? kLeadCompactFloat : kLeadCompactFloatHigh) |
                             ((bits >> 28) & 8) | ((bits >> 24) & 7);
        const uint8_t out[4] = {lead, Byte(bits, 16), Byte(bits, 8), Byte(bits, 0)};
        PutBytes(out, 4);
        return;
    }
    const uint8_t out[5] = {kLeadFloat32, Byte(bits, 24), Byte(bits, 16), Byte(bits, 8), Byte(bits, 0)};
    PutBytes(out, 5);
}

void MemberwisePack::WriteDouble(double d) {
    // Out-of-range conversion to float is undefined, so only values a float can hold are tried.
    if (std::isinf(d) || std::fabs(d) <= FLT_MAX) {
        const auto f = static_cast<float>(d);
        if (static_cast<double>(f) == d) {
            WriteFloat(f);
            return;
        }
    }
    int32_t i = 0;
    if (ExactInt32(d, i)) {
        PutCompactInt(i);
        return;
    }
    const auto bits = std::bit_cast<uint64_t>(d);
    const auto hi = static_cast<uint32_t>(bits >> 32);
    const auto lo = static_cast<uint32_t>(bits);
    const uint32_t exponent = hi & kDoubleExponentMask;
    uint8_t out[9];
    int n = 0;
    if (exponent == kDoubleExponentLow || exponent == kDoubleExponentHigh) {
        out[n++] = (exponent == kDoubleExponentLow ? kLeadCompactDouble : kLeadCompactDoubleHigh) |
                   ((hi >> 30) & 2) | ((hi >> 24) & 1);
    } else {
        out[n++] = kLeadDouble64;
        out[n++] = Byte(hi, 24);
    }
    out[n++] = Byte(hi, 16);
    out[n++] = Byte(hi, 8);
    out[n++] = Byte(hi, 0);
    out[n++] = Byte(lo, 24);
    out[n++] = Byte(lo, 16);
    out[n++] = Byte(lo, 8);
    out[n++] = Byte(lo, 0);
    PutBytes(out, n);
}

void MemberwisePack::WriteDate(const KQDate& date) {
    const int year = date.GetYear();
    const int month = date.GetMonth();
    const int monthHigh = (month >> 3) & 1;
    const auto dayByte = static_cast<uint8_t>(((month & 7) << 5) | (date.GetDay() & 0x1F));
    if (year >= kShortDateFirstYear && year <= kShortDateLastYear) {
        const uint8_t out[2] = {static_cast<uint8_t>(((year - kShortDateFirstYear) * 2) | monthHigh),
                                dayByte};
        PutBytes(out, 2);
        return;
    }
    const uint8_t out[3] = {static_cast<uint8_t>(0x80 | ((year >> 7) & 0x7F)),
                            static_cast<uint8_t>(((year << 1) & 0xFE) | monthHigh), dayByte};
    PutBytes(out, 3);
}

} // namespace TheTovrik
