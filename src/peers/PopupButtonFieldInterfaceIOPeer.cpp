/*
 * Collects the ids of the elements that name a popup button as their group, then lets the value
 * field's peer load the rest.
 */
#include "peers/PopupButtonFieldInterfaceIOPeer.h"

#include "fields/PopupButtonField.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"

namespace TheTovrik {

const BaseField& PopupButtonFieldInterfaceIOPeer::GetPrototypeField() const {
    static const PopupButtonField prototype(0, nullptr);
    return prototype;
}

bool PopupButtonFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* button = dynamic_cast<PopupButtonField*>(GetField());
    if (list && button && !list->IsPartialLoad()) {
        // Cleared first so that a repeated full load does not add ids twice; a partial load keeps
        // the ids.
        button->ClearPopupFieldIds();
        if (const KQInterface* iface = list->GetCurrentInterface()) {
            const int32_t own = button->GetId();
            for (int32_t index = 0; index < iface->GetElementCount(); ++index) {
                const int32_t element = iface->GetElementIdAt(index);
                // For button 12, an element whose property holds 12 is added, while one without
                // the property reads as 0 and is passed over.
                if (element != 0 && element != own && iface->GetIntOr(element, kPopupWidgetGroupProperty, 0) == own)
                    button->AddPopupFieldId(element);
            }
        }
    }
    return ValueFieldInterfaceIOPeer::LoadFlags(groups);
}

} // namespace TheTovrik
