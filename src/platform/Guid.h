#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace TheTovrik::platform {

// A GUID in the field layout the protocol was designed around: three numbers and eight bytes.
struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};

    friend bool operator==(const GUID&, const GUID&) = default;
};

inline constexpr size_t kGuidBytes = 16;
inline constexpr size_t kGuidTextLength = 36;

// A random version-4 GUID. False (errno set) when the kernel gives no random bytes.
bool UuidCreate(GUID& guid);

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in lower case, the three numbers as numbers.
std::string UuidToString(const GUID& guid);

// Accepts exactly the 36-character form, either case, no braces.
bool UuidFromString(std::string_view text, GUID& guid);

// Orders by Data1, Data2, Data3 (unsigned), then the eight bytes; -1, 0 or 1.
int UuidCompare(const GUID& a, const GUID& b);

// The 16 bytes as the GUID lies in memory on the original platform: the three numbers
// little-endian, then the eight bytes. Independent of the host's byte order.
void GuidToBytes(const GUID& guid, uint8_t (&bytes)[kGuidBytes]);
GUID GuidFromBytes(const uint8_t (&bytes)[kGuidBytes]);

} // namespace TheTovrik::platform
