/*
 * Decodes the compact tagged encoding back into numbers and dates. Except for dates, which have no
 * tag, a read takes one lead byte, classifies it through a 256-entry table and passes class and
 * lead to a decoder, because several classes keep value bits in the lead itself. DecodeInt32 is
 * the common end of the chain: the wider reads fall back to it, and it throws for a class it does
 * not know. The bytes come from the stream in order, so each decoder must consume exactly the
 * bytes of its class.
 */
#include "util/MemberwiseUnpack.h"

#include "util/CompactEncoding.h"

#include <array>
#include <bit>

namespace TheTovrik {

using namespace CompactEncoding;

namespace {

// The tests run from the lowest lead upward, so the kLead constants must stay in ascending order.
// From kLeadSigned8 to kLeadInt64Compact each lead is a class of its own, mapped by offset, so
// LeadClass must list those classes in the same order as their codes. Leads above that range stay
// kInvalid, which ends in ThrowBadFormat.
constexpr std::array<MemberwiseUnpack::LeadClass, 256> MakeLeadTable() {
    using C = MemberwiseUnpack::LeadClass;
    std::array<C, 256> table{};
    for (int lead = 0; lead < 256; ++lead) {
        C c = C::kInvalid;
        if (lead < kLeadUnsigned14)
            c = C::kUnsigned7;
        else if (lead < kLeadCompactFloat)
            c = C::kUnsigned14;
        else if (lead < kLeadShortFloat)
            c = C::kCompactFloat;
        else if (lead < kLeadCompactDouble)
            c = C::kShortFloat;
        else if (lead < kLeadUnsigned27)
            c = C::kCompactDouble;
        else if (lead < kLeadSigned8)
            c = C::kUnsigned27;
        else if (lead <= kLeadInt64Compact)
            c = static_cast<C>(C::kSigned8 + (lead - kLeadSigned8));
        table[static_cast<size_t>(lead)] = c;
    }
    return table;
}

constexpr auto kLeadTable = MakeLeadTable();

[[noreturn]] void ThrowBadFormat() {
    KQ_THROW_STREAM(kStreamBadFormat);
}

// Each step moves the earlier bytes up by eight bits: 0x01, 0x2C gives 0x012C, which is 300. At
// most four bytes fit the result.
uint32_t BigEndian(const uint8_t* b, int n) {
    uint32_t value = 0;
    for (int i = 0; i < n; ++i)
        value = (value << 8) | b[i];
    return value;
}

// The exponent bits the shortened forms leave out: 1000... when E is set, 0111... when not.
uint32_t FloatExponent(bool high) {
    return high ? 0x8u : 0x7u;
}

} // namespace

MemberwiseUnpack::LeadClass MemberwiseUnpack::ClassifyLead(uint8_t lead) {
    return kLeadTable[lead];
}

uint32_t MemberwiseUnpack::NextUint32() {
    uint8_t b[4];
    NextBytes(b, 4);
    return BigEndian(b, 4);
}

int32_t MemberwiseUnpack::DecodeInt32(LeadClass leadClass, uint8_t lead) {
    uint8_t b[4];
    switch (leadClass) {
    case kUnsigned7:
        return lead;
    case kUnsigned14:
        // Six bits of the lead are the high part: low bits 0x01 followed by 0x2C give 300, and the
        // largest value is 16383.
        return ((lead & 0x3F) << 8) | NextByte();
    case kUnsigned27:
        NextBytes(b, 3);
        return static_cast<int32_t>(((lead & 7u) << 24) | BigEndian(b, 3));
    case kSigned8:
        // The cast extends the sign, so the byte 0xFF becomes -1 and not 255.
        return static_cast<int8_t>(NextByte());
    case kSigned16:
        NextBytes(b, 2);
        return static_cast<int16_t>(BigEndian(b, 2));
    case kSigned32:
        return static_cast<int32_t>(NextUint32());
    default:
        ThrowBadFormat();
    }
}

float MemberwiseUnpack::DecodeFloat(LeadClass leadClass, uint8_t lead) {
    uint8_t b[3];
    uint32_t bits;
    switch (leadClass) {
    case kCompactFloat:
        NextBytes(b, 3);
        // Rebuilds the IEEE single: sign from 0x08, the top four exponent bits from 0x10, three
        // more bits from the lead, then 24 bits from the stream. With 0x10 and 0x08 clear, low
        // bits 7 and the bytes 80 00 00, the result is 0x3F800000, which is 1.0.
        bits = ((lead & 0x08u) << 28) | (FloatExponent(lead & 0x10) << 27) | ((lead & 7u) << 24) |
               BigEndian(b, 3);
        break;
    case kShortFloat:
        NextBytes(b, 2);
        // The same scheme with 17 bits kept below the exponent prefix; the low ten bits of the
        // fraction are zero. For 1.0 the lead's low bit is 1 and the bytes are E0 00.
        bits = ((lead & 0x02u) << 30) | (FloatExponent(lead & 0x04) << 27) | ((lead & 1u) << 26) |
               (uint32_t{b[0]} << 18) | (uint32_t{b[1]} << 10);
        break;
    case kFloat32:
        bits = NextUint32();
        break;
    default:
        // Integers are accepted as floats, though a magnitude above 2^24 may be rounded. The
        // double and 64-bit classes are refused in DecodeInt32.
        return static_cast<float>(DecodeInt32(leadClass, lead));
    }
    return std::bit_cast<float>(bits);
}

int16_t MemberwiseUnpack::ReadShort() {
    const uint8_t lead = NextByte();
    const LeadClass leadClass = ClassifyLead(lead);
    // The choice goes by class, not by value: a small number sent as kSigned32 is still refused.
    // All four accepted classes fit in 16 bits.
    switch (leadClass) {
    case kUnsigned7:
    case kUnsigned14:
    case kSigned8:
    case kSigned16:
        return static_cast<int16_t>(DecodeInt32(leadClass, lead));
    default:
        ThrowBadFormat();
    }
}

int32_t MemberwiseUnpack::ReadInt() {
    const uint8_t lead = NextByte();
    return DecodeInt32(ClassifyLead(lead), lead);
}

void MemberwiseUnpack::ReadInt64Parts(int32_t& high, int32_t& low) {
    const uint8_t lead = NextByte();
    const LeadClass leadClass = ClassifyLead(lead);
    switch (leadClass) {
    case kInt64: {
        // The high half is kept in a local until the low half is read, so a throw in between
        // leaves both outputs unchanged.
        const auto h = static_cast<int32_t>(NextUint32());
        low = static_cast<int32_t>(NextUint32());
        high = h;
        return;
    }
    case kInt64Compact: {
        // The high half is a full compact integer with its own lead byte; the low half is always
        // four plain bytes.
        const int32_t h = ReadInt();
        low = static_cast<int32_t>(NextUint32());
        high = h;
        return;
    }
    default: {
        const int32_t value = DecodeInt32(leadClass, lead);
        low = value;
        // Extends the sign into the high half: -5 gives high -1 and low -5.
        high = value < 0 ? -1 : 0;
        return;
    }
    }
}

float MemberwiseUnpack::ReadFloat() {
    const uint8_t lead = NextByte();
    return DecodeFloat(ClassifyLead(lead), lead);
}

double MemberwiseUnpack::ReadDouble() {
    const uint8_t lead = NextByte();
    const LeadClass leadClass = ClassifyLead(lead);
    switch (leadClass) {
    case kCompactDouble: {
        uint8_t b[7];
        NextBytes(b, 7);
        // The top byte is 0x3E or 0x40 plus the sign, and the lead's lowest bit is added to it.
        // For 1.0 that makes 0x3F, followed by F0 and six zero bytes.
        const uint64_t top = ((lead & 0x02u) << 6) | ((lead & 0x04u) ? 0x40u : 0x3Eu);
        const uint64_t bits = (top << 56) | (uint64_t{lead & 1u} << 56) | (uint64_t{BigEndian(b, 3)} << 32) |
                              BigEndian(b + 3, 4);
        return std::bit_cast<double>(bits);
    }
    case kDouble64: {
        const uint64_t hi = NextUint32();
        return std::bit_cast<double>((hi << 32) | NextUint32());
    }
    case kCompactFloat:
    case kShortFloat:
    case kFloat32:
        return DecodeFloat(leadClass, lead);
    default:
        return DecodeInt32(leadClass, lead);
    }
}

void MemberwiseUnpack::ReadDateInto(KQDate& date) {
    const uint8_t a = NextByte();
    int year;
    int monthHigh;
    // The short form has seven year bits counted from kShortDateFirstYear. The long form has
    // fourteen: 15 in the first byte and 0xD0 in the second give 15 * 128 + 104 = 2024. In both,
    // the lowest bit of the last year byte is the month's top bit.
    if ((a & kLongDateFlag) == 0) {
        year = (a >> 1) + kShortDateFirstYear;
        monthHigh = a & 1;
    } else {
        const uint8_t c = NextByte();
        year = ((a & 0x7F) << 7) | ((c >> 1) & 0x7F);
        monthHigh = c & 1;
    }
    const uint8_t e = NextByte();
    // Month bit 1 and a last byte of 0x99 give month 8 + 4 = 12 and day 25.
    SetDecodedDate(date, year, (monthHigh << 3) | ((e >> 5) & 7), e & 0x1F);
}

} // namespace TheTovrik
