#pragma once

#include "peers/BaseFieldPropertyPeer.h"

namespace TheTovrik {

// Frames, the drag line and every type code without a peer of its own: the common properties
// without "Enable" and "Alignment".
class FrameFieldPropertyPeer : public BaseFieldPropertyPeer {
public:
    explicit FrameFieldPropertyPeer(BaseField* field);
    ~FrameFieldPropertyPeer() override;
};

} // namespace TheTovrik
