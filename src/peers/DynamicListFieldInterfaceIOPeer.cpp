/*
 * Moves a dynamic list field's list id and default string between the field and its interface
 * element. Loading reads the current interface, refreshing copies from a source field, and storing
 * writes through InterfaceProperty; the prototype supplies the defaults for all three. Each method
 * runs the value field peer first and returns its result when there is nothing to work on.
 */
#include "peers/DynamicListFieldInterfaceIOPeer.h"

#include "fields/DynamicListField.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/InterfaceProperty.h"

#include <string>

namespace TheTovrik {

namespace {

// The static cast is unchecked. It holds because GetPrototypeField returns a DynamicListField
// here, and an override in a derived peer would have to do the same.
const DynamicListField& Prototype(const BaseField& field) {
    return static_cast<const DynamicListField&>(field);
}

} // namespace

const BaseField& DynamicListFieldInterfaceIOPeer::GetPrototypeField() const {
    static const DynamicListField prototype(0, nullptr);
    return prototype;
}

bool DynamicListFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    const bool loaded = ValueFieldInterfaceIOPeer::LoadFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<DynamicListField*>(GetField());
    const KQInterface* iface = list ? list->GetCurrentInterface() : nullptr;
    if (!iface || !field)
        return loaded;
    const DynamicListField& prototype = Prototype(GetPrototypeField());
    const bool full = !list->IsPartialLoad();
    if (groups.Test(DynamicListField::F_LISTDATAID)) {
        const int32_t id = iface->GetIntOr(field->GetId(), kListDataIdProperty, 0);
        // On a partial load a value equal to the default leaves the field alone. With the property
        // absent, id is 0 and matches the prototype's 0, so a field naming list 7 keeps it; a full
        // load sets it to 0.
        if (id != prototype.GetListDataId() || full)
            field->SetListDataId(id);
    }
    if (groups.Test(DynamicListField::F_DEFAULTSTRING)) {
        const std::string text = TextOf(iface->GetStringOr(field->GetId(), kDefaultStringProperty, ""));
        if (text != prototype.GetDefaultString() || full)
            field->SetDefaultString(text.c_str());
    }
    return loaded;
}

bool DynamicListFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    const bool refreshed = ValueFieldInterfaceIOPeer::RefreshFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<DynamicListField*>(GetField());
    if (!list || !field)
        return refreshed;
    const auto* found = dynamic_cast<const DynamicListField*>(InterfaceProperty::SourceOf(*list, *field));
    // Without a source field of this class, the prototype's defaults are put back.
    const DynamicListField& source = found ? *found : Prototype(GetPrototypeField());
    if (groups.Test(DynamicListField::F_LISTDATAID))
        field->SetListDataId(source.GetListDataId());
    if (groups.Test(DynamicListField::F_DEFAULTSTRING))
        field->SetDefaultString(source.GetDefaultString().c_str());
    return refreshed;
}

bool DynamicListFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    // The base must store first: it writes the Format under the same property number, and the list
    // id has to be the later write to win.
    const bool stored = ValueFieldInterfaceIOPeer::StoreFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const auto* field = dynamic_cast<const DynamicListField*>(GetField());
    if (!list || !list->GetCurrentInterface() || !field)
        return stored;
    const DynamicListField& prototype = Prototype(GetPrototypeField());
    const InterfaceProperty property(*list, field->GetId());
    bool written = true;
    if (groups.Test(DynamicListField::F_LISTDATAID))
        written = property.StoreInt(kListDataIdProperty, field->GetListDataId(), prototype.GetListDataId());
    // The call stands to the left of the && so that the string is still written when storing the
    // id failed.
    if (groups.Test(DynamicListField::F_DEFAULTSTRING))
        written = property.StoreString(kDefaultStringProperty, field->GetDefaultString(),
                                       prototype.GetDefaultString()) &&
                  written;
    return stored && written;
}

} // namespace TheTovrik
