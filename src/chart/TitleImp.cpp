/*
 * Holds a chart title's text, look and placement, and lays it out, draws it and stores it. In
 * automatic mode Layout computes the rect that Draw later paints into, so it has to run first. The
 * text style and background are stored as separate elements that the title refers to.
 */
#include "chart/TitleImp.h"

#include "chart/BackgroundImp.h"
#include "chart/ChartElementStore.h"
#include "chart/ChartGdi.h"
#include "platform/gui/DC.h"

namespace TheTovrik {

TitleImp::TitleImp() : background(123, 0) {
    textStyle.SetFont(16, 700, false, false, "Arial");
}

void TitleImp::ReleaseChildren() {
    background.Reset();
    textStyle.Reset();
}

platform::SIZE TitleImp::GetExtent() const {
    return textStyle.GetTextExtent(text);
}

void TitleImp::Layout(const ChartRect& area, ChartRect& remaining) {
    remaining = area;
    if (autoLayout) {
        // With an area from 0 to 100, a line height of 20 and margins.y of 5, a top title takes 0
        // to 20 and leaves 25 to 100; a bottom one takes 80 to 100 and leaves 0 to 75.
        const int32_t h = textStyle.GetLineHeight();
        if (position == PositionBottom) {
            rect = ChartRect{area.left, area.bottom - h, area.right, area.bottom};
            remaining.bottom = area.bottom - h - margins.y;
        } else {
            rect = ChartRect{area.left, area.top, area.right, area.top + h};
            remaining.top = area.top + h + margins.y;
        }
    } else if (position == PositionBottom) {
        remaining.bottom = rect.top;
    } else {
        remaining.top = rect.bottom;
    }
    // A hidden or textless title keeps its rect but gives the whole area back.
    if (!shown || text.empty())
        remaining = area;
}

void TitleImp::Draw(platform::DC& dc) const {
    if (!shown)
        return;
    background.Draw(&dc, rect);
    if (text.empty())
        return;
    const bool printing = dc.IsPrinting();
    const int oldMode = dc.SetBkMode(platform::TRANSPARENT);
    platform::Font oldFont;
    COLORREF oldColor = 0;
    uint32_t oldAlign = 0;
    if (!printing) {
        oldFont = dc.SelectFont(textStyle.GetDrawingFont());
        oldColor = dc.SetTextColor(textStyle.GetColor());
        oldAlign = dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
    }
    platform::RECT box = ChartGdi::ToRECT(rect);
    // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand from
    // turning into an underline.
    dc.DrawText(text, box,
                platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_NOPREFIX);
    dc.SetBkMode(oldMode);
    if (!printing) {
        dc.SetTextAlign(oldAlign);
        dc.SetTextColor(oldColor);
        dc.SelectFont(oldFont);
    }
}

void TitleImp::Load(ChartElementStore& editor, int32_t id) {
    SetElementId(id);
    // Set before the type test, so an element of another type still leaves the title defined, with
    // its earlier contents.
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
    // GetInt's result is not tested for position and shown, so their defaults go in first.
    position = 0;
    editor.GetInt(id, ChartProperty::Position, &position);
    shown = 1;
    editor.GetInt(id, ChartProperty::Visible, &shown);
}

void TitleImp::Save(ChartElementStore& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, ChartElementType::Title);
    editor.SetInt(id, ChartProperty::AutoLayout, autoLayout);
    editor.SetText(id, ChartProperty::Name, text);
    // An undefined style is left out, and Load then keeps the one the title already has.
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
