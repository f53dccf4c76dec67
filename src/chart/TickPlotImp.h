#pragma once

#include "chart/SeriesPairPlotImp.h"

namespace TheTovrik {

// A tick mark per point.
class TickPlotImp : public SeriesPairPlotImp {
public:
    TickPlotImp(const ChartData& series, const Axis& axis) : TickPlotImp(series, axis, PlotType::Tick) {}

    void Load(ChartElementStore& editor, int32_t id) override;
    void Save(ChartElementStore& editor, int32_t id) const override;

protected:
    void DrawPlot(platform::DC& dc) override;

    TickPlotImp(const ChartData& series, const Axis& axis, int32_t kind) : SeriesPairPlotImp(series, axis) {
        type = kind;
    }
};

// Grid lines at the axes' ticks; stored as a tick plot is.
class GridPlotImp : public TickPlotImp {
public:
    GridPlotImp(const ChartData& series, const Axis& axis) : TickPlotImp(series, axis, PlotType::Grid) {
        excluded = 1;
    }

    void CreateDefaultPen() override;

protected:
    void DrawPlot(platform::DC& dc) override;
};

} // namespace TheTovrik
