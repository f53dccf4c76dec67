#pragma once

#include "peers/IOPeerCreator.h"

#include <cstdint>

namespace TheTovrik {

// Makes the interface peers of fields by type code and saves field lists as interfaces.
class InterfaceIOPeerCreator : public IOPeerCreator {
public:
    std::unique_ptr<FieldIOPeer> CreatePeer(BaseField* field) override;
    // The list as a screen interface, written in the definition's default layout.
    bool SaveImage(KQStream* stream, FieldList* list) override;

    // The interface peers of field classes built above the peers, registered at start-up; a null
    // maker unregisters the type code.
    using PeerMaker = std::unique_ptr<FieldIOPeer> (*)(BaseField* field);
    static void RegisterClassPeer(int32_t type, PeerMaker maker);
};

} // namespace TheTovrik
