#pragma once

#include "fields/ArrowAndDoubleField.h"
#include "peers/IntValuePeers.h"
#include "peers/ValueFieldNetworkIOPeer.h"

namespace TheTovrik {

// An arrow-and-double field's record: the value field's groups, with the arrow under group 5.
class ArrowAndDoubleFieldNetworkIOPeer
    : public IntValueNetworkIOPeer<ValueFieldNetworkIOPeer, ArrowAndDoubleField::F_ARROW> {
public:
    explicit ArrowAndDoubleFieldNetworkIOPeer(BaseField* field) : IntValueNetworkIOPeer(field) {}
};

} // namespace TheTovrik
