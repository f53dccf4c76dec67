#pragma once

#include "fields/FieldType.h"

#include <cstdint>

namespace TheTovrik {

// The integer, double, date and string fields themselves, not the classes derived from them:
// only these carry click capture, bounds and validity check in their definitions, and only these
// show their own pending state instead of being marked after a send.
inline bool IsPlainValueField(int32_t type) {
    return type == FT_INTEGER || type == FT_DOUBLE || type == FT_DATE || type == FT_STRING;
}

} // namespace TheTovrik
