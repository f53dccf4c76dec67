/*
 * Each peer hands out one shared default field of its own class, built on the first call and kept
 * until program exit, so the returned reference stays valid.
 */
#include "peers/CheckBoxFieldInterfaceIOPeer.h"

#include "fields/CheckboxField.h"
#include "fields/FieldType.h"
#include "fields/RadioButtonField.h"

namespace TheTovrik {

const BaseField& CheckBoxFieldInterfaceIOPeer::GetPrototypeField() const {
    static const CheckboxField prototype(0, nullptr, FT_CHECKBOX);
    return prototype;
}

const BaseField& RadioButtonFieldInterfaceIOPeer::GetPrototypeField() const {
    static const RadioButtonField prototype(0, nullptr, FT_RADIOBUTTON);
    return prototype;
}

} // namespace TheTovrik
