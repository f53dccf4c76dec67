#pragma once

#include "chart/TwoAxisPlotImp.h"

namespace TheTovrik {

// The kinds that read one series along each axis.
class SeriesPairPlotImp : public TwoAxisPlotImp {
public:
    SeriesPairPlotImp(const ChartData& series, const Axis& axis)
        : TwoAxisPlotImp(axis), xSeries(series), ySeries(series) {}

    void ReleaseChildren() override;
    int32_t GetSeriesCount() const override;
    ChartData GetSeries(int32_t index) const override;

    ChartData xSeries;
    ChartData ySeries;

protected:
    static constexpr int32_t XSeriesProperty = 16;
    static constexpr int32_t YSeriesProperty = 17;

    void LoadSeriesPair(ChartElementStore& editor, int32_t id);
    // 16, 17, 13, 14: the save of the kinds without settings between the series.
    void SaveSeriesAndAxes(ChartElementStore& editor, int32_t id) const;
};

} // namespace TheTovrik
