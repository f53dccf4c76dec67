#pragma once

#include "chart/Chart.h"

#include <cstdint>
#include <vector>

namespace TheTovrik::testing {

// The values of one series of a chart, in order.
inline std::vector<double> SeriesValues(const Chart& chart, int32_t series) {
    std::vector<double> values;
    for (int32_t i = 0; i < chart.GetValueCount(series); ++i) {
        double value = 0.0;
        chart.GetValue(series, i, &value);
        values.push_back(value);
    }
    return values;
}

} // namespace TheTovrik::testing
