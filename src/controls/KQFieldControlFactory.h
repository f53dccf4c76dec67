#pragma once

#include "fields/ControlFactory.h"

namespace TheTovrik {

// The window controls of the control fields: check box, radio button and spin box. Register one
// with SetControlFactory at start-up; it keeps no state of its own.
class KQFieldControlFactory : public ControlFactory {
public:
    std::unique_ptr<ButtonFieldControl> CreateCheckBox(BaseField& owner) override;
    std::unique_ptr<ButtonFieldControl> CreateRadioButton(BaseField& owner) override;
    std::unique_ptr<SpinFieldControl> CreateSpin(BaseField& owner) override;
};

} // namespace TheTovrik
