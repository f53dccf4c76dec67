#pragma once

#include "peers/IOPeerCreator.h"

namespace TheTovrik {

// Makes the interface peers of fields by type code and saves field lists as interfaces.
class InterfaceIOPeerCreator : public IOPeerCreator {
public:
    std::unique_ptr<FieldIOPeer> CreatePeer(BaseField* field) override;
    // The list as a screen interface, written in the definition's default layout.
    bool SaveImage(KQStream* stream, FieldList* list) override;
};

} // namespace TheTovrik
