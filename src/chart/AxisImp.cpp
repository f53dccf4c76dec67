#include "chart/AxisImp.h"

#include "chart/ChartColorTable.h"
#include "chart/ChartEditor.h"

namespace TheTovrik {
namespace {
constexpr int32_t kFormatCode = 4;
constexpr int32_t kLowInset = 19;
constexpr int32_t kHighInset = 20;
constexpr int32_t kShowName = 29;
constexpr int32_t kSeries = 30;
constexpr int32_t kLabelAlignment = 31;
constexpr int32_t kFixedMinimum = 2000;
constexpr int32_t kFixedMaximum = 2001;
constexpr int32_t kStepSetting = 2002;
constexpr int32_t kStepOrigin = 2003;

ChartPen DefaultAxisPen() {
    ChartPen pen;
    pen.created = true;
    pen.color = ChartColorTable::Current().GetColor(ChartColorIndex::GraphWhite);
    pen.style = PenStyleSolid;
    pen.width = 1;
    return pen;
}
} // namespace

AxisImp::AxisImp() : pen(DefaultAxisPen()) {
    textStyle.SetFont(14, 400, false, false, "Arial");
}

int32_t AxisImp::DefaultLabelAlignment(int32_t position) {
    if (position == PositionLeft)
        return 1;
    return position == PositionRight ? -1 : 0;
}

void AxisImp::ReleaseChildren() {
    series.Reset();
    textStyle.Reset();
    chart.Clear();
    horizontalTicks.Reset();
    verticalTicks.Reset();
}

bool AxisImp::Load(ChartEditor& editor, int32_t id) {
    std::string text;
    if (editor.GetString(id, ChartProperty::Name, &text))
        SetName(text);
    int32_t value;
    if (editor.GetInt(id, kShowName, &value))
        showName = value != 0;
    if (editor.GetInt(id, kSeries, &value))
        series = editor.LoadChartData(value);
    if (editor.GetInt(id, ChartProperty::AutoLayout, &value))
        autoPlacement = value != 0;
    editor.GetRect(id, &rect);
    editor.GetPoint(id, &margins);
    highInset = 0;
    editor.GetInt(id, kHighInset, &highInset);
    lowInset = 0;
    editor.GetInt(id, kLowInset, &lowInset);
    formatCode = 0;
    editor.GetInt(id, kFormatCode, &formatCode);
    stepSetting = 0.0;
    editor.GetDouble(id, kStepSetting, &stepSetting);
    stepOrigin = 0.0;
    editor.GetDouble(id, kStepOrigin, &stepOrigin);
    fixedMaximumSet = editor.GetDouble(id, kFixedMaximum, &fixedMaximum) ? 1 : 0;
    fixedMinimumSet = editor.GetDouble(id, kFixedMinimum, &fixedMinimum) ? 1 : 0;
    if (editor.GetInt(id, ChartProperty::TextStyle, &value))
        textStyle = editor.LoadTextStyle(value);
    position = PositionBottom;
    editor.GetInt(id, ChartProperty::Position, &position);
    labelAlignment = DefaultLabelAlignment(position);
    editor.GetInt(id, kLabelAlignment, &labelAlignment);
    visible = 1;
    editor.GetInt(id, ChartProperty::Visible, &visible);
    pen = DefaultAxisPen();
    editor.CreatePen(id, pen);
    editor.GetColorIndex(id, ChartProperty::PenColor, &colorIndex);
    return true;
}

void AxisImp::Save(ChartEditor& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, ChartElementType::Axis);
    editor.SetText(id, ChartProperty::Name, GetName());
    editor.SetSeriesReference(id, kSeries, series);
    editor.SetInt(id, ChartProperty::AutoLayout, autoPlacement);
    editor.SetRect(id, rect);
    editor.SetPoint(id, margins);
    editor.SetInt(id, kShowName, showName);
    editor.SetInt(id, kHighInset, highInset);
    editor.SetInt(id, kLowInset, lowInset);
    editor.SetInt(id, kFormatCode, formatCode);
    editor.SetDouble(id, kStepSetting, stepSetting);
    editor.SetDouble(id, kStepOrigin, stepOrigin);
    if (fixedMaximumSet)
        editor.SetDouble(id, kFixedMaximum, fixedMaximum);
    else
        editor.RemoveProperty(id, kFixedMaximum);
    if (fixedMinimumSet)
        editor.SetDouble(id, kFixedMinimum, fixedMinimum);
    else
        editor.RemoveProperty(id, kFixedMinimum);
    if (textStyle.IsDefined())
        editor.SetReference(id, ChartProperty::TextStyle, editor.SaveTextStyle(textStyle));
    editor.SetInt(id, ChartProperty::Position, position);
    editor.SetInt(id, kLabelAlignment, labelAlignment);
    editor.SetInt(id, ChartProperty::Visible, visible);
    editor.StorePen(id, pen);
}

} // namespace TheTovrik
