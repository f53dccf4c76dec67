/*
 * Hands a 32-bit value to the settings code as its raw bytes in host order, and takes it back the
 * same way.
 */
#include "util/KQ_DWORD_Reg_Value.h"

#include "platform/RegistryCodes.h"

#include <cstring>

namespace TheTovrik {

uint32_t KQ_DWORD_Reg_Value::get_type() const {
    return platform::RegType::Dword;
}

const uint8_t* KQ_DWORD_Reg_Value::get_data() const {
    return reinterpret_cast<const uint8_t*>(&value_);
}

bool KQ_DWORD_Reg_Value::set_data(const uint8_t* raw, uint32_t size) {
    // Any size but 4 is refused and leaves the value as it was.
    if (size != sizeof value_)
        return false;
    std::memcpy(&value_, raw, sizeof value_);
    return true;
}

} // namespace TheTovrik
