/*
 * Moves the id of the popup button to open between a dynamic popup button field and its interface
 * element. Each method deals with that one group first and then passes the same groups to the
 * value field peer, which runs even when there is no list or no field of this class.
 */
#include "peers/DynamicPopupButtonFieldInterfaceIOPeer.h"

#include "fields/DynamicPopupButtonField.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/InterfaceProperty.h"

namespace TheTovrik {

const BaseField& DynamicPopupButtonFieldInterfaceIOPeer::GetPrototypeField() const {
    static const DynamicPopupButtonField prototype(0, nullptr);
    return prototype;
}

bool DynamicPopupButtonFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<DynamicPopupButtonField*>(GetField());
    const KQInterface* iface = list ? list->GetCurrentInterface() : nullptr;
    // A partial load leaves the id as it is. On a full load an absent property gives the
    // prototype's id, so an earlier one does not linger in the field.
    if (iface && field && !list->IsPartialLoad() &&
        groups.Test(DynamicPopupButtonField::F_POPUPBUTTONFIELDID))
        field->SetPopupButtonFieldId(iface->GetIntOr(
            field->GetId(), kPopupButtonFieldIdProperty,
            static_cast<const DynamicPopupButtonField&>(GetPrototypeField()).GetPopupButtonFieldId()));
    return ValueFieldInterfaceIOPeer::LoadFlags(groups);
}

bool DynamicPopupButtonFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<DynamicPopupButtonField*>(GetField());
    if (list && field && groups.Test(DynamicPopupButtonField::F_POPUPBUTTONFIELDID)) {
        // The source is null when there is no source field or it has another class; the
        // prototype's id is then copied instead. Unlike loading, this does not depend on whether
        // the load is partial.
        const auto* source =
            dynamic_cast<const DynamicPopupButtonField*>(InterfaceProperty::SourceOf(*list, *field));
        field->SetPopupButtonFieldId(
            (source ? *source : static_cast<const DynamicPopupButtonField&>(GetPrototypeField()))
                .GetPopupButtonFieldId());
    }
    return ValueFieldInterfaceIOPeer::RefreshFlags(groups);
}

bool DynamicPopupButtonFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const auto* field = dynamic_cast<const DynamicPopupButtonField*>(GetField());
    bool written = true;
    if (list && list->GetCurrentInterface() && field &&
        groups.Test(DynamicPopupButtonField::F_POPUPBUTTONFIELDID))
        written =
            InterfaceProperty(*list, field->GetId())
                .StoreInt(
                    kPopupButtonFieldIdProperty, field->GetPopupButtonFieldId(),
                    static_cast<const DynamicPopupButtonField&>(GetPrototypeField()).GetPopupButtonFieldId());
    // The base call stands first so that it runs even when writing the id failed; with the
    // operands swapped, a false written would skip the value field's groups.
    return ValueFieldInterfaceIOPeer::StoreFlags(groups) && written;
}

} // namespace TheTovrik
