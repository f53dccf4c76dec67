#pragma once

#include "chart/SeriesPairPlotImp.h"

namespace TheTovrik {

// Joins the points with the pen and can fill down to the zero line.
class LinePlotImp : public SeriesPairPlotImp {
public:
    LinePlotImp(const ChartData& series, const Axis& axis) : LinePlotImp(series, axis, PlotType::Line, 123) {}

    void Load(ChartElementStore& editor, int32_t id) override;
    void Save(ChartElementStore& editor, int32_t id) const override;

    // The y value interpolated at the pixel column, formatted.
    bool GetValueText(int32_t x, std::string& text, int32_t formatCode) override;

    int32_t fillColorIndex;
    uint8_t fillFlag = 0;

protected:
    void DrawPlot(platform::DC& dc) override;

    LinePlotImp(const ChartData& series, const Axis& axis, int32_t kind, int32_t fill);
};

// Fills the area under the points; stored as a line plot is.
class VolumePlotImp : public LinePlotImp {
public:
    VolumePlotImp(const ChartData& series, const Axis& axis)
        : LinePlotImp(series, axis, PlotType::Volume, ChartColorIndex::FirstGraph) {}

protected:
    void DrawPlot(platform::DC& dc) override;
};

} // namespace TheTovrik
