/*
 * Creates, prints, parses, compares and serialises GUIDs. Text shows the first three fields as
 * numbers, while the byte form stores them little-endian, so the two orders differ in the first
 * eight bytes. UuidCreate builds its value from random bytes through GuidFromBytes and then sets
 * the version and variant bits.
 */
#include "platform/Guid.h"

#include "platform/HexDigit.h"
#include "platform/SecretBytes.h"

#include <cstdio>

namespace TheTovrik::platform {

namespace {

// Reads `digits` hexadecimal digits at text[at]; false on any other character.
bool ParseHex(std::string_view text, size_t at, size_t digits, uint32_t& value) {
    value = 0;
    for (size_t i = 0; i < digits; ++i) {
        // The index is not checked here: the caller must have made sure the text is long enough.
        // UuidFromString does so by its length test, as its last read is at 34 + 1 = 35.
        int v = HexDigitValue(text[at + i]);
        if (v < 0)
            return false;
        // "1f" gives 1, then 0x1F. Eight digits fill the value; more would push the first ones
        // out.
        value = (value << 4) | static_cast<uint32_t>(v);
    }
    return true;
}

} // namespace

bool UuidCreate(GUID& guid) {
    uint8_t bytes[kGuidBytes];
    // On failure guid keeps its old value.
    if (FillRandom(bytes, sizeof bytes) != 0)
        return false;
    guid = GuidFromBytes(bytes);
    // Puts version 4 in the top four bits, so 0xABCD becomes 0x4BCD. The next line sets the top
    // two bits of its byte to binary 10, so 0xFF becomes 0xBF.
    guid.Data3 = static_cast<uint16_t>((guid.Data3 & 0x0FFF) | 0x4000);
    guid.Data4[0] = static_cast<uint8_t>((guid.Data4[0] & 0x3F) | 0x80);
    return true;
}

std::string UuidToString(const GUID& guid) {
    char text[kGuidTextLength + 1];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", guid.Data1,
                  guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                  guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return std::string(text, kGuidTextLength);
}

bool UuidFromString(std::string_view text, GUID& guid) {
    if (text.size() != kGuidTextLength || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
        text[23] != '-')
        return false;
    // Parsed into a local, so bad text leaves the caller's guid untouched.
    GUID parsed;
    uint32_t value = 0;
    if (!ParseHex(text, 0, 8, value))
        return false;
    parsed.Data1 = value;
    if (!ParseHex(text, 9, 4, value))
        return false;
    parsed.Data2 = static_cast<uint16_t>(value);
    if (!ParseHex(text, 14, 4, value))
        return false;
    parsed.Data3 = static_cast<uint16_t>(value);
    // Where each byte's two digits start; the step from 21 to 24 skips the dash at 23.
    static constexpr size_t byteOffsets[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (size_t i = 0; i < 8; ++i) {
        if (!ParseHex(text, byteOffsets[i], 2, value))
            return false;
        parsed.Data4[i] = static_cast<uint8_t>(value);
    }
    guid = parsed;
    return true;
}

int UuidCompare(const GUID& a, const GUID& b) {
    // Compares instead of subtracting, because an unsigned 32-bit difference would wrap and lose
    // its sign.
    auto order = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
    if (int r = order(a.Data1, b.Data1))
        return r;
    if (int r = order(a.Data2, b.Data2))
        return r;
    if (int r = order(a.Data3, b.Data3))
        return r;
    for (size_t i = 0; i < 8; ++i)
        if (int r = order(a.Data4[i], b.Data4[i]))
            return r;
    return 0;
}

void GuidToBytes(const GUID& guid, uint8_t (&bytes)[kGuidBytes]) {
    // Lowest byte first: 0x00112233 is stored as 33 22 11 00.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(guid.Data1 >> (8 * i));
    bytes[4] = static_cast<uint8_t>(guid.Data2);
    bytes[5] = static_cast<uint8_t>(guid.Data2 >> 8);
    bytes[6] = static_cast<uint8_t>(guid.Data3);
    bytes[7] = static_cast<uint8_t>(guid.Data3 >> 8);
    for (size_t i = 0; i < 8; ++i)
        bytes[8 + i] = guid.Data4[i];
}

GUID GuidFromBytes(const uint8_t (&bytes)[kGuidBytes]) {
    GUID guid;
    // Widened to unsigned before shifting, since a byte of 0x80 or more moved up 24 bits does not
    // fit an int. The 16-bit fields below fit without it.
    guid.Data1 = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                 static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    guid.Data2 = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
    guid.Data3 = static_cast<uint16_t>(bytes[6] | bytes[7] << 8);
    for (size_t i = 0; i < 8; ++i)
        guid.Data4[i] = bytes[8 + i];
    return guid;
}

} // namespace TheTovrik::platform
