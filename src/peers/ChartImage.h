#pragma once

#include <cstdint>
#include <vector>

namespace TheTovrik {

class Chart;

// A chart as it travels in a chart field's binary value: the chart's stored form in the interface
// file layout. The definition alone is the same image without the values of its series.
class ChartImage {
public:
    // The elements that may hold a series' values.
    static constexpr int32_t kFirstSeriesElement = 10;
    static constexpr int32_t kLastSeriesElement = 98;
    static constexpr int32_t kSeriesValuesProperty = 10000;

    static std::vector<uint8_t> Save(const Chart& chart, bool withData);
    // Bytes that hold no stored form, or one that does not load whole, give the chart the editor
    // makes of an empty interface.
    static Chart Load(const uint8_t* bytes, int length, bool withData);
};

} // namespace TheTovrik
