#pragma once

#include <cstdint>
#include <string_view>

namespace TheTovrik {

// The number at the start of a stored text, read the way the C library's atoi reads it (leading
// blanks, an optional sign, digits up to the first non-digit; 0 when there are none), but clamped
// to the 32-bit range instead of overflowing.
int32_t ParseLeadingDecimal(std::string_view text);

} // namespace TheTovrik
