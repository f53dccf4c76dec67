#include "peers/TabFieldInterfaceIOPeer.h"

#include "fields/ComboBoxField.h"
#include "fields/FieldType.h"
#include "fields/TabField.h"

namespace TheTovrik {

const BaseField& TabFieldInterfaceIOPeer::GetPrototypeField() const {
    static const TabField prototype(0, nullptr, FT_TABCTRL);
    return prototype;
}

const BaseField& ComboBoxFieldInterfaceIOPeer::GetPrototypeField() const {
    static const ComboBoxField prototype(0, nullptr, FT_COMBOBOXCONTROL);
    return prototype;
}

} // namespace TheTovrik
