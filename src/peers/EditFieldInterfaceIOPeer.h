#pragma once

#include "peers/ValueFieldInterfaceIOPeer.h"

#include <cstdint>

namespace TheTovrik {

// An edit field's value type and style, then the value groups in the encoding of the value type
// just applied, then the common groups.
class EditFieldInterfaceIOPeer : public ValueFieldInterfaceIOPeer {
public:
    static constexpr int32_t kValueTypeProperty = 56;
    static constexpr int32_t kStyleProperty = 57;

    explicit EditFieldInterfaceIOPeer(BaseField* field) : ValueFieldInterfaceIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    // The style is copied whatever the groups.
    bool RefreshFlags(FieldFlags& groups) override;
    // A string edit field with the style 128.
    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik
