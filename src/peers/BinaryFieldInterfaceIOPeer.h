#pragma once

#include "peers/BaseFieldInterfaceIOPeer.h"

#include <cstdint>

namespace TheTovrik {

// Moves a binary field's bytes between the field and its element, then the common groups.
class BinaryFieldInterfaceIOPeer : public BaseFieldInterfaceIOPeer {
public:
    static constexpr int32_t kBinaryValueProperty = 10000;

    explicit BinaryFieldInterfaceIOPeer(BaseField* field) : BaseFieldInterfaceIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    bool RefreshFlags(FieldFlags& groups) override;
    // An empty binary field.
    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik
