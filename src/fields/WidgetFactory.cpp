/*
 * Holds the one registered editor factory as a plain pointer, null until one is set.
 */
#include "fields/WidgetFactory.h"

namespace TheTovrik {

namespace {

WidgetFactory* registeredFactory = nullptr;

} // namespace

void SetWidgetFactory(WidgetFactory* factory) {
    registeredFactory = factory;
}

WidgetFactory* GetWidgetFactory() {
    return registeredFactory;
}

} // namespace TheTovrik
