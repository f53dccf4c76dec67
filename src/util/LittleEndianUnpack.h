#pragma once

#include "util/DataStreamUnpack.h"

namespace TheTovrik {

// Reader of the fixed-width little-endian values written by LittleEndianPack.
class LittleEndianUnpack : public DataStreamUnpack {
public:
    explicit LittleEndianUnpack(KQStream* stream) : DataStreamUnpack(stream) {}

    int16_t ReadShort() override;
    int32_t ReadInt() override;
    void ReadInt64Parts(int32_t& high, int32_t& low) override;
    float ReadFloat() override;
    double ReadDouble() override;

private:
    uint64_t NextLittleEndian(int bytes);
};

} // namespace TheTovrik
