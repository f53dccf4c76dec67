/*
 * Wraps the loading, refreshing and storing of one field's property groups in the switches of the
 * peer list that owns the peer. Load, Refresh and Store pick the groups and then call the virtual
 * LoadFlags, RefreshFlags or StoreFlags, which do the actual transfer. Without an owner list or a
 * field the transfer runs bare, with the full mask.
 */
#include "peers/FieldIOPeer.h"

#include "fields/BaseField.h"
#include "peers/FieldIOPeerOwner.h"

namespace TheTovrik {

namespace {

// Puts the field's track-all switch back however the load ends.
class TrackAllRestorer {
public:
    TrackAllRestorer(BaseField& field, bool during) : field_(field), saved_(field.IsTrackingAllChanges()) {
        field_.SetTrackAllChanges(during);
    }
    TrackAllRestorer(const TrackAllRestorer&) = delete;
    TrackAllRestorer& operator=(const TrackAllRestorer&) = delete;
    ~TrackAllRestorer() { field_.SetTrackAllChanges(saved_); }

private:
    BaseField& field_;
    bool saved_;
};

} // namespace

FieldIOPeer::FieldIOPeer(BaseField* field) : field_(field) {
    mask_.SetAll();
}

FieldIOPeer::~FieldIOPeer() = default;

template <class Operation> bool FieldIOPeer::LoadWith(Operation operation) {
    // A copy, because the operation takes the groups by reference and may alter them; the peer's
    // own mask stays as set.
    FieldFlags groups = mask_;
    if (!ownerList_ || !field_)
        return operation(groups);
    bool result;
    {
        // The inner block ends before the change flags are cleared, so tracking is back to its
        // former state by then. If the operation throws, tracking is still restored but the
        // clearing is skipped.
        TrackAllRestorer restorer(*field_, ownerList_->TracksAllOnLoad());
        result = operation(groups);
    }
    if (ownerList_->ClearsChangesAfterLoad())
        field_->GetChangeFlags().Clear();
    return result;
}

bool FieldIOPeer::Load() {
    return LoadWith([this](FieldFlags& groups) { return LoadFlags(groups); });
}

bool FieldIOPeer::Refresh() {
    return LoadWith([this](FieldFlags& groups) { return RefreshFlags(groups); });
}

bool FieldIOPeer::RefreshFlags(FieldFlags& groups) {
    return LoadFlags(groups);
}

bool FieldIOPeer::Store() {
    FieldFlags groups = mask_;
    if (!ownerList_ || !field_)
        return StoreFlags(groups);
    // Keeps the groups that are both changed and in the mask: changes 0110 with mask 0011 store
    // only 0010.
    if (ownerList_->StoresChangesOnly())
        groups = FieldFlags(field_->GetChangeFlags().GetMask() & mask_.GetMask());
    const bool result = StoreFlags(groups);
    if (ownerList_->ClearsChangesAfterStore())
        field_->GetChangeFlags().Clear();
    return result;
}

} // namespace TheTovrik
