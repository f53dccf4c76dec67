#pragma once

#include "peers/ValueFieldNetworkIOPeer.h"

namespace TheTovrik {

// A dynamic popup button's record carries the popup button's id and the popup state, each an
// integer; the rest is a value field's.
class DynamicPopupButtonFieldNetworkIOPeer : public ValueFieldNetworkIOPeer {
public:
    explicit DynamicPopupButtonFieldNetworkIOPeer(BaseField* field) : ValueFieldNetworkIOPeer(field) {}

    void LoadProperty(MemberwiseUnpack& in, int bit, bool apply) override;
    void SaveProperty(int bit) override;
};

} // namespace TheTovrik
