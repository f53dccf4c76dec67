/*
 * Carries the selected property groups of one field to and from the owner list's current
 * interface, or copies them from a source field list. Load, store and refresh each walk a fixed
 * order of group bits and skip those not asked for. The prototype field ties them together:
 * storing leaves out what equals it, and a full load puts the same value back, so both must see
 * the same prototype. Subclasses change the defaults by overriding GetPrototypeField.
 */
#include "peers/BaseFieldInterfaceIOPeer.h"

#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "interface/KQInterface.h"
#include "peers/BasePropertyGroups.h"
#include "peers/FieldInterfaceIOPeerList.h"

#include <string>

namespace TheTovrik {

using Encoding = BasePropertyGroups::Encoding;

FieldInterfaceIOPeerList* BaseFieldInterfaceIOPeer::GetInterfaceList() const {
    return dynamic_cast<FieldInterfaceIOPeerList*>(GetOwnerList());
}

const BaseField& BaseFieldInterfaceIOPeer::GetPrototypeField() const {
    static const BaseField prototype(0, nullptr, FT_LISTROOT);
    return prototype;
}

bool BaseFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const KQInterface* iface = list ? list->GetCurrentInterface() : nullptr;
    BaseField* field = GetField();
    if (!iface || !field)
        return false;
    // In a partial load an absent property leaves the field's value alone; in a full load it
    // resets the value to the prototype's.
    const bool partial = list->IsPartialLoad();
    const BaseField& prototype = GetPrototypeField();
    const int32_t id = field->GetId();
    for (const int bit : BasePropertyGroups::LoadOrder()) {
        if (!groups.Test(bit))
            continue;
        // Dereferenced without a check: each bit in LoadOrder must have a group.
        const BasePropertyGroups::Group& group = *BasePropertyGroups::Find(bit);
        if (group.encoding == Encoding::String) {
            std::string value = BasePropertyGroups::GetString(prototype, bit);
            const char* text = nullptr;
            const bool found = iface->GetString(id, group.property, &text);
            // A property that is present with a null text counts as an empty string, not as
            // absent.
            if (found)
                value = text ? text : "";
            if (found || !partial)
                BasePropertyGroups::SetString(*field, bit, value.c_str());
        } else {
            int32_t value = BasePropertyGroups::GetInt(prototype, bit);
            const bool found = iface->GetInt(id, group.property, &value);
            if (found || !partial)
                BasePropertyGroups::SetInt(*field, bit, value);
        }
    }
    return true;
}

bool BaseFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const FieldList* sourceList = list ? list->GetSourceFieldList() : nullptr;
    BaseField* field = GetField();
    if (!sourceList || !field)
        return false;
    // Id 0 stands for the root field, which is fetched directly instead of being searched for.
    const BaseField* source =
        field->GetId() == 0 ? &sourceList->GetRootField() : sourceList->FindField(field->GetId());
    // A field the source list does not have is refreshed to its class defaults.
    if (!source)
        source = &GetPrototypeField();
    for (const int bit : BasePropertyGroups::RefreshOrder())
        if (groups.Test(bit))
            BasePropertyGroups::Copy(*field, *source, bit);
    return true;
}

bool BaseFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    KQInterface* iface = list ? list->GetCurrentInterface() : nullptr;
    const BaseField* field = GetField();
    if (!iface || !field)
        return false;
    // When set, values equal to the prototype's are written out too instead of being removed.
    const bool storeAll = list->StoresAllProperties();
    const BaseField& prototype = GetPrototypeField();
    const int32_t id = field->GetId();
    bool written = true;
    for (const int bit : BasePropertyGroups::LoadOrder()) {
        if (!groups.Test(bit))
            continue;
        const BasePropertyGroups::Group& group = *BasePropertyGroups::Find(bit);
        if (group.encoding == Encoding::String) {
            const std::string value = BasePropertyGroups::GetString(*field, bit);
            // The call stands left of the && so that a write is still attempted after an earlier
            // one failed; one failure makes the result false.
            if (storeAll || value != BasePropertyGroups::GetString(prototype, bit))
                written = iface->SetString(id, group.property, value.c_str()) && written;
            else
                iface->RemoveProperty(id, group.property);
        } else {
            // If the prototype holds 0, a value of 0 removes the property and a value of 3 writes
            // it.
            const int32_t value = BasePropertyGroups::GetInt(*field, bit);
            if (storeAll || value != BasePropertyGroups::GetInt(prototype, bit))
                written = iface->SetInt(id, group.property, value) && written;
            else
                iface->RemoveProperty(id, group.property);
        }
    }
    return written;
}

} // namespace TheTovrik
