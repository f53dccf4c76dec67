#include "chart/LegendImp.h"

#include "chart/BackgroundImp.h"
#include "chart/ChartEditor.h"
#include "chart/TextStyleImp.h"

namespace TheTovrik {

LegendImp::LegendImp() : background(123, BackgroundImp::StyleFramed) {
    textStyle.SetFont(14, 400, false, false, "Arial");
}

// The plot array is the chart's; the chart resets its plots itself.
void LegendImp::ReleaseChildren() {
    plots.Clear();
    title.Reset();
    background.Reset();
    textStyle.Reset();
}

void LegendImp::Load(ChartEditor& editor, int32_t id) {
    if (!editor.IsType(id, ChartElementType::Legend))
        return;
    std::string name;
    if (editor.GetString(id, ChartProperty::Name, &name))
        SetName(name);
    int32_t ref;
    if (editor.GetInt(id, ChartProperty::Title, &ref))
        title = editor.LoadTitle(ref);
    if (editor.GetInt(id, ChartProperty::Background, &ref))
        background = editor.LoadBackground(ref);
    int32_t flag;
    if (editor.GetInt(id, ChartProperty::AutoLayout, &flag))
        autoLayout = flag != 0;
    editor.GetRect(id, &frameRect);
    editor.GetPoint(id, &margins);
    if (editor.GetInt(id, ChartProperty::TextStyle, &ref))
        textStyle = editor.LoadTextStyle(ref);
    position = 0;
    editor.GetInt(id, ChartProperty::Position, &position);
    shown = 1;
    editor.GetInt(id, ChartProperty::Visible, &shown);
}

void LegendImp::Save(ChartEditor& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, ChartElementType::Legend);
    editor.SetInt(id, ChartProperty::AutoLayout, autoLayout);
    editor.SetText(id, ChartProperty::Name, GetName());
    if (title.IsDefined())
        editor.SetReference(id, ChartProperty::Title, editor.SaveTitle(title));
    if (background.IsDefined())
        editor.SetReference(id, ChartProperty::Background, editor.SaveBackground(background));
    editor.SetRect(id, frameRect);
    editor.SetPoint(id, margins);
    if (textStyle.IsDefined())
        editor.SetReference(id, ChartProperty::TextStyle, editor.SaveTextStyle(textStyle));
    editor.SetInt(id, ChartProperty::Position, position);
    editor.SetInt(id, ChartProperty::Visible, shown);
}

} // namespace TheTovrik
