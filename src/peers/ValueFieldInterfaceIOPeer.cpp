/*
 * Moves a value field's own groups between the field and an interface, or from a source field
 * list. GroupsOf turns the field's value type into a table of flag bit, interface property and
 * kind, and LoadFlags, StoreFlags and RefreshFlags walk that table for the requested bits. The
 * helpers LoadGroup, StoreGroup and CopyGroup choose the typed calls by kind. A prototype field
 * supplies the defaults: a value equal to its default is normally not stored, and a full load puts
 * the default back where the property is missing. The common groups are then left to the base
 * peer.
 */
#include "peers/ValueFieldInterfaceIOPeer.h"

#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/ValueField.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "util/KQDate.h"

#include <string>
#include <vector>

namespace TheTovrik {

namespace {

// Int and Bool share the interface's integer calls; the conversion to and from bool happens in
// GetInt and SetInt, chosen by the bit.
enum class Kind { Int, Bool, Double, Date, String };

// Ties a group's flag bit to its interface property and value kind. The bit also selects the
// field's accessor, so a new group needs a matching case in the getter and setter of its kind, or
// it will fall through to the main value.
struct ValueGroup {
    int bit;
    int32_t property;
    Kind kind;
};

using Peer = ValueFieldInterfaceIOPeer;

// The class's groups of a field, in the order they are loaded, stored and refreshed.
std::vector<ValueGroup> GroupsOf(const ValueField& field) {
    // A string field yields three groups, and seven if its type also passes IsPlainValueField.
    std::vector<ValueGroup> groups;
    switch (field.GetValueType()) {
    case BaseField::kValueInteger:
        groups.push_back({FieldFlags::F_VALUE, Peer::kIntValueProperty, Kind::Int});
        break;
    case BaseField::kValueDate:
        groups.push_back({FieldFlags::F_VALUE, Peer::kDateValueProperty, Kind::Date});
        break;
    case BaseField::kValueString:
        groups.push_back({FieldFlags::F_VALUE, Peer::kStringValueProperty, Kind::String});
        // A string's length uses the integer value property. This does not clash with F_VALUE,
        // which for a string field goes under the string property.
        groups.push_back({ValueField::F_STRINGLENGTH, Peer::kIntValueProperty, Kind::Int});
        groups.push_back({ValueField::F_FILTERSTRING, Peer::kFilterStringProperty, Kind::String});
        break;
    // Value types not named above are handled as doubles.
    default:
        groups.push_back({FieldFlags::F_VALUE, Peer::kDoubleValueProperty, Kind::Double});
        break;
    }
    if (IsPlainValueField(field.GetType())) {
        groups.push_back({ValueField::F_CLICKCAPTURE, Peer::kClickCaptureProperty, Kind::Bool});
        groups.push_back({ValueField::F_VALIDITYCHECK, Peer::kValidityCheckProperty, Kind::Bool});
        groups.push_back({ValueField::F_MINVALUE, Peer::kMinValueProperty, Kind::Double});
        groups.push_back({ValueField::F_MAXVALUE, Peer::kMaxValueProperty, Kind::Double});
    }
    return groups;
}

// Integer and bool groups; a bool is 0 or 1 and any non-zero value sets it.
int32_t GetInt(const ValueField& field, int bit) {
    switch (bit) {
    case ValueField::F_CLICKCAPTURE:
        return field.GetClickCapture() ? 1 : 0;
    case ValueField::F_VALIDITYCHECK:
        return field.GetValidityCheck() ? 1 : 0;
    // Covers F_VALUE of an integer field and also F_STRINGLENGTH, so a string field's length is
    // read and set through its integer value.
    default:
        return field.GetIntValue();
    }
}

void SetInt(ValueField& field, int bit, int32_t value) {
    switch (bit) {
    case ValueField::F_CLICKCAPTURE:
        field.SetClickCapture(value != 0);
        break;
    case ValueField::F_VALIDITYCHECK:
        field.SetValidityCheck(value != 0);
        break;
    default:
        field.SetIntValue(value);
        break;
    }
}

double GetDouble(const ValueField& field, int bit) {
    switch (bit) {
    case ValueField::F_MINVALUE:
        return field.GetMinValue();
    case ValueField::F_MAXVALUE:
        return field.GetMaxValue();
    default:
        return field.GetDoubleValue();
    }
}

void SetDouble(ValueField& field, int bit, double value) {
    switch (bit) {
    case ValueField::F_MINVALUE:
        field.SetMinValue(value);
        break;
    case ValueField::F_MAXVALUE:
        field.SetMaxValue(value);
        break;
    default:
        field.SetDoubleValue(value);
        break;
    }
}

std::string GetString(const ValueField& field, int bit) {
    const char* text = bit == ValueField::F_FILTERSTRING ? field.GetFilterString() : field.GetStringValue();
    // A null text becomes an empty string, so a missing text and an empty one compare as equal
    // when storing.
    return text ? text : "";
}

void SetString(ValueField& field, int bit, const char* text) {
    if (bit == ValueField::F_FILTERSTRING)
        field.SetFilterString(text);
    else
        field.SetStringValue(text);
}

// Each case starts from the prototype's value and lets the interface replace it. If the property
// is missing, a full load applies the default, while a partial load leaves the field as it is.
void LoadGroup(ValueField& field, const ValueField& prototype, const KQInterface& iface, bool partial,
               const ValueGroup& group) {
    const int32_t id = field.GetId();
    switch (group.kind) {
    case Kind::Int:
    case Kind::Bool: {
        int32_t value = GetInt(prototype, group.bit);
        if (iface.GetInt(id, group.property, &value) || !partial)
            SetInt(field, group.bit, value);
        break;
    }
    case Kind::Double: {
        double value = GetDouble(prototype, group.bit);
        if (iface.GetDouble(id, group.property, &value) || !partial)
            SetDouble(field, group.bit, value);
        break;
    }
    case Kind::Date: {
        KQDate value = prototype.GetDateValue();
        if (iface.GetDate(id, group.property, &value) || !partial)
            field.SetDateValue(value);
        break;
    }
    case Kind::String: {
        std::string value = GetString(prototype, group.bit);
        const char* text = nullptr;
        const bool found = iface.GetString(id, group.property, &text);
        // A property that is present with a null text counts as found and sets an empty string,
        // even in a partial load.
        if (found)
            value = text ? text : "";
        if (found || !partial)
            SetString(field, group.bit, value.c_str());
        break;
    }
    }
}

// False when the interface refused a write.
bool StoreGroup(const ValueField& field, const ValueField& prototype, KQInterface& iface, bool storeAll,
                const ValueGroup& group) {
    const int32_t id = field.GetId();
    switch (group.kind) {
    case Kind::Int:
    case Kind::Bool: {
        const int32_t value = GetInt(field, group.bit);
        // The comparison is exact. If the prototype's number were 0, a field holding 5 would be
        // written and one holding 0 would reach the removal below, unless everything is to be
        // stored.
        if (storeAll || value != GetInt(prototype, group.bit))
            return iface.SetInt(id, group.property, value);
        break;
    }
    case Kind::Double: {
        const double value = GetDouble(field, group.bit);
        if (storeAll || value != GetDouble(prototype, group.bit))
            return iface.SetDouble(id, group.property, value);
        break;
    }
    case Kind::Date: {
        const KQDate value = field.GetDateValue();
        if (storeAll || !(value == prototype.GetDateValue()))
            return iface.SetDate(id, group.property, value);
        break;
    }
    case Kind::String: {
        const std::string value = GetString(field, group.bit);
        if (storeAll || value != GetString(prototype, group.bit))
            return iface.SetString(id, group.property, value.c_str());
        break;
    }
    }
    // Reached only when the value equals its default and storeAll is off. Removing the property
    // clears an older value that a later load would otherwise bring back, and the result of the
    // removal does not count as a refused write.
    iface.RemoveProperty(id, group.property);
    return true;
}

// Copies without comparing, so defaults are carried over too. Bools pass through as 0 or 1.
void CopyGroup(ValueField& field, const ValueField& source, const ValueGroup& group) {
    switch (group.kind) {
    case Kind::Int:
    case Kind::Bool:
        SetInt(field, group.bit, GetInt(source, group.bit));
        break;
    case Kind::Double:
        SetDouble(field, group.bit, GetDouble(source, group.bit));
        break;
    case Kind::Date:
        field.SetDateValue(source.GetDateValue());
        break;
    case Kind::String:
        SetString(field, group.bit, GetString(source, group.bit).c_str());
        break;
    }
}

} // namespace

const BaseField& ValueFieldInterfaceIOPeer::GetPrototypeField() const {
    // All four are built on the first call and shared from then on. They must stay unchanged,
    // since they define the defaults for every field compared with them.
    static const ValueField integerPrototype(0, nullptr, FT_INTEGER);
    static const ValueField doublePrototype(0, nullptr, FT_DOUBLE);
    static const ValueField datePrototype(0, nullptr, FT_DATE);
    static const ValueField stringPrototype(0, nullptr, FT_STRING);
    // With no field, or a type not listed, the double prototype answers. Derived peers with
    // defaults of their own override this method, as the term field's peer does.
    switch (GetField() ? GetField()->GetType() : FT_DOUBLE) {
    case FT_INTEGER:
        return integerPrototype;
    case FT_DATE:
        return datePrototype;
    case FT_STRING:
        return stringPrototype;
    default:
        return doublePrototype;
    }
}

bool ValueFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const KQInterface* iface = list ? list->GetCurrentInterface() : nullptr;
    auto* field = dynamic_cast<ValueField*>(GetField());
    // The call is virtual, so a derived peer's prototype is used here. If it were not a
    // ValueField, the cast would give null and the value groups would be skipped.
    const auto* prototype = dynamic_cast<const ValueField*>(&GetPrototypeField());
    if (iface && field && prototype) {
        for (const ValueGroup& group : GroupsOf(*field))
            if (groups.Test(group.bit))
                LoadGroup(*field, *prototype, *iface, list->IsPartialLoad(), group);
    }
    // Runs even when the value groups were skipped, so the common groups do not depend on the
    // casts above.
    return BaseFieldInterfaceIOPeer::LoadFlags(groups);
}

