/*
 * Supplies one shared default signal field as the prototype, built on the first call.
 */
#include "peers/SignalFieldInterfaceIOPeer.h"

#include "fields/SignalField.h"

namespace TheTovrik {

const BaseField& SignalFieldInterfaceIOPeer::GetPrototypeField() const {
    static const SignalField prototype(0, nullptr);
    return prototype;
}

} // namespace TheTovrik
