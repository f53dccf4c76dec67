#pragma once

#include "peers/ValueFieldInterfaceIOPeer.h"

namespace TheTovrik {

// A string override field keeps its list text in its element; its number never comes from or goes
// into an interface, so the common groups follow directly.
class StringOverrideFieldInterfaceIOPeer : public ValueFieldInterfaceIOPeer {
public:
    explicit StringOverrideFieldInterfaceIOPeer(BaseField* field) : ValueFieldInterfaceIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    bool RefreshFlags(FieldFlags& groups) override;
    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik
