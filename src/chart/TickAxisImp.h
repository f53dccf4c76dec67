#pragma once

#include "chart/AxisImp.h"

namespace TheTovrik {

// A value axis whose horizontal form labels the elements of its series by position.
class TickAxisImp : public AxisImp {
public:
    bool Load(ChartElementStore& editor, int32_t id) override;
    void Save(ChartElementStore& editor, int32_t id) const override;
    // Element positions spread evenly along the axis, every so many labelled with its value.
    void DrawHorizontal(platform::DC& dc) override;
};

} // namespace TheTovrik
