#pragma once

#include "peers/ValueFieldInterfaceIOPeer.h"

namespace TheTovrik {

// A basis field, whose term and day count live inside its integer value: the value field's groups
// against a basis field's defaults.
class BasisFieldInterfaceIOPeer : public ValueFieldInterfaceIOPeer {
public:
    explicit BasisFieldInterfaceIOPeer(BaseField* field) : ValueFieldInterfaceIOPeer(field) {}

    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik
