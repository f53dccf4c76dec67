#pragma once

#include "fields/ArrowAndDoubleField.h"
#include "peers/IntValuePeers.h"
#include "peers/ValueFieldInterfaceIOPeer.h"

namespace TheTovrik {

// An arrow-and-double field: its arrow under the integer value property, then the value field's
// groups with its number.
class ArrowAndDoubleFieldInterfaceIOPeer
    : public IntValueInterfaceIOPeer<ValueFieldInterfaceIOPeer, ArrowAndDoubleField::F_ARROW,
                                     ValueFieldInterfaceIOPeer::kIntValueProperty> {
public:
    explicit ArrowAndDoubleFieldInterfaceIOPeer(BaseField* field) : IntValueInterfaceIOPeer(field) {}

    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik
