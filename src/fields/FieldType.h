#pragma once

#include "fields/FieldClassRegistry.h"
#include "fields/FieldTypeCodes.h"

#include <cstdint>
#include <span>

namespace TheTovrik {

// One kind of field: its type code, its display name (none for some codes) and the maker of its
// class. Codes whose class is built above the fields have no maker here: they register one
// (FieldClassRegistry.h).
struct FieldKind {
    int32_t type;
    const char* name;
    FieldMaker make;
};

// Every named or made type code, one row each: the named ones first, in the order of the display
// name table, then the ones made without a name.
inline constexpr int kFieldKindCount = 51;
extern const FieldKind FieldKindTable[kFieldKindCount];
// Null for a code with no row.
const FieldKind* FindFieldKind(int32_t type);

// The display names of the named type codes, the alphabetical ones first: the kind table's first
// rows.
inline constexpr int kFieldTypeNameCount = 49;
extern const std::span<const FieldKind, kFieldTypeNameCount> FieldTypeNameTable;

// The display name of a type code, null for a code without one.
const char* GetFieldTypeName(int32_t type);

} // namespace TheTovrik
