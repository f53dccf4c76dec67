#pragma once

#include "peers/BaseFieldNetworkIOPeer.h"

namespace TheTovrik {

// A spin button field's record: value, step and range as integers or doubles by the field's data
// type at the time, then the data type. A record that changes the data type together with those
// groups is read in the receiver's data type before the new one applies.
class SpinButtonFieldNetworkIOPeer : public BaseFieldNetworkIOPeer {
public:
    explicit SpinButtonFieldNetworkIOPeer(BaseField* field) : BaseFieldNetworkIOPeer(field) {}

    void LoadProperty(MemberwiseUnpack& in, int bit, bool apply) override;
    void SaveProperty(int bit) override;
};

} // namespace TheTovrik
