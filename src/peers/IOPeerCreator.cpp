/*
 * Creates peers for the fields of a list and drives them through whole-list operations. Building
 * makes fields from an interface's elements and then loads them through interface peers. Loading
 * applies a definition first and the current values second, so the values win where both supply a
 * group. Storing goes the other way: change marks are brought onto the list and only marked groups
 * are written. Peer lists are often the caller's, so the switches an operation sets on them are
 * saved and put back around each call.
 */
#include "peers/IOPeerCreator.h"

#include "fields/BaseField.h"
#include "fields/FieldFilter.h"
#include "fields/FieldList.h"
#include "interface/InterfaceDefinition.h"
#include "interface/KQInterface.h"
#include "peers/BasePropertyGroups.h"
#include "peers/FieldIOPeer.h"
#include "peers/FieldIOPeerList.h"
#include "peers/FieldInterfaceIOPeerList.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace TheTovrik {

namespace {

constexpr int32_t kScreenKind = 2;
constexpr int32_t kExtendedScreenKind = 4;

// The switches of a peer list that the image operations change for one call, put back on exit;
// the full-image switch is turned off explicitly instead.
class SwitchesRestorer {
public:
    // Takes a snapshot of the switches before the caller changes them. The cast gives null for a
    // plain peer list; the three interface switches then keep their false defaults and are neither
    // read nor restored.
    explicit SwitchesRestorer(FieldIOPeerList& list)
        : list_(list), interfaceList_(dynamic_cast<FieldInterfaceIOPeerList*>(&list)),
          clearAfterLoad_(list.ClearsChangesAfterLoad()), trackAll_(list.TracksAllOnLoad()),
          clearAfterStore_(list.ClearsChangesAfterStore()), changesOnly_(list.StoresChangesOnly()) {
        if (interfaceList_) {
            partial_ = interfaceList_->IsPartialLoad();
            private_ = interfaceList_->HasPrivateMappings();
            storeAll_ = interfaceList_->StoresAllProperties();
        }
    }
    SwitchesRestorer(const SwitchesRestorer&) = delete;
    SwitchesRestorer& operator=(const SwitchesRestorer&) = delete;
    ~SwitchesRestorer() {
        list_.SetClearChangesAfterLoad(clearAfterLoad_);
        list_.SetTrackAllOnLoad(trackAll_);
        list_.SetClearChangesAfterStore(clearAfterStore_);
        list_.SetStoreChangesOnly(changesOnly_);
        if (interfaceList_) {
            interfaceList_->SetPartialLoad(partial_);
            interfaceList_->SetPrivateMappings(private_);
            interfaceList_->SetStoreAllProperties(storeAll_);
        }
    }

    // Null for a list of another kind.
    FieldInterfaceIOPeerList* InterfaceList() const { return interfaceList_; }

private:
    FieldIOPeerList& list_;
    FieldInterfaceIOPeerList* interfaceList_;
    bool clearAfterLoad_;
    bool trackAll_;
    bool clearAfterStore_;
    bool changesOnly_;
    bool partial_ = false;
    bool private_ = false;
    bool storeAll_ = false;
};

} // namespace

IOPeerCreator::~IOPeerCreator() = default;

std::unique_ptr<FieldIOPeerList> IOPeerCreator::CreatePeerList(FieldList* list) {
    auto peerList = std::make_unique<FieldIOPeerList>(list, false);
    PopulatePeerList(list, peerList.get());
    return peerList;
}

bool IOPeerCreator::SaveImage(KQStream*, FieldList*) {
    return false;
}

void IOPeerCreator::PopulatePeerList(FieldList* fieldList, FieldIOPeerList* peerList) {
    if (!fieldList || !peerList)
        return;
    // The root field is not among the indexed fields, so its peer is made separately. The owner is
    // set before the move because the local pointer is empty afterwards.
    if (std::unique_ptr<FieldIOPeer> root = CreatePeer(&fieldList->GetRootField())) {
        root->SetOwnerList(peerList);
        peerList->SetRootPeer(std::move(root));
    }
    const int count = fieldList->GetFieldCount();
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<FieldIOPeer> peer = CreatePeer(fieldList->GetFieldAt(i));
        if (!peer)
            continue;
        peer->SetOwnerList(peerList);
        peerList->AddPeer(std::move(peer));
    }
}

std::unique_ptr<FieldInterfaceIOPeerList> IOPeerCreator::CreateInterfacePeerList(FieldList* list,
                                                                                 bool withIdMap) {
    auto peerList = std::make_unique<FieldInterfaceIOPeerList>(list, withIdMap);
    PopulatePeerList(list, peerList.get());
    return peerList;
}

