#pragma once

#include "peers/ValueFieldNetworkIOPeer.h"

namespace TheTovrik {

// A list field's record: the value field's groups, with the items as list text under group 5 and
// the default string under group 6, both long strings. Every button kind travels this way.
class ListFieldNetworkIOPeer : public ValueFieldNetworkIOPeer {
public:
    explicit ListFieldNetworkIOPeer(BaseField* field) : ValueFieldNetworkIOPeer(field) {}

    // A field of another class still consumes both strings.
    void LoadProperty(MemberwiseUnpack& in, int bit, bool apply) override;
    void SaveProperty(int bit) override;
};

} // namespace TheTovrik
