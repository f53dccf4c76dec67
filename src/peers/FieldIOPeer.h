#pragma once

#include "fields/FieldFlags.h"

namespace TheTovrik {

class BaseField;
class FieldIOPeerOwner;

// Moves the property groups of one field between the field and something outside it: an
// interface definition or a server message. The mask chooses the groups; all are set at first.
// GUI thread only.
class FieldIOPeer {
public:
    explicit FieldIOPeer(BaseField* field);
    FieldIOPeer(const FieldIOPeer&) = delete;
    FieldIOPeer& operator=(const FieldIOPeer&) = delete;
    virtual ~FieldIOPeer();

    // The groups given are taken from the outside source into the field.
    virtual bool LoadFlags(FieldFlags& groups) = 0;
    // Loads the peer's mask, with the owner list's track-all and clear-changes switches.
    virtual bool Load();
    // The groups given are written from the field to the outside target.
    virtual bool StoreFlags(FieldFlags& groups) = 0;
    // Stores the peer's mask, or only its changed part when the owner list asks for it.
    virtual bool Store();
    virtual bool RefreshFlags(FieldFlags& groups);
    virtual bool Refresh();

    BaseField* GetField() const { return field_; }
    // The peer list the peer belongs to, which the peer knows by the switches it follows.
    FieldIOPeerOwner* GetOwnerList() const { return ownerList_; }
    void SetOwnerList(FieldIOPeerOwner* list) { ownerList_ = list; }
    FieldFlags& GetMask() { return mask_; }
    const FieldFlags& GetMask() const { return mask_; }
    void SetMask(FieldFlags mask) { mask_ = mask; }

private:
    template <class Operation> bool LoadWith(Operation operation);

    BaseField* field_;
    FieldIOPeerOwner* ownerList_ = nullptr;
    FieldFlags mask_;
};

} // namespace TheTovrik
