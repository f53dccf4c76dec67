#pragma once

#include "chart/ChartData.h"
#include "chart/ChartTypes.h"
#include "chart/RCArray.h"
#include "chart/ReferenceCounted.h"
#include "chart/TextStyle.h"

namespace TheTovrik {

class ChartEditor;

// A value axis on one side of the plot area, labelling the values of one series.
class AxisImp : public ReferenceCounted {
public:
    static constexpr int32_t PositionNone = 0;
    static constexpr int32_t PositionBottom = 1;
    static constexpr int32_t PositionLeft = 2;
    static constexpr int32_t PositionTop = 3;
    static constexpr int32_t PositionRight = 4;

    AxisImp();

    void ReleaseChildren() override;
    // False when the element is not of the body's type.
    virtual bool Load(ChartEditor& editor, int32_t id);
    virtual void Save(ChartEditor& editor, int32_t id) const;

    static int32_t DefaultLabelAlignment(int32_t position);

    ChartData series;
    ChartRect rect;
    ChartPoint margins;
    int32_t highInset = 0;
    int32_t lowInset = 0;
    TextStyle textStyle;
    int32_t position = PositionNone;
    int32_t formatCode = 0;
    double stepOrigin = 0.0;
    double stepSetting = 0.0;
    double fixedMinimum = 0.0;
    int32_t fixedMinimumSet = 0;
    double fixedMaximum = 0.0;
    int32_t fixedMaximumSet = 0;
    int32_t visible = 1;
    int32_t labelAlignment = 0;
    ChartPen pen;
    int32_t colorIndex = ChartColorIndex::GraphWhite;
    RCArray<double> horizontalTicks;
    RCArray<double> verticalTicks;
    uint8_t autoPlacement = 1;
    uint8_t showName = 0;
    ChartWeakRef chart;
};

} // namespace TheTovrik
