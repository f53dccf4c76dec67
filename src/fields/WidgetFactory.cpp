#include "fields/WidgetFactory.h"

namespace TheTovrik {

namespace {

WidgetFactory* registered = nullptr;

} // namespace

void SetWidgetFactory(WidgetFactory* factory) {
    registered = factory;
}

WidgetFactory* GetWidgetFactory() {
    return registered;
}

} // namespace TheTovrik
