#pragma once

#include "peers/FieldIOPeerOwner.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace TheTovrik {

class FieldFilter;
class FieldIOPeer;
class FieldList;
class KQStream;

// One peer for each field of a field list plus the root peer of its root field; loads or stores
// the whole list in one call. The list owns its peers. GUI thread only.
class FieldIOPeerList : public FieldIOPeerOwner {
public:
    // Only a list with the id map finds peers by field id.
    FieldIOPeerList(FieldList* list, bool withIdMap);
    FieldIOPeerList(const FieldIOPeerList&) = delete;
    FieldIOPeerList& operator=(const FieldIOPeerList&) = delete;
    // Deletes the root peer first, then the peers.
    virtual ~FieldIOPeerList();

    // The root peer first, then every peer the filter accepts; stops at the first failure.
    virtual bool LoadAll(KQStream* source, const FieldFilter* filter);
    virtual bool StoreAll(KQStream* target, const FieldFilter* filter);
    virtual void SetRootPeer(std::unique_ptr<FieldIOPeer> peer);
    // Appends; a later peer of the same field id takes the id in the map. Always true.
    virtual bool AddPeer(std::unique_ptr<FieldIOPeer> peer);
    // Hands the peer back to the caller; null when it was not in the list.
    virtual std::unique_ptr<FieldIOPeer> RemovePeer(FieldIOPeer* peer);

    FieldIOPeer* GetRootPeer() const { return rootPeer_.get(); }
    // Null without the id map or for an unknown id.
    FieldIOPeer* FindPeer(int32_t fieldId) const;
    int GetPeerCount() const { return static_cast<int>(peers_.size()); }
    FieldIOPeer* GetPeerAt(int index) const;
    FieldList* GetFieldList() const { return fieldList_; }
    bool HasIdMap() const { return withIdMap_; }

    // The walks LoadAll and StoreAll run once their source or target is in place.
    bool LoadPeers(const FieldFilter* filter);
    bool StorePeers(const FieldFilter* filter);
    bool RefreshPeers(const FieldFilter* filter);

    void SetFullImage(bool on) { fullImage_ = on; }
    bool IsFullImage() const { return fullImage_; }

protected:
    // The source or target of the running LoadAll or StoreAll.
    KQStream* GetCurrentStream() const { return currentStream_; }
    void SetCurrentStream(KQStream* stream) { currentStream_ = stream; }

private:
    template <class Operation> bool Walk(const FieldFilter* filter, Operation operation);

    FieldList* fieldList_;
    bool withIdMap_;
    std::unique_ptr<FieldIOPeer> rootPeer_;
    std::vector<std::unique_ptr<FieldIOPeer>> peers_;
    std::unordered_map<int32_t, FieldIOPeer*> idMap_;
    KQStream* currentStream_ = nullptr;
    bool fullImage_ = false;
};

} // namespace TheTovrik
