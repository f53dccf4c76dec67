#pragma once

#include "interface/FieldListBuilder.h"

namespace TheTovrik {

// Builds the field lists of the interface cache's screens with the interface peers.
class InterfaceFieldListBuilder : public FieldListBuilder {
public:
    OwnedFieldList BuildImage(KQInterface& iface) override;
};

} // namespace TheTovrik
