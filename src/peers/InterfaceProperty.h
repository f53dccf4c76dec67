#pragma once

#include <cstdint>
#include <string>

namespace TheTovrik {

class BaseField;
class FieldList;
class FieldInterfaceIOPeerList;
class KQInterface;

// The rules every interface peer applies to one property of a field's element: a load takes the
// prototype's value when the property is absent, and applies it unless the list loads partially;
// a store writes a value that differs from the prototype's (or every value when the list stores
// all) and removes the property otherwise. The setters are only called with a found value or on a
// full load; a store answers false when the interface refused the write.
class InterfaceProperty {
public:
    InterfaceProperty(FieldInterfaceIOPeerList& list, int32_t element);

    // True when the value is to be applied: the property was found or the load is not partial.
    bool LoadInt(int32_t property, int32_t& value) const;
    bool LoadDouble(int32_t property, double& value) const;
    bool LoadString(int32_t property, std::string& value) const;

    bool StoreInt(int32_t property, int32_t value, int32_t prototype) const;
    bool StoreDouble(int32_t property, double value, double prototype) const;
    bool StoreString(int32_t property, const std::string& value, const std::string& prototype) const;

    bool IsPartial() const;
    bool StoresAll() const;
    KQInterface& Interface() const { return iface_; }
    int32_t Element() const { return element_; }

    // The field a refresh copies from: the field of the same id in the list's source field list,
    // or null when there is none.
    static const BaseField* SourceOf(const FieldInterfaceIOPeerList& list, const BaseField& field);

private:
    FieldInterfaceIOPeerList& list_;
    KQInterface& iface_;
    int32_t element_;
};

// The text of a possibly null C string.
inline std::string TextOf(const char* text) {
    return text ? text : "";
}

} // namespace TheTovrik
