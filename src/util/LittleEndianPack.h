#pragma once

#include "util/DataStreamPack.h"

namespace TheTovrik {

// Fixed-width little-endian values.
class LittleEndianPack : public DataStreamPack {
public:
    explicit LittleEndianPack(KQStream* stream) : DataStreamPack(stream) {}

    void WriteShort(int16_t value) override;
    void WriteInt(int32_t value) override;
    // The low word first, then the high word.
    void WriteInt64Parts(int32_t high, int32_t low) override;
    void WriteFloat(float value) override;
    void WriteDouble(double value) override;

private:
    void PutLittleEndian(uint64_t value, int bytes);
};

} // namespace TheTovrik
