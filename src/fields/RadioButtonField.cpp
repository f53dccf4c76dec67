/*
 * Fits the check-state field to a radio button: the control comes from the factory's radio-button
 * call, and a click only notifies the container without writing the value itself.
 */
#include "fields/RadioButtonField.h"

#include "fields/ControlFactory.h"

namespace TheTovrik {

RadioButtonField::RadioButtonField(int32_t id, FieldList* list, int32_t type)
    : CheckStateField(id, list, type, "Radio") {}

std::unique_ptr<BaseField> RadioButtonField::Clone() const {
    return std::unique_ptr<BaseField>(new RadioButtonField(*this));
}

void RadioButtonField::OnControlClicked(int32_t) {
    NotifyContainer();
}

std::unique_ptr<ButtonFieldControl> RadioButtonField::MakeControl(ControlFactory& factory) {
    return factory.CreateRadioButton(*this);
}

} // namespace TheTovrik
