/*
 * Supplies one shared default term field, built on first request and constant thereafter.
 */
#include "peers/TermFieldInterfaceIOPeer.h"

#include "fields/TermField.h"

namespace TheTovrik {

const BaseField& TermFieldInterfaceIOPeer::GetPrototypeField() const {
    static const TermField prototype(0, nullptr);
    return prototype;
}

} // namespace TheTovrik
