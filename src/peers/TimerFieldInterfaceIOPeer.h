#pragma once

#include "peers/BaseFieldInterfaceIOPeer.h"
#include "peers/IntValuePeers.h"

#include <cstdint>

namespace TheTovrik {

inline constexpr int32_t kControlIntValueProperty = 22;

// The seconds of a timer field's count-down under the integer value property, then the common
// groups.
class TimerFieldInterfaceIOPeer
    : public IntValueInterfaceIOPeer<BaseFieldInterfaceIOPeer, FieldFlags::F_VALUE, kControlIntValueProperty> {
public:
    explicit TimerFieldInterfaceIOPeer(BaseField* field) : IntValueInterfaceIOPeer(field) {}
    // 30 seconds, 75 by 23.
    const BaseField& GetPrototypeField() const override;
};

// A web browser field's integer value under the integer value property, then the common groups,
// among them the Title that holds the page's address.
class WebBrowserFieldInterfaceIOPeer
    : public IntValueInterfaceIOPeer<BaseFieldInterfaceIOPeer, FieldFlags::F_VALUE, kControlIntValueProperty> {
public:
    explicit WebBrowserFieldInterfaceIOPeer(BaseField* field) : IntValueInterfaceIOPeer(field) {}
    // An empty address, the value 0, 75 by 23.
    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik
