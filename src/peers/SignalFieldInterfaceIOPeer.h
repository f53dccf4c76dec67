#pragma once

#include "peers/ValueFieldInterfaceIOPeer.h"

namespace TheTovrik {

// A signal field: the value field's groups against a signal field's defaults.
class SignalFieldInterfaceIOPeer : public ValueFieldInterfaceIOPeer {
public:
    explicit SignalFieldInterfaceIOPeer(BaseField* field) : ValueFieldInterfaceIOPeer(field) {}

    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik
