/*
 * Picks the prototype button whose type matches the field's own, so that defaults follow the kind
 * of button.
 */
#include "peers/ButtonFieldInterfaceIOPeer.h"

#include "fields/ButtonField.h"
#include "fields/FieldType.h"

namespace TheTovrik {

const BaseField& ButtonFieldInterfaceIOPeer::GetPrototypeField() const {
    // The prototypes are static because callers get a reference that must outlive the call.
    static const ButtonField toggle3D(0, nullptr, FT_3DTOGGLEBUTTON);
    static const ButtonField select(0, nullptr, FT_SELECTBUTTON);
    static const ButtonField push(0, nullptr, FT_PUSHBUTTON);
    static const ButtonField toggle(0, nullptr, FT_TOGGLEBUTTON);
    static const ButtonField cycle(0, nullptr, FT_CYCLEBUTTON);
    // Without a field the cycle button is returned.
    switch (GetField() ? GetField()->GetType() : FT_CYCLEBUTTON) {
    case FT_3DTOGGLEBUTTON:
        return toggle3D;
    case FT_SELECTBUTTON:
        return select;
    case FT_PUSHBUTTON:
        return push;
    case FT_TOGGLEBUTTON:
        return toggle;
    default:
        return cycle;
    }
}

} // namespace TheTovrik
