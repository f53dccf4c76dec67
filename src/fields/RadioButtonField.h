#pragma once

#include "fields/CheckStateField.h"

namespace TheTovrik {

// A radio button over the field. The button does not check itself: each click toggles the field,
// and radio button fields are not grouped, so checking one leaves the others as they are.
class RadioButtonField : public CheckStateField {
public:
    // Puts the caption left of the button.
    static constexpr platform::DWORD kLeftText = 0x20;

    RadioButtonField(int32_t id, FieldList* list, int32_t type);

    std::unique_ptr<BaseField> Clone() const override;

    // The user clicked the button, whose new state the field already holds: tells the container.
    void OnControlClicked(int32_t value);

protected:
    RadioButtonField(const RadioButtonField& other) = default;

    std::unique_ptr<ButtonFieldControl> MakeControl(ControlFactory& factory) override;
    platform::DWORD JustifyStyle() const override { return GetJustify() == -1 ? kLeftText : 0; }
};

} // namespace TheTovrik
