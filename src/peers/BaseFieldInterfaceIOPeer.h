#pragma once

#include "peers/FieldIOPeer.h"

namespace TheTovrik {

class FieldInterfaceIOPeerList;

// Moves the common property groups of a field between the field and its element of the owner
// list's interface. A group whose property is absent takes the value of the prototype field of
// the peer's class, and a stored group equal to the prototype's is removed, so that elements hold
// only what differs. Used only inside a FieldInterfaceIOPeerList.
class BaseFieldInterfaceIOPeer : public FieldIOPeer {
public:
    explicit BaseFieldInterfaceIOPeer(BaseField* field) : FieldIOPeer(field) {}

    // False when the peer is not in an interface list that has a current interface.
    bool LoadFlags(FieldFlags& groups) override;
    // False when the list has no current interface or refuses a write (an element missing).
    bool StoreFlags(FieldFlags& groups) override;
    // Copies from the field of the same id in the list's source field list; false without one.
    bool RefreshFlags(FieldFlags& groups) override;
    // The defaults of every group for the peer's class; built on first use, never changed.
    virtual const BaseField& GetPrototypeField() const;

protected:
    FieldInterfaceIOPeerList* GetInterfaceList() const;
};

} // namespace TheTovrik
