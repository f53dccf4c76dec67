/*
 * Supplies the default field for the currency and curve peers, each a function-local static built
 * on the first call and shared by later ones.
 */
#include "peers/CurrencyFieldInterfaceIOPeer.h"

#include "fields/CurrencyField.h"
#include "fields/CurveField.h"

namespace TheTovrik {

const BaseField& CurrencyFieldInterfaceIOPeer::GetPrototypeField() const {
    static const CurrencyField prototype(0, nullptr);
    return prototype;
}

const BaseField& CurveFieldInterfaceIOPeer::GetPrototypeField() const {
    static const CurveField prototype(0, nullptr);
    return prototype;
}

} // namespace TheTovrik
