#pragma once

#include <cmath>

namespace TheTovrik {

// Whether two doubles differ by less than one part in 1e10 of either of them; value fields and
// the chart decide with it whether a value really changed.
inline bool DoublesNearlyEqual(double a, double b) {
    if (a == b)
        return true;
    const double difference = std::fabs(a - b);
    return (a != 0.0 && difference / std::fabs(a) < 1e-10) || (b != 0.0 && difference / std::fabs(b) < 1e-10);
}

} // namespace TheTovrik
