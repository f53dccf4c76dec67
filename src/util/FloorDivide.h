#pragma once

#include <cstdint>

namespace TheTovrik {

// a / b rounded towards minus infinity (b != 0): the day, second or year a time before an epoch
// falls in.
constexpr int64_t FloorDivide(int64_t a, int64_t b) {
    const int64_t quotient = a / b;
    return a % b != 0 && (a < 0) != (b < 0) ? quotient - 1 : quotient;
}

} // namespace TheTovrik
