#pragma once

#include "peers/IOPeerCreator.h"

#include <cstdint>

namespace TheTovrik {

// Makes the network peers of fields by type code and the network peer list of an image.
class NetworkIOPeerCreator : public IOPeerCreator {
public:
    std::unique_ptr<FieldIOPeer> CreatePeer(BaseField* field) override;
    // A FieldNetworkIOPeerList, filled.
    std::unique_ptr<FieldIOPeerList> CreatePeerList(FieldList* list) override;

    // The network peers of field classes built above the peers, registered at start-up; a null
    // maker unregisters the type code.
    using PeerMaker = std::unique_ptr<FieldIOPeer> (*)(BaseField* field);
    static void RegisterClassPeer(int32_t type, PeerMaker maker);
};

} // namespace TheTovrik
