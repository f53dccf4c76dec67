#pragma once

#include "peers/BinaryFieldPropertyPeer.h"

namespace TheTovrik {

// A chart field: the binary field's properties without a title width, which a chart does not use.
class ChartFieldPropertyPeer : public BinaryFieldPropertyPeer {
public:
    explicit ChartFieldPropertyPeer(BaseField* field);
    ~ChartFieldPropertyPeer() override;
};

} // namespace TheTovrik
