/*
 * Parses a leading decimal number in 64 bits and clamps it to 32.
 */
#include "util/LeadingDecimal.h"

#include <algorithm>
#include <cctype>

namespace TheTovrik {

int32_t ParseLeadingDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // One more than INT32_MAX, so that -2147483648 keeps its full magnitude until the sign is
    // applied. Capping at each digit also keeps long inputs from overflowing 64 bits.
    constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min(value * 10 + (text[i] - '0'), kLimit);
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace TheTovrik
