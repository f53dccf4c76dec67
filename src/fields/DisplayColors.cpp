/*
 * Picks a text colour and a background colour for a field, then puts both on a device context
 * through the shared colour manager. Choosing only reads the field and the context's printing
 * state, so nothing is drawn or selected until the pair is handed to SelectDisplayColors.
 */
#include "fields/DisplayColors.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/ValueField.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"

#include <utility>

namespace TheTovrik {

int32_t PrintBackColor(const BaseField& field) {
    if (field.GetBackColor() != BaseField::kDefaultColor)
        return field.GetBackColor();
    const FieldList* list = field.GetFieldList();
    return list ? list->GetBackColor() : FieldList::kColorDataBackground;
}

DisplayColors ChooseDisplayColors(const BaseField& field, const platform::DC& dc) {
    DisplayColors colors;
    colors.text = field.ValueForeColor();
    // The order is the priority: a marked field that also has the focus takes the pending colour,
    // and printing counts only when neither mark is set.
    if (field.IsMarked())
        colors.back = ValueField::kColorPending;
    else if (field.HasFocusMark())
        colors.back = ValueField::kColorFocus;
    else if (dc.IsPrinting())
        colors.back = PrintBackColor(field);
    else
        colors.back = field.GetStateColor();
    if (field.IsBlinkOn())
        std::swap(colors.text, colors.back);
    return colors;
}

void SelectDisplayColors(platform::DC& dc, const DisplayColors& colors) {
    ColorManager& manager = ColorManager::Instance();
    manager.SetTextColor(dc, colors.text);
    manager.SetBkColor(dc, colors.back);
}

} // namespace TheTovrik