bool ValueFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    KQInterface* iface = list ? list->GetCurrentInterface() : nullptr;
    const auto* field = dynamic_cast<const ValueField*>(GetField());
    const auto* prototype = dynamic_cast<const ValueField*>(&GetPrototypeField());
    bool written = true;
    if (iface && field && prototype) {
        // StoreGroup stands to the left of && so that it still runs after an earlier refusal; one
        // failed write does not stop the remaining groups, but it makes the final result false.
        for (const ValueGroup& group : GroupsOf(*field))
            if (groups.Test(group.bit))
                written =
                    StoreGroup(*field, *prototype, *iface, list->StoresAllProperties(), group) && written;
    }
    // The base call comes first for the same reason: with the operands swapped, a refused value
    // group would keep the common groups from being stored.
    return BaseFieldInterfaceIOPeer::StoreFlags(groups) && written;
}

bool ValueFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const FieldList* sourceList = list ? list->GetSourceFieldList() : nullptr;
    auto* field = dynamic_cast<ValueField*>(GetField());
    const auto* prototype = dynamic_cast<const ValueField*>(&GetPrototypeField());
    if (sourceList && field && prototype) {
        // A field of another class under the same id holds none of these groups.
        const auto* source = dynamic_cast<const ValueField*>(sourceList->FindField(field->GetId()));
        // No usable source means defaults: the requested groups are reset to the prototype's
        // values instead of keeping their present ones.
        if (!source)
            source = prototype;
        // The table follows this field's value type, not the source's. A source of another value
        // type is therefore read through the getters that suit this field.
        for (const ValueGroup& group : GroupsOf(*field))
            if (groups.Test(group.bit))
                CopyGroup(*field, *source, group);
    }
    return BaseFieldInterfaceIOPeer::RefreshFlags(groups);
}

} // namespace TheTovrik
