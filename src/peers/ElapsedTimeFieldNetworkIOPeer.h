#pragma once

#include "peers/ValueFieldNetworkIOPeer.h"

namespace TheTovrik {

// An elapsed-time field's record: the value field's groups, with the thresholds under groups 5
// and 6, the message as a short string under 29 and the display mask under 30, where other fields
// carry their tool tip.
class ElapsedTimeFieldNetworkIOPeer : public ValueFieldNetworkIOPeer {
public:
    explicit ElapsedTimeFieldNetworkIOPeer(BaseField* field) : ValueFieldNetworkIOPeer(field) {}

    void LoadProperty(MemberwiseUnpack& in, int bit, bool apply) override;
    // A message longer than 255 characters travels cut to its first 255.
    void SaveProperty(int bit) override;
};

} // namespace TheTovrik
