/*
 * Holds a small signed value and paints it as a lamp. The setter checks the range before the base
 * class sees the number. Painting selects the display colours first, draws the lamp right of the
 * title and adds the enable band last, over the field's full width.
 */
#include "fields/SignalField.h"
#include "fields/DisplayColors.h"
#include "fields/FieldTypeCodes.h"
#include "platform/gui/DC.h"

namespace TheTovrik {

SignalField::SignalField(int32_t id, FieldList* list) : ValueField(id, list, FT_INTEGER) {
    SetType(FT_SIGNAL);
    // A new field starts disabled, so the band at its bottom appears only once it is enabled.
    SetEnabled(false);
    SetWidth(kSignalFieldWidth);
    GetChangeFlags().Clear();
}

std::unique_ptr<BaseField> SignalField::Clone() const {
    return std::unique_ptr<BaseField>(new SignalField(*this));
}

bool SignalField::SetIntValue(int32_t value) {
    // Values out of range are refused, not clamped: 4 leaves the old signal in place.
    if (value < kMinSignal || value > kMaxSignal)
        return false;
    return ValueField::SetIntValue(value);
}

void SignalField::PaintValue(platform::DC& dc) {
    const platform::RECT& field = GetRect();
    const platform::RECT area{field.left + GetTitleWidth(), field.top, field.right, field.bottom};
    if (area.left >= area.right)
        return;
    SelectDisplayColors(dc, ChooseDisplayColors(*this, dc));
    PaintSignal(dc, area, GetIntValue(), GetState());
    // The enable line runs under the title as well.
    if (IsEnabled() && field.Height() >= kEnableBand)
        FillUpperHalf(dc, platform::RECT{field.left, field.bottom - kEnableBand, field.right, field.bottom});
}

} // namespace TheTovrik
