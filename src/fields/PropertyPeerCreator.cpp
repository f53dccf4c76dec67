/*
 * Holds the process's single creator function pointer, null until set; each later call replaces
 * the one before.
 */
#include "fields/PropertyPeerCreator.h"

namespace TheTovrik {

namespace {

PropertyPeerCreator registeredCreator = nullptr;

} // namespace

void SetPropertyPeerCreator(PropertyPeerCreator creator) {
    registeredCreator = creator;
}

PropertyPeerCreator GetPropertyPeerCreator() {
    return registeredCreator;
}

} // namespace TheTovrik
