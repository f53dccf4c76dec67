#pragma once

#include "peers/ValueFieldInterfaceIOPeer.h"

namespace TheTovrik {

// An arrow field: the value field's groups against an arrow field's defaults.
class ArrowFieldInterfaceIOPeer : public ValueFieldInterfaceIOPeer {
public:
    explicit ArrowFieldInterfaceIOPeer(BaseField* field) : ValueFieldInterfaceIOPeer(field) {}

    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik
