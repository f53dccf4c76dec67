#include "peers/DynamicListFieldInterfaceIOPeer.h"

#include "fields/DynamicListField.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/InterfaceProperty.h"

#include <string>

namespace TheTovrik {

using Field = DynamicListField;

namespace {

const Field& Prototype(const BaseField& field) {
    return static_cast<const Field&>(field);
}

} // namespace

const BaseField& DynamicListFieldInterfaceIOPeer::GetPrototypeField() const {
    static const Field prototype(0, nullptr);
    return prototype;
}

bool DynamicListFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    const bool loaded = ValueFieldInterfaceIOPeer::LoadFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<Field*>(GetField());
    const KQInterface* iface = list ? list->GetCurrentInterface() : nullptr;
    if (!iface || !field)
        return loaded;
    const Field& prototype = Prototype(GetPrototypeField());
    const bool full = !list->IsPartialLoad();
    if (groups.Test(Field::F_LISTDATAID)) {
        const int32_t id = iface->GetIntOr(field->GetId(), kListDataIdProperty, 0);
        if (id != prototype.GetListDataId() || full)
            field->SetListDataId(id);
    }
    if (groups.Test(Field::F_DEFAULTSTRING)) {
        const std::string text = TextOf(iface->GetStringOr(field->GetId(), kDefaultStringProperty, ""));
        if (text != prototype.GetDefaultString() || full)
            field->SetDefaultString(text.c_str());
    }
    return loaded;
}

bool DynamicListFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    const bool refreshed = ValueFieldInterfaceIOPeer::RefreshFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<Field*>(GetField());
    if (!list || !field)
        return refreshed;
    const auto* found = dynamic_cast<const Field*>(InterfaceProperty::SourceOf(*list, *field));
    const Field& source = found ? *found : Prototype(GetPrototypeField());
    if (groups.Test(Field::F_LISTDATAID))
        field->SetListDataId(source.GetListDataId());
    if (groups.Test(Field::F_DEFAULTSTRING))
        field->SetDefaultString(source.GetDefaultString().c_str());
    return refreshed;
}

bool DynamicListFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    const bool stored = ValueFieldInterfaceIOPeer::StoreFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const auto* field = dynamic_cast<const Field*>(GetField());
    if (!list || !list->GetCurrentInterface() || !field)
        return stored;
    const Field& prototype = Prototype(GetPrototypeField());
    const InterfaceProperty property(*list, field->GetId());
    bool written = true;
    if (groups.Test(Field::F_LISTDATAID))
        written = property.StoreInt(kListDataIdProperty, field->GetListDataId(), prototype.GetListDataId());
    if (groups.Test(Field::F_DEFAULTSTRING))
        written = property.StoreString(kDefaultStringProperty, field->GetDefaultString(),
                                       prototype.GetDefaultString()) &&
                  written;
    return stored && written;
}

} // namespace TheTovrik
