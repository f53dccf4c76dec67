/*
 * Keeps an on/off value and paints it as a filled triangle inside a frame. The setter reduces its
 * argument to 0 or 1 before the base class stores it, which lets Click flip the value by testing
 * for 0. Click stores first and then notifies the container.
 */
#include "fields/SelectBoxField.h"
#include "fields/FieldList.h"
#include "fields/FieldTypeCodes.h"
#include "platform/gui/Brush.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/Pen.h"

#include <array>

namespace TheTovrik {

using platform::DC;
using platform::POINT;
using platform::RECT;

SelectBoxField::SelectBoxField(int32_t id, FieldList* list) : ValueField(id, list, FT_INTEGER) {
    SetWidth(kBoxWidth);
    SetHeight(kBoxHeight);
    // The base was constructed as an integer field; its type code is replaced here.
    SetType(FT_SELECTBOX);
    SetIntValue(0);
    // The defaults of the class are no changes.
    GetChangeFlags().Clear();
}

std::unique_ptr<BaseField> SelectBoxField::Clone() const {
    return std::unique_ptr<BaseField>(new SelectBoxField(*this));
}

bool SelectBoxField::SetIntValue(int32_t value) {
    return ValueField::SetIntValue(value != 0 ? 1 : 0);
}

void SelectBoxField::Click() {
    SetIntValue(GetIntValue() == 0 ? 1 : 0);
    if (FieldList* list = GetFieldList())
        list->NotifyContainer();
}

void SelectBoxField::PaintValue(DC& dc) {
    const RECT& field = GetRect();
    const RECT area{field.left + GetTitleWidth(), field.top, field.right, field.bottom};
    // A title as wide as the field leaves no value area, and then neither triangle nor frame is
    // drawn.
    if (area.right <= area.left)
        return;
    ColorManager& colors = ColorManager::Instance();
    const int fore = ForeColorOrDefault();
    colors.SetTextColor(dc, fore);
    colors.SetBkColor(dc, GetStateColor());
    // The text is empty: the call serves to fill the area with the background colour, which also
    // wipes an earlier triangle.
    dc.ExtTextOut(area.left, area.top, platform::ETO_OPAQUE | platform::ETO_CLIPPED, &area, {});
    // In a box of the default size at (0, 0) the corners are (2, 2), (8, 8) and (2, 14).
    if (GetIntValue() != 0) {
        // The corners come from the whole field, title area included.
        const std::array<POINT, 3> corners{POINT{field.left + 2, field.top + 2},
                                           POINT{field.right - 2, field.top + field.Height() / 2},
                                           POINT{field.left + 2, field.bottom - 2}};
        const platform::COLORREF color = dc.GetTextColor();
        const platform::Pen oldPen = dc.SelectPen(platform::Pen::Null());
        const platform::Brush oldBrush = dc.SelectBrush(platform::Brush(color));
        dc.Polygon(corners);
        dc.SelectBrush(oldBrush);
        dc.SelectPen(oldPen);
    }
    PaintFrame(dc);
}

} // namespace TheTovrik
