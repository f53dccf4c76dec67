#pragma once

#include "chart/Axis.h"
#include "chart/ChartData.h"
#include "chart/PlotImp.h"

namespace TheTovrik {

// The kinds that read one series along each axis.
class SeriesPairPlotImp : public PlotImp {
public:
    SeriesPairPlotImp(const ChartData& series, const Axis& axis);

    void ReleaseChildren() override;
    int32_t GetAxisCount() const override { return 2; }
    Axis GetAxis(int32_t index) const override;
    int32_t GetSeriesCount() const override;
    ChartData GetSeries(int32_t index) const override;

    ChartData xSeries;
    ChartData ySeries;
    Axis xAxis;
    Axis yAxis;

protected:
    static constexpr int32_t XAxisProperty = 13;
    static constexpr int32_t YAxisProperty = 14;
    static constexpr int32_t XSeriesProperty = 16;
    static constexpr int32_t YSeriesProperty = 17;

    // The series and axis properties, each when present.
    void LoadSeries(ChartEditor& editor, int32_t id);
    void LoadAxes(ChartEditor& editor, int32_t id);
    void SaveAxes(ChartEditor& editor, int32_t id) const;
};

} // namespace TheTovrik
