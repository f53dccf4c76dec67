#pragma once

#include "chart/ChartHandle.h"
#include "chart/ChartTypes.h"

namespace TheTovrik {

class AxisImp;
class Chart;
class ChartData;
class ChartEditor;
class TextStyle;

class Axis : public ChartHandle {
public:
    // A new value axis with no position, visible.
    Axis();
    Axis(AxisImp* body, ShareBody);

    // A new body of the element's type (a value or a tick axis) loaded from it; an empty handle for
    // any other type.
    static Axis LoadFrom(ChartEditor& editor, int32_t id);
    void Save(ChartEditor& editor, int32_t id) const;

    ChartData GetSeries() const;
    TextStyle GetTextStyle() const;
    ChartRect GetRect() const;
    bool IsVisible() const;
    int32_t GetPosition() const;
    // The chart a right axis belongs to; the axis does not keep it alive.
    void SetChart(const Chart& chart);
    // The chart while it lives, else an empty handle.
    Chart GetChart() const;

    AxisImp& Imp() const;
};

} // namespace TheTovrik
