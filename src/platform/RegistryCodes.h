#pragma once

#include <cstdint>

namespace TheTovrik::platform {

// Key handles. The predefined roots keep the numbers the system's settings code was written
// against (they show in diagnostics); handles of opened keys are small positive numbers.
using RegKey = int32_t;

inline constexpr RegKey kHKeyClassesRoot = static_cast<RegKey>(0x80000000u);
inline constexpr RegKey kHKeyCurrentUser = static_cast<RegKey>(0x80000001u);
inline constexpr RegKey kHKeyLocalMachine = static_cast<RegKey>(0x80000002u);
inline constexpr RegKey kHKeyUsers = static_cast<RegKey>(0x80000003u);
inline constexpr RegKey kHKeyPerformanceData = static_cast<RegKey>(0x80000004u);
inline constexpr RegKey kHKeyCurrentConfig = static_cast<RegKey>(0x80000005u);
inline constexpr RegKey kHKeyDynData = static_cast<RegKey>(0x80000006u);

inline constexpr bool IsPredefinedKey(RegKey key) {
    return key >= kHKeyClassesRoot && key <= kHKeyDynData;
}

// Status results of the settings store, numbered as the registry's callers expect.
namespace RegStatus {
inline constexpr long Success = 0;
inline constexpr long FileNotFound = 2;
inline constexpr long AccessDenied = 5;
inline constexpr long InvalidHandle = 6;
inline constexpr long WriteFault = 29;
inline constexpr long ReadFault = 30;
inline constexpr long InvalidParameter = 87;
inline constexpr long DiskFull = 112;
inline constexpr long MoreData = 234;
inline constexpr long NoMoreItems = 259;
inline constexpr long BadDatabase = 1009;
inline constexpr long KeyDeleted = 1018;
inline constexpr long DatatypeMismatch = 1629;
} // namespace RegStatus

// Value types.
namespace RegType {
inline constexpr uint32_t None = 0;
inline constexpr uint32_t Sz = 1;
inline constexpr uint32_t ExpandSz = 2;
inline constexpr uint32_t Binary = 3;
inline constexpr uint32_t Dword = 4;
} // namespace RegType

// Access rights asked for when a key is opened.
namespace RegAccess {
inline constexpr uint32_t QueryValue = 0x0001;
inline constexpr uint32_t SetValue = 0x0002;
inline constexpr uint32_t CreateSubKey = 0x0004;
inline constexpr uint32_t EnumerateSubKeys = 0x0008;
inline constexpr uint32_t Read = 0x20019;
inline constexpr uint32_t Write = 0x20006;
inline constexpr uint32_t AllAccess = 0xF003F;
} // namespace RegAccess

} // namespace TheTovrik::platform
