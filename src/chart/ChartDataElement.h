#pragma once

#include <cstdint>

namespace TheTovrik {

// One value of a data series with its changed flag.
struct ChartDataElement {
    ChartDataElement() = default;
    explicit ChartDataElement(double v) : value(v) {}
    ChartDataElement(const ChartDataElement&) = default;
    // Assignment takes the value only: whatever is written into a series counts as changed.
    ChartDataElement& operator=(const ChartDataElement& other) {
        value = other.value;
        changed = 1;
        return *this;
    }

    uint8_t changed = 1;
    double value = 0.0;
};

} // namespace TheTovrik
