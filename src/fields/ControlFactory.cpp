#include "fields/ControlFactory.h"

#include "fields/FieldControl.h"

namespace TheTovrik {

namespace {

ControlFactory* registered = nullptr;

} // namespace

void SetControlFactory(ControlFactory* factory) {
    registered = factory;
}

// A factory that does not make a kind of control leaves those fields without windows.
std::unique_ptr<EditFieldControl> ControlFactory::CreateEdit(BaseField&) {
    return nullptr;
}

std::unique_ptr<ComboFieldControl> ControlFactory::CreateComboBox(BaseField&) {
    return nullptr;
}

std::unique_ptr<TabFieldControl> ControlFactory::CreateTab(BaseField&) {
    return nullptr;
}

std::unique_ptr<TimerFieldControl> ControlFactory::CreateTimer(BaseField&) {
    return nullptr;
}

std::unique_ptr<BrowserFieldControl> ControlFactory::CreateBrowser(BaseField&) {
    return nullptr;
}

std::unique_ptr<TreeFieldControl> ControlFactory::CreateTree(BaseField&) {
    return nullptr;
}

ControlFactory* GetControlFactory() {
    return registered;
}

} // namespace TheTovrik
