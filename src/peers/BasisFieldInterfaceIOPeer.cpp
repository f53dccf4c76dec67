/*
 * Hands out one constant default BasisField, built on the first call and shared by all peers.
 */
#include "peers/BasisFieldInterfaceIOPeer.h"

#include "fields/BasisField.h"

namespace TheTovrik {

const BaseField& BasisFieldInterfaceIOPeer::GetPrototypeField() const {
    static const BasisField prototype(0, nullptr);
    return prototype;
}

} // namespace TheTovrik
