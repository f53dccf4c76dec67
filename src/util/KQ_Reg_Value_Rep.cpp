/*
 * Compares newly read bytes with a copy of those last taken, to spare needless conversions.
 */
#include "util/KQ_Reg_Value_Rep.h"

#include <cstring>

namespace TheTovrik {

bool KQ_Reg_Value_Rep::differs(const uint8_t* raw, uint32_t size) const {
    if (!cached_)
        return raw != nullptr;
    if (cache_.size() != size)
        return true;
    return size && std::memcmp(cache_.data(), raw, size) != 0;
}

// The copy comes from the converted value, so text stored without its NUL is one byte shorter than
// the copy and is converted again on each read.
void KQ_Reg_Value_Rep::remember() {
    const uint8_t* data = get_data();
    cache_.assign(data, data + get_size());
    cached_ = true;
}

} // namespace TheTovrik
