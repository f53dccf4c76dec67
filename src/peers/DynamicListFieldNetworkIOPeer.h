#pragma once

#include "peers/ValueFieldNetworkIOPeer.h"

namespace TheTovrik {

// A dynamic list field's record: the List Data ID as an integer and the default string as a long
// string; the rest is a value field's.
class DynamicListFieldNetworkIOPeer : public ValueFieldNetworkIOPeer {
public:
    explicit DynamicListFieldNetworkIOPeer(BaseField* field) : ValueFieldNetworkIOPeer(field) {}

    void LoadProperty(MemberwiseUnpack& in, int bit, bool apply) override;
    void SaveProperty(int bit) override;
};

} // namespace TheTovrik
