#pragma once

#include "peers/ValueFieldInterfaceIOPeer.h"

namespace TheTovrik {

// A term field, whose unit and count live inside its integer value: the value field's groups
// against a term field's defaults (zero months, format 100).
class TermFieldInterfaceIOPeer : public ValueFieldInterfaceIOPeer {
public:
    explicit TermFieldInterfaceIOPeer(BaseField* field) : ValueFieldInterfaceIOPeer(field) {}

    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik
