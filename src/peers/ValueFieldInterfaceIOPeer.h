#pragma once

#include "peers/BaseFieldInterfaceIOPeer.h"

#include <cstdint>

namespace TheTovrik {

// Moves the value groups of a value field between the field and its element: the value by its
// value type, a string field's length and filter, and, for the plain value fields (10 to 13)
// only, click capture, the bounds and the validity check. The common groups follow, so that a
// State in the element overrides the reset that the value's setter makes.
class ValueFieldInterfaceIOPeer : public BaseFieldInterfaceIOPeer {
public:
    // Interface properties of the class's groups.
    static constexpr int32_t kIntValueProperty = 22;
    static constexpr int32_t kClickCaptureProperty = 49;
    static constexpr int32_t kValidityCheckProperty = 61;
    static constexpr int32_t kDoubleValueProperty = 2000;
    static constexpr int32_t kMinValueProperty = 2004;
    static constexpr int32_t kMaxValueProperty = 2005;
    static constexpr int32_t kDateValueProperty = 4000;
    static constexpr int32_t kStringValueProperty = 8001;
    static constexpr int32_t kFilterStringProperty = 8004;

    explicit ValueFieldInterfaceIOPeer(BaseField* field) : BaseFieldInterfaceIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    bool RefreshFlags(FieldFlags& groups) override;
    // A value field of the peer's field's type code; a double field for any code but 10, 12, 13.
    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik
