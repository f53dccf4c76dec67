/*
 * Holds the peers of a field list in order and runs one operation over them. Loading, storing and
 * refreshing share a single walk and differ only in the peer method they call. The vector owns the
 * peers while the id map holds plain pointers to them, so adding and removing must keep both in
 * step.
 */
#include "peers/FieldIOPeerList.h"

#include "fields/BaseField.h"
#include "fields/FieldFilter.h"
#include "peers/FieldIOPeer.h"

#include <algorithm>

namespace TheTovrik {

FieldIOPeerList::FieldIOPeerList(FieldList* list, bool withIdMap) : fieldList_(list), withIdMap_(withIdMap) {}

FieldIOPeerList::~FieldIOPeerList() {
    // Reset by hand because members are destroyed in reverse order of declaration, which would
    // delete the field peers before the root.
    rootPeer_.reset();
    peers_.clear();
}

template <class Operation> bool FieldIOPeerList::Walk(const FieldFilter* filter, Operation operation) {
    // A list without a root peer walks its field peers only.
    if (rootPeer_ && !operation(*rootPeer_))
        return false;
    for (const std::unique_ptr<FieldIOPeer>& peer : peers_) {
        const BaseField* field = peer->GetField();
        // With a filter, a peer without a field is skipped, as there is nothing to test; without a
        // filter it runs like the others.
        if (filter && (!field || !filter->Accept(*field)))
            continue;
        if (!operation(*peer))
            return false;
    }
    return true;
}

bool FieldIOPeerList::LoadPeers(const FieldFilter* filter) {
    return Walk(filter, [](FieldIOPeer& peer) { return peer.Load(); });
}

bool FieldIOPeerList::StorePeers(const FieldFilter* filter) {
    return Walk(filter, [](FieldIOPeer& peer) { return peer.Store(); });
}

bool FieldIOPeerList::RefreshPeers(const FieldFilter* filter) {
    return Walk(filter, [](FieldIOPeer& peer) { return peer.Refresh(); });
}

bool FieldIOPeerList::LoadAll(KQStream* source, const FieldFilter* filter) {
    // Derived lists reach the stream through GetCurrentStream during the walk; it is null again
    // afterwards.
    currentStream_ = source;
    const bool result = LoadPeers(filter);
    currentStream_ = nullptr;
    return result;
}

bool FieldIOPeerList::StoreAll(KQStream* target, const FieldFilter* filter) {
    currentStream_ = target;
    const bool result = StorePeers(filter);
    currentStream_ = nullptr;
    return result;
}

void FieldIOPeerList::SetRootPeer(std::unique_ptr<FieldIOPeer> peer) {
    rootPeer_ = std::move(peer);
}

bool FieldIOPeerList::AddPeer(std::unique_ptr<FieldIOPeer> peer) {
    if (!peer)
        return true;
    // Entered before the move below, which leaves the local pointer empty. With two peers of field
    // id 7, FindPeer(7) gives the later one, and the earlier is reached by position only.
    if (withIdMap_ && peer->GetField())
        idMap_[peer->GetField()->GetId()] = peer.get();
    peers_.push_back(std::move(peer));
    return true;
}

// Matches by pointer, not by field id. With the id map the peer's field is read before the vector
// is searched, so the pointer must refer to a live peer.
std::unique_ptr<FieldIOPeer> FieldIOPeerList::RemovePeer(FieldIOPeer* peer) {
    if (!peer)
        return nullptr;
    // Only the entry that names this peer goes: another peer of the same field id keeps its own.
    if (withIdMap_ && peer->GetField()) {
        const auto entry = idMap_.find(peer->GetField()->GetId());
        if (entry != idMap_.end() && entry->second == peer)
            idMap_.erase(entry);
    }
    const auto it =
        std::find_if(peers_.begin(), peers_.end(),
                     [peer](const std::unique_ptr<FieldIOPeer>& held) { return held.get() == peer; });
    if (it == peers_.end())
        return nullptr;
    // Ownership leaves the slot before the slot is erased; erasing first would delete the peer.
    std::unique_ptr<FieldIOPeer> removed = std::move(*it);
    peers_.erase(it);
    return removed;
}

FieldIOPeer* FieldIOPeerList::FindPeer(int32_t fieldId) const {
    if (!withIdMap_)
        return nullptr;
    const auto entry = idMap_.find(fieldId);
    return entry == idMap_.end() ? nullptr : entry->second;
}

// Counts field peers only, from 0 in the order they were added; the root peer has no index.
FieldIOPeer* FieldIOPeerList::GetPeerAt(int index) const {
    if (index < 0 || index >= GetPeerCount())
        return nullptr;
    return peers_[static_cast<size_t>(index)].get();
}

} // namespace TheTovrik
