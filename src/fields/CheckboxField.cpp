/*
 * Connects a check box window to the stored state: the control reports a click to OnControlInt,
 * which stores it and informs the container, even when the value was already the same.
 */
#include "fields/CheckboxField.h"

#include "fields/ControlFactory.h"

namespace TheTovrik {

CheckboxField::CheckboxField(int32_t id, FieldList* list, int32_t type)
    : CheckStateField(id, list, type, "Check") {}

std::unique_ptr<BaseField> CheckboxField::Clone() const {
    return std::unique_ptr<BaseField>(new CheckboxField(*this));
}

void CheckboxField::OnControlInt(int32_t value) {
    SetIntValue(value);
    NotifyContainer();
}

std::unique_ptr<ButtonFieldControl> CheckboxField::MakeControl(ControlFactory& factory) {
    return factory.CreateCheckBox(*this);
}

// CreateControl disables an inert window after this call, so it ends up disabled even if the field
// is enabled.
void CheckboxField::AfterCreate(ButtonFieldControl& control) {
    control.Show(IsVisible());
    control.Enable(IsEnabled());
}

// Justify -1 gives 0 and 0 gives 1; any other code, such as 1 or 5, gives 2.
platform::DWORD CheckboxField::JustifyStyle() const {
    switch (GetJustify()) {
    case -1:
        return 0;
    case 0:
        return 1;
    default:
        return 2;
    }
}

} // namespace TheTovrik
