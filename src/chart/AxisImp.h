#pragma once

#include "chart/AxisMapping.h"
#include "chart/ChartData.h"
#include "chart/ChartTypes.h"
#include "chart/RCArray.h"
#include "chart/ReferenceCounted.h"
#include "chart/TextStyle.h"
#include "platform/gui/GuiTypes.h"

#include <string>

namespace TheTovrik {

namespace platform {
class DC;
}

class ChartElementStore;

// The unit of an axis step, also the meaning of the negative step settings. Every unit but the
// numeric one reads values as day serials.
namespace AxisStepUnit {
inline constexpr int32_t Numeric = 0;
inline constexpr int32_t AutoDate = -1;
inline constexpr int32_t Hours = -2;
inline constexpr int32_t Minutes = -3;
inline constexpr int32_t Seconds = -4;
inline constexpr int32_t Milliseconds = -5;
inline constexpr int32_t Days = -6;
inline constexpr int32_t Weeks = -7;
inline constexpr int32_t Months = -30;
inline constexpr int32_t Years = -360;
} // namespace AxisStepUnit

// A value axis on one side of the plot area, labelling the values of one series.
class AxisImp : public ReferenceCounted {
public:
    static constexpr int32_t PositionNone = 0;
    static constexpr int32_t PositionBottom = 1;
    static constexpr int32_t PositionLeft = 2;
    static constexpr int32_t PositionTop = 3;
    static constexpr int32_t PositionRight = 4;

    // Values beyond it are clamped; a maximum at it means "no data" and disables the scale.
    static constexpr double RangeBound = 1e15;
    // From this day serial (1 January 1970) on, values on a horizontal axis read as dates.
    static constexpr double DateThreshold = 25569.0;
    // Date labels are measured on 31 December 2000, a date with wide digits.
    static constexpr double WidthSampleDate = 36891.0;
    static constexpr int32_t LabelTextLimit = 50;

    AxisImp();

    void ReleaseChildren() override;
    // False when the element is not of the body's type.
    virtual bool Load(ChartElementStore& editor, int32_t id);
    virtual void Save(ChartElementStore& editor, int32_t id) const;
    void Draw(platform::DC& dc);
    virtual void DrawHorizontal(platform::DC& dc);
    virtual void DrawVertical(platform::DC& dc);

    static int32_t DefaultLabelAlignment(int32_t position);
    bool IsHorizontal() const { return position == PositionBottom || position == PositionTop; }

    // Scale. ComputeRange starts afresh from the series and the settings on every call and
    // returns the step; an automatic step leaves its label format in the format code.
    double ComputeRange(double& minimum, double& maximum, int32_t& unit, bool horizontal);
    double ComputeStep(double& minimum, double& maximum, int32_t& unit, bool horizontal);
    double AutoNumericStep(double& minimum, double& maximum, bool horizontal);
    // The automatic step for n labels, leaving its format in the format code.
    double NumericStepFor(int32_t n, double minimum, double maximum);
    double AutoDateStep(double& minimum, double& maximum, int32_t& unit, bool horizontal);
    static double NiceNumber(double x);
    static double NiceDateStep(int32_t unit, double x);
    double AlignToStep(double value, int32_t unit, double step, bool roundUp) const;
    double AlignDate(double value, double step, int32_t unit) const;
    void AlignNumericRange(double& minimum, double& maximum, double step, int32_t n) const;
    void AlignDateRange(double& minimum, double& maximum, int32_t unit, double step, int32_t n) const;
    static double AddStep(double value, int32_t unit, double step);
    bool IsDateValue(double value) const;
    std::string FormatLabel(double value) const;
    platform::SIZE GetLabelExtent(double value) const;
    platform::SIZE GetLabelSize(bool horizontal);
    // The extent of the label of the range minimum, the first one drawn; (0, 0) for an empty range.
    platform::SIZE GetFirstLabelSize(bool horizontal);
    // The labels that fit along the axis between the insets, measured on the label of maximum.
    int32_t InsetCount(double maximum, bool horizontal) const;
    // The labels that fit along the axis, measured on the sample date in the current format.
    int32_t CalendarCount(bool horizontal) const;
    void SetMapping(AxisMapping& mapping, double minimum, double range, double pixelStart,
                    double pixelLength) const;
    void SetColorIndex(int32_t index);

    // Placement beside the plot area; remaining is what is left of area for the plots. The
    // neighbours are the axes shown on each side, null for none.
    void Layout(const ChartRect& area, ChartRect& remaining, AxisImp* bottom, AxisImp* left, AxisImp* top,
                AxisImp* right);
    int32_t GetHeight() const;
    int32_t GetWidth();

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
    AxisMapping verticalMapping;
    AxisMapping horizontalMapping;
    uint8_t autoPlacement = 1;
    uint8_t showName = 0;
    ChartWeakRef chart;

protected:
    // The DrawText flags of labels: single line, no prefix, aligned as set.
    uint32_t HorizontalLabelFlags() const;
    uint32_t VerticalLabelFlags() const;
    int32_t AxisLineY() const;
    void DrawHorizontalTick(platform::DC& dc, int x, const platform::SIZE& label, const std::string& text,
                            uint32_t flags);
    // Calls draw with every label value from minimum on, the last one moved onto maximum.
    template <class DrawLabel>
    void WalkLabels(double minimum, double maximum, int32_t unit, double step, DrawLabel&& draw);

private:
    void LayoutHorizontal(const ChartRect& area, ChartRect& remaining, AxisImp* left, AxisImp* right);
    void LayoutVertical(const ChartRect& area, ChartRect& remaining, AxisImp* bottom, AxisImp* top);
    // False when the step leaves the years a date can hold.
    static bool TryAddStep(double value, int32_t unit, double step, double& next);
};

} // namespace TheTovrik
