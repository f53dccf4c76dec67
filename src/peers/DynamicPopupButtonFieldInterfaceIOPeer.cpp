#include "peers/DynamicPopupButtonFieldInterfaceIOPeer.h"

#include "fields/DynamicPopupButtonField.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/InterfaceProperty.h"

namespace TheTovrik {

using Field = DynamicPopupButtonField;

const BaseField& DynamicPopupButtonFieldInterfaceIOPeer::GetPrototypeField() const {
    static const Field prototype(0, nullptr);
    return prototype;
}

bool DynamicPopupButtonFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<Field*>(GetField());
    const KQInterface* iface = list ? list->GetCurrentInterface() : nullptr;
    if (iface && field && !list->IsPartialLoad() && groups.Test(Field::F_POPUPBUTTONFIELDID))
        field->SetPopupButtonFieldId(iface->GetIntOr(field->GetId(), kPopupButtonFieldIdProperty,
                                                     static_cast<const Field&>(GetPrototypeField()).GetPopupButtonFieldId()));
    return ValueFieldInterfaceIOPeer::LoadFlags(groups);
}

bool DynamicPopupButtonFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<Field*>(GetField());
    if (list && field && groups.Test(Field::F_POPUPBUTTONFIELDID)) {
        const auto* source = dynamic_cast<const Field*>(InterfaceProperty::SourceOf(*list, *field));
        field->SetPopupButtonFieldId(
            (source ? *source : static_cast<const Field&>(GetPrototypeField())).GetPopupButtonFieldId());
    }
    return ValueFieldInterfaceIOPeer::RefreshFlags(groups);
}

bool DynamicPopupButtonFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const auto* field = dynamic_cast<const Field*>(GetField());
    bool written = true;
    if (list && list->GetCurrentInterface() && field && groups.Test(Field::F_POPUPBUTTONFIELDID))
        written = InterfaceProperty(*list, field->GetId())
                      .StoreInt(kPopupButtonFieldIdProperty, field->GetPopupButtonFieldId(),
                                static_cast<const Field&>(GetPrototypeField()).GetPopupButtonFieldId());
    return ValueFieldInterfaceIOPeer::StoreFlags(groups) && written;
}

} // namespace TheTovrik
