#pragma once

#include "peers/ValueFieldInterfaceIOPeer.h"

namespace TheTovrik {

// An elapsed-time field keeps its thresholds and display mask packed in the integer value
// property and its message in the string value property; its time stamp and tool tip follow
// with the value field's and the common groups.
class ElapsedTimeFieldInterfaceIOPeer : public ValueFieldInterfaceIOPeer {
public:
    explicit ElapsedTimeFieldInterfaceIOPeer(BaseField* field) : ValueFieldInterfaceIOPeer(field) {}

    // A stored 0 reads as absent. Under a partial load a part equal to the prototype's is left
    // alone even when the property is there.
    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    bool RefreshFlags(FieldFlags& groups) override;
    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik
