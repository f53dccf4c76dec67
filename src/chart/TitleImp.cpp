#include "chart/TitleImp.h"

#include "chart/BackgroundImp.h"
#include "chart/ChartEditor.h"

namespace TheTovrik {

TitleImp::TitleImp() : background(123, 0) {
    textStyle.SetFont(16, 700, false, false, "Arial");
}

void TitleImp::ReleaseChildren() {
    background.Reset();
    textStyle.Reset();
}

void TitleImp::Load(ChartEditor& editor, int32_t id) {
    SetElementId(id);
    SetDefined();
    if (!editor.IsType(id, ChartElementType::Title))
        return;
    editor.GetString(id, ChartProperty::Name, &text);
    int32_t ref;
    if (editor.GetInt(id, ChartProperty::TextStyle, &ref))
        textStyle = editor.LoadTextStyle(ref);
    if (editor.GetInt(id, ChartProperty::Background, &ref))
        background = editor.LoadBackground(ref);
    int32_t flag;
    if (editor.GetInt(id, ChartProperty::AutoLayout, &flag))
        autoLayout = flag != 0;
    editor.GetRect(id, &rect);
    editor.GetPoint(id, &margins);
    position = 0;
    editor.GetInt(id, ChartProperty::Position, &position);
    shown = 1;
    editor.GetInt(id, ChartProperty::Visible, &shown);
}

void TitleImp::Save(ChartEditor& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, ChartElementType::Title);
    editor.SetInt(id, ChartProperty::AutoLayout, autoLayout);
    editor.SetText(id, ChartProperty::Name, text);
    if (textStyle.IsDefined())
        editor.SetReference(id, ChartProperty::TextStyle, editor.SaveTextStyle(textStyle));
    if (background.IsDefined())
        editor.SetReference(id, ChartProperty::Background, editor.SaveBackground(background));
    editor.SetRect(id, rect);
    editor.SetPoint(id, margins);
    editor.SetInt(id, ChartProperty::Position, position);
    editor.SetInt(id, ChartProperty::Visible, shown);
}

} // namespace TheTovrik
