/*
 * Declares a plot over two axes that holds a single series, whose values are placed by their
 * index.
 */
#pragma once

#include "chart/TwoAxisPlotImp.h"

namespace TheTovrik {

// A narrow filled column per value.
class ColumnPlotImp : public TwoAxisPlotImp {
public:
    ColumnPlotImp(const ChartData& series, const Axis& axis);

    void ReleaseChildren() override;
    void Load(ChartElementStore& editor, int32_t id) override;
    void Save(ChartElementStore& editor, int32_t id) const override;
    int32_t GetSeriesCount() const override { return 1; }
    // The index is ignored, as values is the one series there is.
    ChartData GetSeries(int32_t) const override { return values; }
    void CreateDefaultPen() override;

    ChartData values;

protected:
    void DrawPlot(platform::DC& dc) override;
};

} // namespace TheTovrik
