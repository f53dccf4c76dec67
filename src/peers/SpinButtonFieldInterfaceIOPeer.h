#pragma once

#include "peers/BaseFieldInterfaceIOPeer.h"

#include <cstdint>

namespace TheTovrik {

// A spin button field's data type, value, range and step, then the common groups. The data type
// is applied first, and the value follows it: an integer under the integer value property, a
// double under the double one. Range and step are stored as doubles for both data types.
class SpinButtonFieldInterfaceIOPeer : public BaseFieldInterfaceIOPeer {
public:
    static constexpr int32_t kIntValueProperty = 22;
    static constexpr int32_t kDataTypeProperty = 56;
    static constexpr int32_t kDoubleValueProperty = 2000;
    static constexpr int32_t kLowerRangeProperty = 2001;
    static constexpr int32_t kUpperRangeProperty = 2002;
    static constexpr int32_t kStepProperty = 2003;

    explicit SpinButtonFieldInterfaceIOPeer(BaseField* field) : BaseFieldInterfaceIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    // Copies from the source's field of the same id only when that is a spin button field too.
    bool RefreshFlags(FieldFlags& groups) override;
    // An integer field, value 0, range 0 to 1000, step 0.
    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik
