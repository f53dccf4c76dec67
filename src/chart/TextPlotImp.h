#pragma once

#include "chart/SeriesPairPlotImp.h"
#include "chart/TextStyle.h"

#include <string>

namespace TheTovrik {

// A label at each point, from a list text.
class TextPlotImp : public SeriesPairPlotImp {
public:
    TextPlotImp(const ChartData& series, const Axis& axis);

    void ReleaseChildren() override;
    void Load(ChartElementStore& editor, int32_t id) override;
    void Save(ChartElementStore& editor, int32_t id) const override;

    TextStyle textStyle;
    // The list text of the labels, one item per point; stored in the name property.
    std::string labelText;

protected:
    void DrawPlot(platform::DC& dc) override;
};

} // namespace TheTovrik
