#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace TheTovrik {

class BaseField;
class BaseFieldPropertyPeer;
class FieldIOPeer;

// The peers of one field type: its interface, network and property peer makers, each null where
// the type has none of its own here.
struct FieldPeerKind {
    using IOPeerMaker = std::unique_ptr<FieldIOPeer> (*)(BaseField* field);
    using PropertyPeerMaker = std::unique_ptr<BaseFieldPropertyPeer> (*)(BaseField* field);

    int32_t type;
    IOPeerMaker interfacePeer;
    IOPeerMaker networkPeer;
    PropertyPeerMaker propertyPeer;
};

// A row for every field type and for the list root, in type order.
extern const std::span<const FieldPeerKind> FieldPeerTable;
// Null for a type with no row.
const FieldPeerKind* FindFieldPeers(int32_t type);

} // namespace TheTovrik
