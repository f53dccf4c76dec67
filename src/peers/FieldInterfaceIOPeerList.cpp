/*
 * Loads a field list from an interface or from another field list, and stores it into an
 * interface. The stream versions only convert between stream and interface and leave the rest to
 * LoadAllFrom and StoreToNewInterface. Peers find their source or target through the current
 * interface or the source field list, which are set just for the walk. Loading fills the string
 * mappings before the peers run, and storing writes them after.
 */
#include "peers/FieldInterfaceIOPeerList.h"

#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "interface/InterfaceTypes.h"
#include "interface/KQInterface.h"
#include "peers/BasePropertyGroups.h"
#include "peers/FieldIOPeer.h"

namespace TheTovrik {

FieldInterfaceIOPeerList::FieldInterfaceIOPeerList(FieldList* list, bool withIdMap)
    : FieldIOPeerList(list, withIdMap) {
    SetClearChangesAfterLoad(true);
}

FieldInterfaceIOPeerList::~FieldInterfaceIOPeerList() = default;

bool FieldInterfaceIOPeerList::LoadAll(KQStream* stream, const FieldFilter* filter) {
    KQInterface iface(InterfaceKindGeneral, 0);
    // The whole interface is read before a peer runs, so a stream that does not hold one leaves
    // the fields as they were.
    if (!stream || !iface.LoadFromStream(stream))
        return false;
    SetCurrentStream(stream);
    const bool result = LoadAllFrom(&iface, filter);
    SetCurrentStream(nullptr);
    return result;
}

bool FieldInterfaceIOPeerList::StoreAll(KQStream* stream, const FieldFilter* filter) {
    if (!stream)
        return false;
    SetCurrentStream(stream);
    std::unique_ptr<KQInterface> iface = StoreToNewInterface(filter);
    // Saving waits until the peers have stored successfully; after a failure the interface is null
    // and is not saved.
    const bool result = iface && iface->SaveToStream(stream, -1);
    SetCurrentStream(nullptr);
    return result;
}

bool FieldInterfaceIOPeerList::LoadAllFrom(KQInterface* iface, const FieldFilter* filter) {
    if (!iface)
        return false;
    currentInterface_ = iface;
    // A partial load leaves the string mappings alone. Otherwise private mappings go into this
    // list's own registry, and the field list's registry is not touched by this step.
    if (!partialLoad_) {
        if (privateMappings_)
            ownMappings_.LoadFromInterface(*iface, false);
        else if (GetFieldList())
            GetFieldList()->GetStringMappings().LoadFromInterface(*iface, copyReferencedLists_);
    }
    const bool result = LoadPeers(filter);
    ownMappings_.Clear();
    currentInterface_ = nullptr;
    return result;
}

bool FieldInterfaceIOPeerList::LoadAllFromFieldList(FieldList* source, const FieldFilter* filter) {
    if (!source)
        return false;
    sourceFieldList_ = source;
    if (!partialLoad_) {
        if (privateMappings_)
            ownMappings_.Assign(source->GetStringMappings());
        else if (GetFieldList() && GetFieldList() != source)
            GetFieldList()->GetStringMappings().Assign(source->GetStringMappings());
    }
    // Refresh rather than Load, so that peers can treat a field list source differently; a peer
    // that does not override RefreshFlags ends in LoadFlags.
    const bool result = RefreshPeers(filter);
    ownMappings_.Clear();
    sourceFieldList_ = nullptr;
    return result;
}

// Prepares the elements that the peers later fill. Works without a root peer or a field list,
// leaving out the root element or the number.
std::unique_ptr<KQInterface> FieldInterfaceIOPeerList::BuildInterface(bool onlyMaskedPeers) const {
    auto iface = std::make_unique<KQInterface>(InterfaceKindGeneral, 0);
    iface->SetDefinitionKind(InterfaceKindScreen);
    if (GetFieldList())
        iface->SetNumber(GetFieldList()->GetListId());
    if (GetRootPeer()) {
        iface->AddField(kRootElement);
        // The root gets a type but no order, since only the field peers are numbered.
        iface->SetInt(kRootElement, BasePropertyGroups::kFieldTypeProperty, FT_LISTROOT);
    }
    for (int i = 0; i < GetPeerCount(); ++i) {
        const FieldIOPeer* peer = GetPeerAt(i);
        const BaseField* field = peer->GetField();
        if ((onlyMaskedPeers && peer->GetMask().IsEmpty()) || !field)
            continue;
        const int32_t id = field->GetId();
        iface->AddField(id);
        iface->SetInt(id, BasePropertyGroups::kFieldTypeProperty, field->GetType());
        // Uses the place in the peer list, not the count of elements added: with three peers and
        // the second left out, the orders are 10 and 30.
        iface->SetInt(id, BasePropertyGroups::kFieldOrderProperty, kOrderStep * (i + 1));
    }
    return iface;
}

bool FieldInterfaceIOPeerList::StoreAllTo(KQInterface* iface, const FieldFilter* filter) {
    if (!iface)
        return false;
    currentInterface_ = iface;
    const bool result = StorePeers(filter);
    // The mappings are left out when all properties are stored. The return value reports the
    // peers' walk alone.
    if (!storeAllProperties_ && GetFieldList())
        GetFieldList()->GetStringMappings().SaveToInterface(*iface);
    currentInterface_ = nullptr;
    return result;
}

std::unique_ptr<KQInterface> FieldInterfaceIOPeerList::StoreToNewInterface(const FieldFilter* filter) {
    std::unique_ptr<KQInterface> iface = BuildInterface(false);
    // The interface is still owned here, so a failed store discards it together with what the
    // peers had written.
    if (!StoreAllTo(iface.get(), filter))
        return nullptr;
    return iface;
}

} // namespace TheTovrik
