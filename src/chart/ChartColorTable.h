#pragma once

#include "chart/ChartTypes.h"

#include <cstdint>

namespace TheTovrik {

// The colour table the chart reads its colour indexes from: the colour manager's active table,
// unless a test installs another. It never changes on its own, so that what a chart saves does not
// depend on whether some chart was drawn before.
class ChartColorTable {
public:
    virtual ~ChartColorTable() = default;
    // index is 0 to 192.
    virtual COLORREF GetColor(int32_t index) const = 0;
    // The first index from first to last whose colour equals color, else -1.
    virtual int32_t FindColor(COLORREF color, int32_t first, int32_t last) const = 0;

    static const ChartColorTable& Current();
    // The table must outlive its installation; nullptr restores the colour manager's.
    static void Install(const ChartColorTable* table);
};

} // namespace TheTovrik
