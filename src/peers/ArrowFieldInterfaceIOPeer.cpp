/*
 * Supplies one shared, constant arrow field, built on first call, as defaults.
 */
#include "peers/ArrowFieldInterfaceIOPeer.h"

#include "fields/ArrowField.h"

namespace TheTovrik {

const BaseField& ArrowFieldInterfaceIOPeer::GetPrototypeField() const {
    static const ArrowField prototype(0, nullptr);
    return prototype;
}

} // namespace TheTovrik
