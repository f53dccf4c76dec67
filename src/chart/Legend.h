#pragma once

#include "chart/ChartHandle.h"
#include "chart/ChartTypes.h"
#include "chart/RCArray.h"

namespace TheTovrik {

namespace platform {
class DC;
}

class ChartElementStore;
class LegendImp;
class Plot;

class Legend : public ChartHandle {
public:
    Legend();
    // A legend over a plot array, shown at position.
    Legend(const RCArray<Plot>& plots, int32_t position);
    Legend(LegendImp* body, ShareBody);

    void Load(ChartElementStore& editor, int32_t id);
    void Save(ChartElementStore& editor, int32_t id) const;
    bool IsDefined() const;
    // The legend lists these plots without keeping them alive: they belong to the chart.
    void SetPlots(const RCArray<Plot>& plots);
    // The plot array while its chart lives, else an empty handle.
    RCArray<Plot> GetPlots() const;
    void Layout(const ChartRect& area, ChartRect& remaining) const;
    void Draw(platform::DC* dc) const;

    LegendImp& Imp() const;
};

} // namespace TheTovrik
