/*
 * Keeps a button's caption equal to its formatted double value: a refresh or a paint formats the
 * value and stores the text as the caption, while a click only flags the value and notifies the
 * container.
 */
#include "fields/DoubleButtonField.h"

#include "fields/FieldList.h"
#include "fields/FieldTypeCodes.h"

namespace TheTovrik {

DoubleButtonField::DoubleButtonField(int32_t id, FieldList* list) : ButtonField(id, list, FT_CYCLEBUTTON) {
    SetType(FT_DOUBLEBUTTON);
    UpdateFromList();
    GetChangeFlags().Clear();
}

DoubleButtonField::DoubleButtonField(const DoubleButtonField& other) : ButtonField(other) {
    UpdateFromList();
}

std::unique_ptr<BaseField> DoubleButtonField::Clone() const {
    return std::unique_ptr<BaseField>(new DoubleButtonField(*this));
}

void DoubleButtonField::Click() {
    GetChangeFlags().Set(FieldFlags::F_VALUE);
    if (FieldList* list = GetFieldList())
        list->NotifyContainer();
}

void DoubleButtonField::UpdateFromList() {
    ValueField::FormatText();
    SetCaption(DisplayText());
}

} // namespace TheTovrik
