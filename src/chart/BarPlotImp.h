#pragma once

#include "chart/TwoAxisPlotImp.h"

namespace TheTovrik {

// A price bar per point: high to low, a close tick and optionally an open tick.
class BarPlotImp : public TwoAxisPlotImp {
public:
    BarPlotImp(const ChartData& series, const Axis& axis);

    void ReleaseChildren() override;
    void Load(ChartElementStore& editor, int32_t id) override;
    void Save(ChartElementStore& editor, int32_t id) const override;
    int32_t GetSeriesCount() const override { return 3; }
    ChartData GetSeries(int32_t index) const override;

    ChartData xSeries;
    ChartData highSeries;
    ChartData lowSeries;
    ChartData openSeries;
    ChartData closeSeries;
    uint8_t openTick = 0;

protected:
    void DrawPlot(platform::DC& dc) override;
};

} // namespace TheTovrik
