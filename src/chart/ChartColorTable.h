#pragma once

#include "chart/ChartTypes.h"

#include <cstdint>

namespace TheTovrik {

// The colour table the chart reads its colour indexes from. The application installs the colour
// manager's table; until then the chart uses its own copy of the graph colours of the light scheme
// (every other entry black).
class ChartColorTable {
public:
    virtual ~ChartColorTable() = default;
    // index is 0 to 192.
    virtual COLORREF GetColor(int32_t index) const = 0;
    // The first index from first to last whose colour equals color, else -1.
    virtual int32_t FindColor(COLORREF color, int32_t first, int32_t last) const = 0;

    static const ChartColorTable& Current();
    // The table must outlive its installation; nullptr restores the built-in one.
    static void Install(const ChartColorTable* table);
    // Installs the colour manager's active table unless another table is installed; drawing
    // calls it, so a drawn chart shows the colours the user chose.
    static void UseColorManager();
};

} // namespace TheTovrik
