#pragma once

#include <memory>

namespace TheTovrik {

class BaseField;
class ButtonFieldControl;
class SpinFieldControl;
class EditFieldControl;
class ComboFieldControl;
class TabFieldControl;
class TimerFieldControl;
class BrowserFieldControl;
class TreeFieldControl;

// Makes the window controls of the control fields; the controls layer registers it at start-up.
// Each control comes attached to its field: it reports to it and takes the background colour of
// the field's list. It has no window until the field creates one. A null result means none.
class ControlFactory {
public:
    virtual ~ControlFactory() = default;

    virtual std::unique_ptr<ButtonFieldControl> CreateCheckBox(BaseField& owner) = 0;
    virtual std::unique_ptr<ButtonFieldControl> CreateRadioButton(BaseField& owner) = 0;
    virtual std::unique_ptr<SpinFieldControl> CreateSpin(BaseField& owner) = 0;
    virtual std::unique_ptr<EditFieldControl> CreateEdit(BaseField& owner);
    virtual std::unique_ptr<ComboFieldControl> CreateComboBox(BaseField& owner);
    virtual std::unique_ptr<TabFieldControl> CreateTab(BaseField& owner);
    virtual std::unique_ptr<TimerFieldControl> CreateTimer(BaseField& owner);
    virtual std::unique_ptr<BrowserFieldControl> CreateBrowser(BaseField& owner);
    virtual std::unique_ptr<TreeFieldControl> CreateTree(BaseField& owner);
};

// Null unregisters it; control fields then make no windows. The caller keeps it alive while
// registered.
void SetControlFactory(ControlFactory* factory);
ControlFactory* GetControlFactory();

} // namespace TheTovrik
