#pragma once

#include "peers/BaseFieldInterfaceIOPeer.h"

namespace TheTovrik {

// A tree's element holds only the common groups; its items live in the field and on the wire.
class TreeFieldInterfaceIOPeer : public BaseFieldInterfaceIOPeer {
public:
    explicit TreeFieldInterfaceIOPeer(BaseField* field) : BaseFieldInterfaceIOPeer(field) {}

    // A tree that holds items marks its root, added items and icons as changed first.
    bool LoadFlags(FieldFlags& groups) override;
    // An empty tree.
    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik
