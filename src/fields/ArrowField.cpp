/*
 * Restricts an integer field to arrow values and paints it as an arrow, with an extra band along
 * the bottom while the field is enabled.
 */
#include "fields/ArrowField.h"
#include "fields/DisplayColors.h"
#include "fields/FieldTypeCodes.h"
#include "platform/gui/DC.h"

namespace TheTovrik {

ArrowField::ArrowField(int32_t id, FieldList* list) : ValueField(id, list, FT_INTEGER) {
    SetType(FT_ARROW);
    SetEnabled(false);
    SetWidth(kArrowFieldWidth);
    // The setters above may have set change bits; clearing them lets a new field start with
    // nothing to report.
    GetChangeFlags().Clear();
}

std::unique_ptr<BaseField> ArrowField::Clone() const {
    return std::unique_ptr<BaseField>(new ArrowField(*this));
}

bool ArrowField::SetIntValue(int32_t value) {
    if (value < kMinArrow || value > kMaxArrow)
        return false;
    return ValueField::SetIntValue(value);
}

void ArrowField::PaintValue(platform::DC& dc) {
    const platform::RECT& field = GetRect();
    const platform::RECT area{field.left + GetTitleWidth(), field.top, field.right, field.bottom};
    if (area.left >= area.right)
        return;
    SelectDisplayColors(dc, ChooseDisplayColors(*this, dc));
    FillWithBackground(dc, area);
    if (GetIntValue() != 0) {
        platform::RECT arrow = area;
        // The arrow gives up the bottom kEnableBand rows so that the band filled below does not
        // cut into it.
        if (IsEnabled())
            arrow.bottom -= kEnableBand;
        PaintArrow(dc, arrow, GetIntValue(), GetState());
    }
    if (IsEnabled() && area.Height() >= kEnableBand)
        FillUpperHalf(dc, platform::RECT{area.left, area.bottom - kEnableBand, area.right, area.bottom});
}

} // namespace TheTovrik
