#pragma once

#include "fields/FieldFlags.h"
#include "peers/BaseFieldNetworkIOPeer.h"
#include "peers/IntValuePeers.h"

namespace TheTovrik {

// The check state of a check box or radio button field as the first value of its record, then the
// common groups.
using CheckStateFieldNetworkIOPeer = IntValueNetworkIOPeer<BaseFieldNetworkIOPeer, FieldFlags::F_VALUE>;

class CheckBoxFieldNetworkIOPeer : public CheckStateFieldNetworkIOPeer {
public:
    explicit CheckBoxFieldNetworkIOPeer(BaseField* field) : CheckStateFieldNetworkIOPeer(field) {}
};

class RadioButtonFieldNetworkIOPeer : public CheckStateFieldNetworkIOPeer {
public:
    explicit RadioButtonFieldNetworkIOPeer(BaseField* field) : CheckStateFieldNetworkIOPeer(field) {}
};

} // namespace TheTovrik