std::unique_ptr<FieldList> IOPeerCreator::BuildImage(KQInterface* iface, bool copyReferencedLists) {
    // Rejects an interface without a definition before its kind is read.
    if (!iface || !iface->GetDefinition())
        return nullptr;
    const int32_t kind = iface->GetDefinition()->GetKind();
    if (kind != kScreenKind && kind != kExtendedScreenKind)
        return nullptr;

    auto list = std::make_unique<FieldList>(iface->GetNumber());
    // Runs parallel to the list: entry i is the order of the field at index i. It stays sorted,
    // which the binary search below depends on.
    std::vector<int32_t> orders;
    int32_t previousOrder = 0;
    for (int32_t cursor = iface->HasFields(); cursor != 0;) {
        const int32_t id = iface->NextField(&cursor);
        // The root belongs to the list itself and gets its values from the root peer during the
        // load, so no field is created for it.
        if (id == FieldInterfaceIOPeerList::kRootElement)
            continue;
        int32_t type = 0;
        if (!iface->GetInt(id, BasePropertyGroups::kFieldTypeProperty, &type))
            continue;
        std::unique_ptr<BaseField> field(BaseField::Create(type, id, nullptr));
        if (!field)
            continue;
        // An element without an order goes right after the one placed before it. Orders 10, none,
        // 5 and 10 are taken as 10, 11, 5 and 10, which puts the fields at indexes 0, 1, 0 and 2
        // as they arrive and leaves the orders as 5, 10, 10, 11.
        int32_t order = previousOrder + 1;
        iface->GetInt(id, BasePropertyGroups::kFieldOrderProperty, &order);
        // Equal orders keep the order of the interface.
        const auto place = std::upper_bound(orders.begin(), orders.end(), order);
        const int index = static_cast<int>(place - orders.begin());
        // A refused field is still owned by the local pointer and is destroyed here. Its order is
        // not recorded either, so the orders and the list stay aligned.
        if (!field->SetFieldList(list.get(), index))
            continue;
        // The list has taken the field over; keeping ownership here as well would delete it twice.
        field.release();
        orders.insert(place, order);
        previousOrder = order;
    }

    // Peers are made only now because filling a peer list walks the fields present at that moment.
    std::unique_ptr<FieldInterfaceIOPeerList> peerList = CreateInterfacePeerList(list.get(), false);
    peerList->SetCopyReferencedLists(copyReferencedLists);
    if (!peerList->LoadAllFrom(iface, nullptr))
        return nullptr;
    return list;
}

template <class Loader>
void IOPeerCreator::LoadDefinition(FieldList* list, FieldInterfaceIOPeerList* interfaceList, Loader load) {
    // Declared ahead of the restorer so that it is destroyed after it; the restorer still writes
    // to the peer list in its destructor.
    std::unique_ptr<FieldInterfaceIOPeerList> temporary;
    if (!interfaceList) {
        temporary = CreateInterfacePeerList(list, false);
        interfaceList = temporary.get();
    }
    SwitchesRestorer restorer(*interfaceList);
    interfaceList->SetClearChangesAfterLoad(true);
    interfaceList->SetTrackAllOnLoad(false);
    interfaceList->SetPartialLoad(false);
    interfaceList->SetPrivateMappings(false);
    load(*interfaceList);
}

// The order of the two steps matters: the definition would overwrite current values if it came
// second.
bool IOPeerCreator::LoadImageFromInterface(FieldList* list, KQInterface* iface, KQStream* source,
                                           FieldIOPeerList* secondList,
                                           FieldInterfaceIOPeerList* interfaceList) {
    LoadDefinition(list, interfaceList,
                   [iface](FieldInterfaceIOPeerList& peers) { peers.LoadAllFrom(iface, nullptr); });
    RestoreListFlags(list, source, secondList);
    return true;
}

namespace {

// Narrows each peer of a list to the groups its field must take from the definition again, and
// passes only the peers left with any; on exit every field is settled in the groups of its full
// mask and the masks are put back.
class UnsettledGroupsOnly final : public FieldFilter {
public:
    // Root and field peers are narrowed alike; a missing root peer is passed over by the null test
    // in Narrow.
    explicit UnsettledGroupsOnly(FieldIOPeerList& peers) {
        Narrow(peers.GetRootPeer());
        for (int i = 0; i < peers.GetPeerCount(); ++i)
            Narrow(peers.GetPeerAt(i));
    }
    UnsettledGroupsOnly(const UnsettledGroupsOnly&) = delete;
    UnsettledGroupsOnly& operator=(const UnsettledGroupsOnly&) = delete;
    // Runs after the load and uses the saved full masks, so groups that needed no reload are
    // settled too.
    ~UnsettledGroupsOnly() override {
        for (const Narrowed& narrowed : narrowed_) {
            narrowed.field->Settle(narrowed.mask);
            narrowed.peer->SetMask(narrowed.mask);
        }
    }

    bool Accept(const BaseField& field) const override { return loaded_.contains(&field); }

private:
    struct Narrowed {
        FieldIOPeer* peer;
        BaseField* field;
        FieldFlags mask;
    };

