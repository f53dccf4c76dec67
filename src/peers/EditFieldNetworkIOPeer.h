#pragma once

#include "peers/ValueFieldNetworkIOPeer.h"

namespace TheTovrik {

// An edit field's record walks its groups from the top: the value type comes before the value
// whose encoding it decides, then the style, then the value groups.
class EditFieldNetworkIOPeer : public ValueFieldNetworkIOPeer {
public:
    explicit EditFieldNetworkIOPeer(BaseField* field) : ValueFieldNetworkIOPeer(field) {}

    void LoadProperty(MemberwiseUnpack& in, int bit, bool apply) override;
    void SaveProperty(int bit) override;

protected:
    bool WalksBitsDownward() const override { return true; }
};

} // namespace TheTovrik
