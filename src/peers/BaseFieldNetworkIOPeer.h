#pragma once

#include "peers/FieldIOPeer.h"

#include <cstdint>

namespace TheTovrik {

class FieldNetworkIOPeerList;
class MemberwiseUnpack;

// Reads and writes a field's property block in an image record: the group mask, then one value
// per set bit from 0 to 39 in ascending order. A load consumes every value present and applies
// only the requested groups. Used only inside a FieldNetworkIOPeerList.
class BaseFieldNetworkIOPeer : public FieldIOPeer {
public:
    // Bits above this one never carry a value on the wire.
    static constexpr int kLastWireBit = 39;

    explicit BaseFieldNetworkIOPeer(BaseField* field) : FieldIOPeer(field) {}

    // False when the peer is not in a network list that is loading.
    bool LoadFlags(FieldFlags& groups) override;
    // An empty group set writes nothing; false when the list is not storing.
    bool StoreFlags(FieldFlags& groups) override;
    // Reads the value of one bit from the record being loaded and, with apply, gives it to the
    // field. Nothing for a bit the class does not carry.
    virtual void LoadProperty(MemberwiseUnpack& in, int bit, bool apply);
    virtual void SaveProperty(int bit);

protected:
    FieldNetworkIOPeerList* GetNetworkList() const;
    // Classes whose early groups decide how later ones are read walk their bits from the top.
    virtual bool WalksBitsDownward() const { return false; }

private:
    template <class Visit> void ForEachWireBit(const FieldFlags& groups, Visit visit) const;
};

} // namespace TheTovrik
