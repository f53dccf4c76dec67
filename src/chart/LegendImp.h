#pragma once

#include "chart/Background.h"
#include "chart/ChartTypes.h"
#include "chart/ReferenceCounted.h"
#include "chart/TextStyle.h"
#include "chart/Title.h"

namespace TheTovrik {

namespace platform {
class DC;
}

class ChartElementStore;

// Lists the chart's plots, each with a sample of its pen and its name.
class LegendImp : public ReferenceCounted {
public:
    LegendImp();

    void ReleaseChildren() override;
    void Load(ChartElementStore& editor, int32_t id);
    void Save(ChartElementStore& editor, int32_t id) const;
    // Places the legend beside area; remaining is what it leaves.
    void Layout(const ChartRect& area, ChartRect& remaining);
    void Draw(platform::DC& dc) const;

    ChartWeakRef plots;
    Title title;
    Background background;
    ChartRect frameRect;
    ChartRect itemsRect;
    ChartPoint margins;
    TextStyle textStyle;
    int32_t position = 0;
    int32_t shown = 0;
    int32_t vertical = 1;
    uint8_t autoLayout = 1;
};

} // namespace TheTovrik
