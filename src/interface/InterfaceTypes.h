#pragma once

#include <cstdint>

namespace TheTovrik {

// The value type of a property is the block of 2000 its id lies in.
enum class InterfacePropertyType : int32_t {
    Int = 0,
    Double = 1,
    Date = 2,
    Object = 3,
    String = 4,
    Binary = 5,
};

enum class InterfaceFileLayout : int32_t {
    IndexedImage = 0,
    Memberwise = 1,
};

enum class InterfaceSource : int32_t {
    Files = 0,
    Resources = 1,
    FilesThenResources = 2,
};

inline constexpr int32_t InterfacePropertyTypeCount = 6;
inline constexpr int32_t InterfacePropertyIdsPerType = 2000;
inline constexpr int32_t InterfaceTypedIdLimit = InterfacePropertyTypeCount * InterfacePropertyIdsPerType;

// Ends a property block, in memory and in member-wise files.
inline constexpr int32_t InterfaceEndOfProperties = 0x3FFF;

// Registered definition kinds live in slots 1 to 11.
inline constexpr int32_t InterfaceKindGeneral = 1;
inline constexpr int32_t InterfaceKindScreen = 2;
inline constexpr int32_t InterfaceKindCount = 12;

inline constexpr int32_t PropertyTypeSize[InterfacePropertyTypeCount] = {4, 8, 4, 4, 0, 0};

inline constexpr bool HasPropertyType(int32_t id) {
    return id >= 0 && id < InterfaceTypedIdLimit;
}

inline constexpr int32_t PropertyTypeOf(int32_t id) {
    return id / InterfacePropertyIdsPerType;
}

// Fixed size of a property's value; 0 for variable-size ids, including ids without a type.
inline constexpr int32_t PropertyValueSize(int32_t id) {
    return HasPropertyType(id) ? PropertyTypeSize[PropertyTypeOf(id)] : 0;
}

} // namespace TheTovrik
