#pragma once

#include "fields/ControlFactory.h"

namespace TheTovrik {

// The window controls of the control fields: check box, radio button, spin box, edit
// box, combo box, tab strip, count-down, browser and tree. Register one
// with SetControlFactory at start-up; it keeps no state of its own.
class KQFieldControlFactory : public ControlFactory {
public:
    std::unique_ptr<ButtonFieldControl> CreateCheckBox(BaseField& owner) override;
    std::unique_ptr<ButtonFieldControl> CreateRadioButton(BaseField& owner) override;
    std::unique_ptr<SpinFieldControl> CreateSpin(BaseField& owner) override;
    std::unique_ptr<EditFieldControl> CreateEdit(BaseField& owner) override;
    std::unique_ptr<ComboFieldControl> CreateComboBox(BaseField& owner) override;
    std::unique_ptr<TabFieldControl> CreateTab(BaseField& owner) override;
    std::unique_ptr<TimerFieldControl> CreateTimer(BaseField& owner) override;
    std::unique_ptr<BrowserFieldControl> CreateBrowser(BaseField& owner) override;
    std::unique_ptr<TreeFieldControl> CreateTree(BaseField& owner) override;
};

} // namespace TheTovrik