    // Keeps the groups present in both the peer's mask and the field's unsettled set: mask 0110
    // with unsettled 0011 gives 0010. The peer is recorded even when nothing remains, since its
    // mask must still be restored and its field settled, but only fields with a group left are
    // accepted by the filter.
    void Narrow(FieldIOPeer* peer) {
        BaseField* field = peer ? peer->GetField() : nullptr;
        if (!field)
            return;
        const FieldFlags mask = peer->GetMask();
        const FieldFlags narrow(mask.GetMask() & field->GetUnsettledGroups().GetMask());
        narrowed_.push_back({peer, field, mask});
        peer->SetMask(narrow);
        if (!narrow.IsEmpty())
            loaded_.insert(field);
    }

    std::vector<Narrowed> narrowed_;
    std::unordered_set<const BaseField*> loaded_;
};

} // namespace

bool IOPeerCreator::ReloadImageFromInterface(FieldList* list, KQInterface* iface, KQStream* source,
                                             FieldIOPeerList* secondList,
                                             FieldInterfaceIOPeerList* interfaceList) {
    LoadDefinition(list, interfaceList, [iface](FieldInterfaceIOPeerList& peers) {
        // Lives just for the load. The masks are whole again before the current values are read,
        // which matters if secondList is the same peer list.
        UnsettledGroupsOnly unsettled(peers);
        peers.LoadAllFrom(iface, &unsettled);
    });
    RestoreListFlags(list, source, secondList);
    return true;
}

bool IOPeerCreator::LoadImageWithPeerList(FieldList* list, FieldList* sourceList, KQStream* source,
                                          FieldIOPeerList* secondList,
                                          FieldInterfaceIOPeerList* interfaceList) {
    LoadDefinition(list, interfaceList, [sourceList](FieldInterfaceIOPeerList& peers) {
        peers.LoadAllFromFieldList(sourceList, nullptr);
    });
    RestoreListFlags(list, source, secondList);
    return true;
}

bool IOPeerCreator::RestoreListFlags(FieldList*, KQStream* source, FieldIOPeerList* peerList) {
    // Without a peer list there are no current values to read, and that counts as success.
    if (!peerList)
        return true;
    SwitchesRestorer restorer(*peerList);
    peerList->SetClearChangesAfterLoad(true);
    peerList->SetTrackAllOnLoad(false);
    if (FieldInterfaceIOPeerList* interfaceList = restorer.InterfaceList()) {
        // In a partial load an absent property leaves the field as it is. A full load would reset
        // it to the prototype and lose what the definition has just set.
        interfaceList->SetPartialLoad(true);
        interfaceList->SetPrivateMappings(false);
    }
    peerList->SetFullImage(true);
    peerList->LoadAll(source, nullptr);
    peerList->SetFullImage(false);
    return true;
}

bool IOPeerCreator::StoreChanges(FieldList* list, FieldList* changedList, KQStream* target,
                                 FieldIOPeerList* peerList) {
    if (!list || !changedList || !peerList)
        return false;
    // The marks must be on the list before storing, because the store below is limited to changed
    // groups.
    list->CopyChangeFlagsFrom(*changedList);
    SwitchesRestorer restorer(*peerList);
    peerList->SetClearChangesAfterStore(true);
    peerList->SetStoreChangesOnly(true);
    // Writes marked values even when they equal the prototype. Otherwise such a property would be
    // removed, and a reader doing a partial load would keep its old value.
    if (FieldInterfaceIOPeerList* interfaceList = restorer.InterfaceList())
        interfaceList->SetStoreAllProperties(true);
    peerList->SetFullImage(true);
    // The result is held so that the full-image switch can be turned off before returning; the
    // restorer does not cover that switch.
    const bool result = peerList->StoreAll(target, nullptr);
    peerList->SetFullImage(false);
    return result;
}

bool IOPeerCreator::OpenImageFromInterface(FieldList* list, KQInterface* iface, KQStream* target,
                                           FieldIOPeerList* peerList) {
    if (!list || !iface)
        return false;
    // The interface is loaded into a copy, so the caller's list keeps its values and only receives
    // change marks. Old marks are cleared first so that those left afterwards come from this
    // comparison alone.
    FieldList copy(*list);
    copy.ClearChangeFlags();
    {
        std::unique_ptr<FieldInterfaceIOPeerList> copyPeers = CreateInterfacePeerList(&copy, false);
        // The marks set by this load are the result being sought, so they must survive it.
        copyPeers->SetClearChangesAfterLoad(false);
        copyPeers->SetTrackAllOnLoad(false);
        copyPeers->SetPartialLoad(false);
        copyPeers->SetPrivateMappings(true);
        copyPeers->LoadAllFrom(iface, nullptr);
    }
    return StoreChanges(list, &copy, target, peerList);
}

} // namespace TheTovrik
