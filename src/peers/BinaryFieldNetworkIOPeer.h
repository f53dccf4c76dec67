#pragma once

#include "peers/BaseFieldNetworkIOPeer.h"

namespace TheTovrik {

// Reads and writes a binary field's bytes in its record: an integer length, then that many raw
// bytes when it is not 0.
class BinaryFieldNetworkIOPeer : public BaseFieldNetworkIOPeer {
public:
    explicit BinaryFieldNetworkIOPeer(BaseField* field) : BaseFieldNetworkIOPeer(field) {}

    // A negative length, or one beyond the rest of the stream, is malformed and leaves the field
    // as it was.
    void LoadProperty(int bit, bool apply) override;
    void SaveProperty(int bit) override;
};

} // namespace TheTovrik
