/*
 * Loads, refreshes and stores a list field in an interface: the value groups go through the base
 * class first, then the items are settled. Loading and refreshing both end in LoadItems, each
 * bringing its own text for the partial case. Depending on the peer list's switches, the items
 * come from that text, from the private mappings or from the registry of the field's own list.
 */
#include "peers/ListFieldInterfaceIOPeer.h"

#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "interface/KQInterface.h"
#include "lists/StringMapping.h"
#include "lists/StringMappingRegistry.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/InterfaceProperty.h"

#include <string>

namespace TheTovrik {

// Built on first use and shared by all peers of this class. RefreshFlags casts the result to
// ListField without a check, so the prototype has to stay a ListField.
const BaseField& ListFieldInterfaceIOPeer::GetPrototypeField() const {
    static const ListField prototype(0, nullptr);
    return prototype;
}

void ListFieldInterfaceIOPeer::LoadItems(const FieldFlags& groups, const char* partialText,
                                         bool partialFound) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<ListField*>(GetField());
    if (!list || !field)
        return;
    const bool wanted = groups.Test(ListField::F_LISTDATA);
    // The partial case is tested first, so a partial load never reaches the mappings or the
    // registry, and without a found text it leaves the items as they are.
    if (list->IsPartialLoad()) {
        if (wanted && partialFound)
            field->SetListText(partialText);
    } else if (list->HasPrivateMappings()) {
        if (wanted) {
            StringMapping* own = list->GetOwnStringMappings().Lookup(field->GetId());
            std::string text;
            if (own)
                own->GetText(text);
            field->SetListText(text.c_str());
        }
    } else if (FieldList* fields = field->GetFieldList()) {
        // The F_LISTDATA bit is not consulted here: a full load rebinds the field even when only
        // other groups were asked for.
        StringMappingRef registered;
        fields->GetStringMappings().LookupRef(field->GetId(), &registered);
        field->SetListRef(registered);
    }
}

bool ListFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    const bool loaded = ValueFieldInterfaceIOPeer::LoadFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const KQInterface* iface = list ? list->GetCurrentInterface() : nullptr;
    const char* text = nullptr;
    const bool found = iface && GetField() && iface->GetString(GetField()->GetId(), kListDataProperty, &text);
    LoadItems(groups, text ? text : "", found);
    return loaded;
}

bool ListFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    const bool refreshed = ValueFieldInterfaceIOPeer::RefreshFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const BaseField* field = GetField();
    const auto* source =
        list && field ? dynamic_cast<const ListField*>(InterfaceProperty::SourceOf(*list, *field)) : nullptr;
    std::string text;
    (source ? *source : static_cast<const ListField&>(GetPrototypeField())).GetListText(text);
    // The text counts as found because it was taken from the source field or the prototype. It is
    // used only by a partial load; otherwise LoadItems turns to the mappings or the registry.
    LoadItems(groups, text.c_str(), true);
    return refreshed;
}

bool ListFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    const bool stored = ValueFieldInterfaceIOPeer::StoreFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    KQInterface* iface = list ? list->GetCurrentInterface() : nullptr;
    const auto* field = dynamic_cast<const ListField*>(GetField());
    if (!iface || !field || !list->StoresAllProperties() || !groups.Test(ListField::F_LISTDATA))
        return stored;
    std::string text;
    field->GetListText(text);
    // The write stands before the test of stored, so the items are written even when the base
    // class reported a failure.
    return iface->SetString(field->GetId(), kListDataProperty, text.c_str()) && stored;
}

} // namespace TheTovrik
