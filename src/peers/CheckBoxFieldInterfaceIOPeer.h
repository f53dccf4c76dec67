#pragma once

#include "peers/BaseFieldInterfaceIOPeer.h"
#include "peers/IntValuePeers.h"

#include <cstdint>

namespace TheTovrik {

inline constexpr int32_t kCheckStateProperty = 22;

// The check state of a check box or radio button field under the integer value property, then
// the common groups. The two classes differ only in their prototype.
using CheckStateFieldInterfaceIOPeer =
    IntValueInterfaceIOPeer<BaseFieldInterfaceIOPeer, FieldFlags::F_VALUE, kCheckStateProperty>;

class CheckBoxFieldInterfaceIOPeer : public CheckStateFieldInterfaceIOPeer {
public:
    explicit CheckBoxFieldInterfaceIOPeer(BaseField* field) : CheckStateFieldInterfaceIOPeer(field) {}
    // An unchecked check box.
    const BaseField& GetPrototypeField() const override;
};

class RadioButtonFieldInterfaceIOPeer : public CheckStateFieldInterfaceIOPeer {
public:
    explicit RadioButtonFieldInterfaceIOPeer(BaseField* field) : CheckStateFieldInterfaceIOPeer(field) {}
    // An unchecked radio button.
    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik
