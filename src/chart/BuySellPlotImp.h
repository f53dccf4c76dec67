#pragma once

#include "chart/SeriesPairPlotImp.h"

namespace TheTovrik {

// Buy or sell markers at the points.
class BuySellPlotImp : public SeriesPairPlotImp {
public:
    BuySellPlotImp(const ChartData& series, const Axis& axis);

    void Load(ChartElementStore& editor, int32_t id) override;
    void Save(ChartElementStore& editor, int32_t id) const override;

    uint8_t buy = 1;

protected:
    void DrawPlot(platform::DC& dc) override;
};

} // namespace TheTovrik
