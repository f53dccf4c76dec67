#pragma once

#include "util/DataStreamUnpack.h"

namespace TheTovrik {

// Reader of the compact tagged encoding written by MemberwisePack. A lead byte of a class the
// requested type cannot hold is StreamException 7.
class MemberwiseUnpack : public DataStreamUnpack {
public:
    // Value classes of lead bytes.
    enum LeadClass : int {
        kInvalid = 0,
        kUnsigned7 = 1,
        kUnsigned14 = 2,
        kCompactFloat = 3,
        kShortFloat = 4,
        kCompactDouble = 5,
        kUnsigned27 = 6,
        kSigned8 = 7,
        kSigned16 = 8,
        kSigned32 = 9,
        kInt64 = 10,
        kFloat32 = 11,
        kDouble64 = 12,
        kInt64Compact = 13,
    };

    explicit MemberwiseUnpack(KQStream* stream) : DataStreamUnpack(stream) {}

    static LeadClass ClassifyLead(uint8_t lead);

    int16_t ReadShort() override;
    int32_t ReadInt() override;
    void ReadInt64Parts(int32_t& high, int32_t& low) override;
    float ReadFloat() override;
    double ReadDouble() override;
    void ReadDateInto(KQDate& date) override;

private:
    // The value of an integer class that fits in 32 bits (1, 2, 6, 7, 8, 9).
    int32_t DecodeInt32(LeadClass leadClass, uint8_t lead);
    float DecodeFloat(LeadClass leadClass, uint8_t lead);
    uint32_t NextUint32();
};

} // namespace TheTovrik
