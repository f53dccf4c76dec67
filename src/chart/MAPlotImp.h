#pragma once

#include "chart/SeriesPairPlotImp.h"

namespace TheTovrik {

// The simple moving average of a series over a window of values.
class MAPlotImp : public SeriesPairPlotImp {
public:
    MAPlotImp(const ChartData& series, const Axis& axis);

    void Load(ChartElementStore& editor, int32_t id) override;
    void Save(ChartElementStore& editor, int32_t id) const override;

    int32_t window = 1;

protected:
    void DrawPlot(platform::DC& dc) override;
};

} // namespace TheTovrik
