#pragma once

#include "fields/FieldFlags.h"
#include "peers/BaseFieldNetworkIOPeer.h"
#include "peers/IntValuePeers.h"

namespace TheTovrik {

// A timer field's record carries the seconds under the value group and 0 under the list data
// group; no other group carries a value, so the server sends timer records with the value alone.
class TimerFieldNetworkIOPeer : public BaseFieldNetworkIOPeer {
public:
    explicit TimerFieldNetworkIOPeer(BaseField* field) : BaseFieldNetworkIOPeer(field) {}

    void LoadProperty(MemberwiseUnpack& in, int bit, bool apply) override;
    void SaveProperty(int bit) override;
};

// A web browser field's integer value under the value group, then the common groups.
class WebBrowserFieldNetworkIOPeer
    : public IntValueNetworkIOPeer<BaseFieldNetworkIOPeer, FieldFlags::F_VALUE> {
public:
    explicit WebBrowserFieldNetworkIOPeer(BaseField* field) : IntValueNetworkIOPeer(field) {}
};

} // namespace TheTovrik
