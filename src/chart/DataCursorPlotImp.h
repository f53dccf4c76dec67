#pragma once

#include "chart/SeriesPairPlotImp.h"

namespace TheTovrik {

// A vertical cursor that reads the values of the chart's other plots at its column.
class DataCursorPlotImp : public SeriesPairPlotImp {
public:
    DataCursorPlotImp(const ChartData& series, const Axis& axis);

    void ReleaseChildren() override;
    void Load(ChartElementStore& editor, int32_t id) override;
    void Save(ChartElementStore& editor, int32_t id) const override;
    bool SetCursorPoint(const ChartPoint& point) override;
    bool MoveCursorPoint(int32_t flags, const ChartPoint& point) override;
    void CreateDefaultPen() override;
    void SetPlots(const RCArray<Plot>& plots) override;
    void ReleasePlots() override;

    // The chart's plot array, which holds this plot: kept without keeping it alive.
    ChartWeakRef plots;
    uint8_t placed = 0;
    ChartPoint cursor;

protected:
    void DrawPlot(platform::DC& dc) override;
};

} // namespace TheTovrik
