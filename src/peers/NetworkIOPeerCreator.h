#pragma once

#include "peers/IOPeerCreator.h"

namespace TheTovrik {

// Makes the network peers of fields by type code and the network peer list of an image.
class NetworkIOPeerCreator : public IOPeerCreator {
public:
    std::unique_ptr<FieldIOPeer> CreatePeer(BaseField* field) override;
    // A FieldNetworkIOPeerList, filled.
    std::unique_ptr<FieldIOPeerList> CreatePeerList(FieldList* list) override;
};

} // namespace TheTovrik
