#include "chart/TextPlotImp.h"

#include "chart/ChartEditor.h"

namespace TheTovrik {

TextPlotImp::TextPlotImp(const ChartData& series, const Axis& axis) : SeriesPairPlotImp(series, axis) {
    type = PlotType::Text;
    excluded = 1;
}

void TextPlotImp::ReleaseChildren() {
    xSeries.Reset();
    ySeries.Reset();
    xAxis.Reset();
    yAxis.Reset();
    textStyle.Reset();
    PlotImp::ReleaseChildren();
}

void TextPlotImp::Load(ChartEditor& editor, int32_t id) {
    if (!editor.IsType(id, PlotType::Text))
        return;
    PlotImp::Load(editor, id);
    int32_t ref;
    if (editor.GetInt(id, ChartProperty::TextStyle, &ref))
        textStyle = editor.LoadTextStyle(ref);
    editor.GetString(id, ChartProperty::Name, &labelText);
    LoadSeriesPair(editor, id);
    LoadAxes(editor, id);
}

// The label text replaces the name the common save wrote, even when empty.
void TextPlotImp::Save(ChartEditor& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, PlotType::Text);
    PlotImp::Save(editor, id);
    if (textStyle.IsDefined())
        editor.SetReference(id, ChartProperty::TextStyle, editor.SaveTextStyle(textStyle));
    editor.SetString(id, ChartProperty::Name, labelText);
    SaveSeriesAndAxes(editor, id);
}

} // namespace TheTovrik
