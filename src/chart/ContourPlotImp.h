#pragma once

#include "chart/TwoAxisPlotImp.h"

namespace TheTovrik {

// A grid of cells, each painted in a palette colour chosen from its value.
class ContourPlotImp : public TwoAxisPlotImp {
public:
    ContourPlotImp(const ChartData& series, const Axis& axis);

    void ReleaseChildren() override;
    void Load(ChartElementStore& editor, int32_t id) override;
    void Save(ChartElementStore& editor, int32_t id) const override;
    int32_t GetSeriesCount() const override { return 1; }
    ChartData GetSeries(int32_t) const override { return cells; }

    ChartData cells;
    // Maps a cell value to a palette index; not stored.
    Axis colorAxis;

protected:
    void DrawPlot(platform::DC& dc) override;
};

} // namespace TheTovrik
