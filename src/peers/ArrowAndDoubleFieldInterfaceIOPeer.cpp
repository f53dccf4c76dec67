/*
 * Supplies one shared, constant arrow-and-double field, built on the first call, as the defaults.
 */
#include "peers/ArrowAndDoubleFieldInterfaceIOPeer.h"

#include "fields/ArrowAndDoubleField.h"

namespace TheTovrik {

const BaseField& ArrowAndDoubleFieldInterfaceIOPeer::GetPrototypeField() const {
    static const ArrowAndDoubleField prototype(0, nullptr);
    return prototype;
}

} // namespace TheTovrik
