/*
 * Moves the mask through the serialiser as one signed integer; the casts preserve all 64 bits,
 * including the top one.
 */
#include "fields/FieldFlags.h"

#include "util/DataStreamPack.h"
#include "util/DataStreamUnpack.h"

namespace TheTovrik {

void FieldFlags::WriteTo(DataStreamPack& pack) const {
    pack.WriteInt64(static_cast<int64_t>(mask_));
}

void FieldFlags::ReadFrom(DataStreamUnpack& unpack) {
    mask_ = static_cast<uint64_t>(unpack.ReadInt64());
}

} // namespace TheTovrik
