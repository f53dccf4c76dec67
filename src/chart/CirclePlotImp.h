/*
 * Adds to the series pair plot one setting of its own, the radius of the circles.
 */
#pragma once

#include "chart/SeriesPairPlotImp.h"

namespace TheTovrik {

// A circle at each point.
class CirclePlotImp : public SeriesPairPlotImp {
public:
    CirclePlotImp(const ChartData& series, const Axis& axis);

    void Load(ChartElementStore& editor, int32_t id) override;
    void Save(ChartElementStore& editor, int32_t id) const override;

    // In pixels, so 5 makes circles 10 across.
    int32_t radius = 5;

protected:
    void DrawPlot(platform::DC& dc) override;
};

} // namespace TheTovrik
