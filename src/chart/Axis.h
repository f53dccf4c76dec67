#pragma once

#include "chart/ChartHandle.h"
#include "chart/ChartTypes.h"
#include "chart/RCArray.h"
#include "platform/gui/GuiTypes.h"

namespace TheTovrik {

namespace platform {
class DC;
}

class AxisImp;
class ChartData;
class ChartElementStore;
class TextStyle;

class Axis : public ChartHandle {
public:
    // A new value axis with no position, visible.
    Axis();
    Axis(AxisImp* body, ShareBody);

    // A new body of the element's type (a value or a tick axis) loaded from it; an empty handle for
    // any other type.
    static Axis LoadFrom(ChartElementStore& editor, int32_t id);
    void Save(ChartElementStore& editor, int32_t id) const;

    void Draw(platform::DC* dc) const;
    // Places the axis in area beside the plot area; remaining is what it leaves for the plots.
    void Layout(const ChartRect& area, ChartRect& remaining, const Axis& bottom, const Axis& left,
                const Axis& top, const Axis& right) const;
    platform::SIZE GetLabelSize(bool horizontal) const;
    // Value to pixel with the mappings of the last drawing of the axis.
    double MapX(double value) const;
    double MapY(double value) const;
    double UnmapX(double pixel) const;
    void GetRange(bool& automaticMinimum, double& minimum, bool& automaticMaximum, double& maximum,
                  bool horizontal) const;
    // The pixel positions of the labelled ticks of the last drawing.
    RCArray<double> GetHorizontalTicks() const;
    RCArray<double> GetVerticalTicks() const;

    ChartData GetSeries() const;
    TextStyle GetTextStyle() const;
    ChartRect GetRect() const;
    bool IsVisible() const;
    int32_t GetPosition() const;
    // The chart a right axis belongs to; the axis does not keep it alive.
    void SetChart(const ChartHandle& chart);
    // The chart's handle while it lives, else an empty handle.
    ChartHandle GetChart() const;

    AxisImp& Imp() const;
};

} // namespace TheTovrik
