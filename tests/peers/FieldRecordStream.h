#pragma once

#include "fields/FieldFlags.h"
#include "util/BufferStream.h"
#include "util/MemberwisePack.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace TheTovrik::testing {

// The bytes of an image record stream with one record: the field id, the block's length, the
// block (the mask of the bits, then what write puts after it), and the end mark.
inline std::vector<uint8_t> RecordStream(int32_t id, std::initializer_list<int> bits,
                                         const std::function<void(MemberwisePack&)>& write) {
    uint64_t mask = 0;
    for (int bit : bits)
        mask |= uint64_t{1} << bit;
    BufferStream block(0, true);
    MemberwisePack blockPack(&block);
    FieldFlags(mask).WriteTo(blockPack);
    write(blockPack);
    BufferStream stream(0, true);
    MemberwisePack pack(&stream);
    pack.WriteInt(id);
    pack.WriteInt(block.GetSize());
    stream.Write(block.GetBuffer(), block.GetSize());
    pack.WriteInt(-1);
    const uint8_t* data = stream.GetBuffer();
    return std::vector<uint8_t>(data, data + stream.GetSize());
}

} // namespace TheTovrik::testing
