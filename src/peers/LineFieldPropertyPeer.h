#pragma once

#include "peers/BaseFieldPropertyPeer.h"

namespace TheTovrik {

// Horizontal and vertical lines: geometry, visibility, frame and colours, with the line's extent
// offered as "Length".
class LineFieldPropertyPeer : public BaseFieldPropertyPeer {
public:
    explicit LineFieldPropertyPeer(BaseField* field);
    ~LineFieldPropertyPeer() override;
};

} // namespace TheTovrik
