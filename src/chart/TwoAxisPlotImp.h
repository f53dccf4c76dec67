#pragma once

#include "chart/Axis.h"
#include "chart/ChartData.h"
#include "chart/PlotImp.h"

namespace TheTovrik {

// The kinds drawn against an x and a y axis.
class TwoAxisPlotImp : public PlotImp {
public:
    explicit TwoAxisPlotImp(const Axis& axis) : xAxis(axis), yAxis(axis) {}

    void ReleaseChildren() override;
    int32_t GetAxisCount() const override { return 2; }
    Axis GetAxis(int32_t index) const override;

    Axis xAxis;
    Axis yAxis;

protected:
    static constexpr int32_t XAxisProperty = 13;
    static constexpr int32_t YAxisProperty = 14;

    void LoadAxes(ChartElementStore& editor, int32_t id);
    void SaveAxes(ChartElementStore& editor, int32_t id) const;
    // The series of property prop, when present.
    static void LoadSeries(ChartElementStore& editor, int32_t id, int32_t prop, ChartData& series);
};

} // namespace TheTovrik
