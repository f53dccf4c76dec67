#pragma once

#include "peers/ListFieldNetworkIOPeer.h"

namespace TheTovrik {

// A currency field's record carries nothing for the items, even when its mask has their group:
// the items are the program's market list.
class CurrencyFieldNetworkIOPeer : public ListFieldNetworkIOPeer {
public:
    explicit CurrencyFieldNetworkIOPeer(BaseField* field) : ListFieldNetworkIOPeer(field) {}

    void LoadProperty(MemberwiseUnpack& in, int bit, bool apply) override;
    void SaveProperty(int bit) override;
};

} // namespace TheTovrik
