#pragma once

#include <cstdint>

namespace TheTovrik {

// The interface file: a 24-byte little-endian header, an optional custom definition block, then
// the body in one of two layouts.
inline constexpr uint32_t InterfaceFileMagic = 0x544D5751; // "QWMT" in file order
inline constexpr uint8_t InterfaceFileVersion = 2;
inline constexpr int32_t InterfaceFileHeaderSize = 24;
// Data size of a member-wise body, whose size is not known before it is written.
inline constexpr int32_t InterfaceMemberwiseDataSize = -1;
// Block offset of a field without properties in an indexed image.
inline constexpr int32_t InterfaceNoBlockOffset = -1;
// Ends a member-wise body.
inline constexpr int32_t InterfaceEndOfFields = -1;

// Where malformed bodies are reported.
inline constexpr const char* InterfaceFileSource = "..\\KQInterface";
inline constexpr int32_t InterfaceBadLayoutLine = 1007;
inline constexpr int32_t InterfaceBadReadTypeLine = 1126;
inline constexpr int32_t InterfaceBadWriteTypeLine = 948;

} // namespace TheTovrik
