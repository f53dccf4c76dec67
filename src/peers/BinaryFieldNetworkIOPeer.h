#pragma once

#include "peers/BaseFieldNetworkIOPeer.h"

#include <cstdint>
#include <vector>

namespace TheTovrik {

// Reads and writes a binary field's bytes in its record: an integer length, then that many raw
// bytes when it is not 0.
class BinaryFieldNetworkIOPeer : public BaseFieldNetworkIOPeer {
public:
    explicit BinaryFieldNetworkIOPeer(BaseField* field) : BaseFieldNetworkIOPeer(field) {}

    // A negative length, or one beyond the rest of the stream, is malformed and leaves the field
    // as it was.
    void LoadProperty(MemberwiseUnpack& in, int bit, bool apply) override;
    void SaveProperty(int bit) override;

protected:
    // The value of the running load, read and checked as LoadProperty reads it, without giving it
    // to the field: peers decode what the value holds before anything is applied.
    std::vector<uint8_t> ReadValueBytes(MemberwiseUnpack& in);
};

} // namespace TheTovrik
