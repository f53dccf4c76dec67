#pragma once

#include <memory>

namespace TheTovrik {

class BaseField;
// The designer's view of a field's properties, defined by the field peers in a layer above: here it
// is only held and destroyed through the deleter its creator supplies.
class BaseFieldPropertyPeer;

struct PropertyPeerDeleter {
    void (*destroy)(BaseFieldPropertyPeer*) = nullptr;
    void operator()(BaseFieldPropertyPeer* peer) const {
        if (peer && destroy)
            destroy(peer);
    }
};

using OwnedPropertyPeer = std::unique_ptr<BaseFieldPropertyPeer, PropertyPeerDeleter>;

// Makes the property peer of a field by its type code; the field peers register it at start-up.
using PropertyPeerCreator = OwnedPropertyPeer (*)(BaseField& field);

// Null unregisters it; fields then have no property peer.
void SetPropertyPeerCreator(PropertyPeerCreator creator);
PropertyPeerCreator GetPropertyPeerCreator();

// A field's peer, kept with its attributes; a copied field starts without one.
struct PropertyPeerSlot {
    PropertyPeerSlot() = default;
    PropertyPeerSlot(const PropertyPeerSlot&) {}
    PropertyPeerSlot& operator=(const PropertyPeerSlot&) = delete;

    OwnedPropertyPeer peer;
};

} // namespace TheTovrik
