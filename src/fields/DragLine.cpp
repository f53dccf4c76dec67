/*
 * Draws a line between two corners of the process-wide drag rectangle and keeps the field itself
 * thin in the direction its colour style asks for. Painting sets the background colour and the
 * thickness for any style, but goes on to draw only for the light background style.
 */
#include "fields/DragLine.h"
#include "fields/FieldList.h"
#include "fields/LineField.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/Pen.h"

namespace TheTovrik {

using platform::DC;
using platform::RECT;

namespace {

// A colour style that takes the wide line although no colour style has that number.
constexpr int kWideLineStyle = 90;

} // namespace

DragLine::DragLine(int32_t id, FieldList* list, int32_t type) : BaseField(id, list, type) {
    ApplyThickness();
    // The defaults of the class are no changes.
    GetChangeFlags().Clear();
}

void DragLine::ApplyThickness() {
    const int style = ColorStyle();
    if (style == ColorManager::LightBackground || style == kWideLineStyle)
        BaseField::SetWidth(2);
    else
        BaseField::SetHeight(1);
}

void DragLine::Paint(DC& dc) {
    const int lineColor = TitleForeColorOrDefault();
    ColorManager::Instance().SetBkColor(dc, lineColor);
    ApplyThickness();
    const RECT r = DragLineRect;
    if (ColorStyle() != ColorManager::LightBackground)
        return;
    // A rectangle without height or width gives a straight line: corners (10, 5) and (80, 5) take
    // the solid pen, while (10, 5) and (80, 40) are slanted and take the half colour instead.
    const bool straight = r.top == r.bottom || r.left == r.right;
    platform::Pen previous;
    if (straight) {
        previous = dc.SelectPen(
            platform::Pen(platform::PS_SOLID, 1, ColorManager::Instance().GetColor(kColorStraightLine)));
    } else {
        LineField::SetLightHalfColor(dc, lineColor);
    }
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right, r.bottom);
    // On the slanted path no pen was replaced and previous is still empty, so there is nothing to
    // put back.
    if (straight)
        dc.SelectPen(previous);
}

} // namespace TheTovrik
