#pragma once

#include "fields/CheckStateField.h"

namespace TheTovrik {

// A check box over the field: the button checks itself and hands its new state to the field.
class CheckboxField : public CheckStateField {
public:
    CheckboxField(int32_t id, FieldList* list, int32_t type);

    std::unique_ptr<BaseField> Clone() const override;
    int32_t GetValueType() const override { return kValueInteger; }

    // The user checked or unchecked the box: stores the state and tells the container.
    virtual void OnControlInt(int32_t value);

protected:
    CheckboxField(const CheckboxField& other) = default;

    std::unique_ptr<ButtonFieldControl> MakeControl(ControlFactory& factory) override;
    platform::DWORD JustifyStyle() const override;
    // A new check box takes the field's Visible and Enabled flags at once.
    void AfterCreate(ButtonFieldControl& control) override;
};

} // namespace TheTovrik
