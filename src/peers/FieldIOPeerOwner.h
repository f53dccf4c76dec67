#pragma once

namespace TheTovrik {

// The peer list a peer belongs to, as the peer sees it: the switches it follows when it loads or
// stores on its own. The list itself derives from it, so a peer needs nothing else of the list.
class FieldIOPeerOwner {
public:
    void SetClearChangesAfterLoad(bool on) { clearChangesAfterLoad_ = on; }
    bool ClearsChangesAfterLoad() const { return clearChangesAfterLoad_; }
    void SetTrackAllOnLoad(bool on) { trackAllOnLoad_ = on; }
    bool TracksAllOnLoad() const { return trackAllOnLoad_; }
    void SetClearChangesAfterStore(bool on) { clearChangesAfterStore_ = on; }
    bool ClearsChangesAfterStore() const { return clearChangesAfterStore_; }
    void SetStoreChangesOnly(bool on) { storeChangesOnly_ = on; }
    bool StoresChangesOnly() const { return storeChangesOnly_; }

protected:
    FieldIOPeerOwner() = default;
    FieldIOPeerOwner(const FieldIOPeerOwner&) = default;
    FieldIOPeerOwner& operator=(const FieldIOPeerOwner&) = default;
    // Virtual so that a peer can tell which kind of list owns it.
    virtual ~FieldIOPeerOwner() = default;

private:
    bool clearChangesAfterLoad_ = false;
    bool trackAllOnLoad_ = false;
    bool clearChangesAfterStore_ = false;
    bool storeChangesOnly_ = false;
};

} // namespace TheTovrik
