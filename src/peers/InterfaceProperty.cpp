/*
 * Reads and writes single properties of one interface element under the rules set by the peer
 * list's switches. Loading reports whether the caller should apply the value, not whether the
 * property was present. Storing leaves out values equal to the prototype unless all properties are
 * wanted.
 */
#include "peers/InterfaceProperty.h"

#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"

namespace TheTovrik {

// The list must have a current interface, as it is dereferenced here; callers test for it first.
InterfaceProperty::InterfaceProperty(FieldInterfaceIOPeerList& list, int32_t element)
    : list_(list), iface_(*list.GetCurrentInterface()), element_(element) {}

bool InterfaceProperty::IsPartial() const {
    return list_.IsPartialLoad();
}

bool InterfaceProperty::StoresAll() const {
    return list_.StoresAllProperties();
}

// The caller passes the default in value. An absent property returns true in a full load, so the
// default is applied, and false in a partial one.
bool InterfaceProperty::LoadInt(int32_t property, int32_t& value) const {
    return iface_.GetInt(element_, property, &value) || !IsPartial();
}

bool InterfaceProperty::LoadDouble(int32_t property, double& value) const {
    return iface_.GetDouble(element_, property, &value) || !IsPartial();
}

bool InterfaceProperty::LoadString(int32_t property, std::string& value) const {
    const char* text = nullptr;
    const bool found = iface_.GetString(element_, property, &text);
    if (found)
        value = TextOf(text);
    return found || !IsPartial();
}

bool InterfaceProperty::StoreInt(int32_t property, int32_t value, int32_t prototype) const {
    if (StoresAll() || value != prototype)
        return iface_.SetInt(element_, property, value);
    // With prototype 3, storing 4 writes it, while storing 3 removes any earlier value that would
    // otherwise be loaded back.
    iface_.RemoveProperty(element_, property);
    return true;
}

bool InterfaceProperty::StoreDouble(int32_t property, double value, double prototype) const {
    if (StoresAll() || value != prototype)
        return iface_.SetDouble(element_, property, value);
    iface_.RemoveProperty(element_, property);
    return true;
}

bool InterfaceProperty::StoreString(int32_t property, const std::string& value,
                                    const std::string& prototype) const {
    if (StoresAll() || value != prototype)
        return iface_.SetString(element_, property, value.c_str());
    iface_.RemoveProperty(element_, property);
    return true;
}

// Null both without a source list and when that list has no field with this id.
const BaseField* InterfaceProperty::SourceOf(const FieldInterfaceIOPeerList& list, const BaseField& field) {
    const FieldList* source = list.GetSourceFieldList();
    return source ? source->FindField(field.GetId()) : nullptr;
}

} // namespace TheTovrik
