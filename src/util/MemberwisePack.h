#pragma once

#include "util/DataStreamPack.h"

namespace TheTovrik {

// The compact tagged encoding: big-endian, a lead byte tells the value class, and every number
// takes the fewest bytes that hold it exactly.
class MemberwisePack : public DataStreamPack {
public:
    explicit MemberwisePack(KQStream* stream) : DataStreamPack(stream) {}

    void WriteShort(int16_t value) override;
    void WriteInt(int32_t value) override;
    void WriteInt64Parts(int32_t high, int32_t low) override;
    void WriteFloat(float value) override;
    void WriteDouble(double value) override;
    void WriteDate(const KQDate& date) override;

private:
    void PutCompactInt(int32_t value);
    void PutBigEndian(uint64_t value, int n);
};

} // namespace TheTovrik
