#pragma once

#include <cmath>

namespace TheTovrik {

// Whether two doubles differ by less than one part in 1e10 of the first (of the second when the
// first is 0); value fields and the chart decide with it whether a value really changed.
inline bool DoublesNearlyEqual(double a, double b) {
    if (a == b)
        return true;
    const double scale = a != 0.0 ? std::fabs(a) : std::fabs(b);
    return std::fabs(a - b) / scale < 1e-10;
}

} // namespace TheTovrik
