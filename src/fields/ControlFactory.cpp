#include "fields/ControlFactory.h"

namespace TheTovrik {

namespace {

ControlFactory* registered = nullptr;

} // namespace

void SetControlFactory(ControlFactory* factory) {
    registered = factory;
}

ControlFactory* GetControlFactory() {
    return registered;
}

} // namespace TheTovrik
