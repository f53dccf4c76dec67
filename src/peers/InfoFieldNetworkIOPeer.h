#pragma once

#include "peers/FieldIOPeer.h"

namespace TheTovrik {

class FieldList;
class MemberwiseUnpack;

// The network peer of a list's root field: its block carries the list's title, colours and
// fonts (bits 13 and 19 to 26) rather than the root field's own groups.
class InfoFieldNetworkIOPeer : public FieldIOPeer {
public:
    explicit InfoFieldNetworkIOPeer(BaseField* field) : FieldIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    // Without a field list the value is read past and not applied.
    virtual void LoadProperty(MemberwiseUnpack& in, int bit, bool apply);
    virtual void SaveProperty(int bit);

private:
    FieldList* GetTargetList() const;
};

} // namespace TheTovrik
