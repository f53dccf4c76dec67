#include "util/KQ_String_Reg_Value.h"

#include "platform/RegistryCodes.h"

#include <cstring>

namespace TheTovrik {

uint32_t KQ_String_Reg_Value::get_type() const {
    return platform::RegType::Sz;
}

const uint8_t* KQ_String_Reg_Value::get_data() const {
    return reinterpret_cast<const uint8_t*>(value_.c_str());
}

bool KQ_String_Reg_Value::set_data(const uint8_t* raw, uint32_t size) {
    // The text ends at its first NUL, or with the bytes when it has none.
    const void* end = size ? std::memchr(raw, '\0', size) : nullptr;
    value_.assign(reinterpret_cast<const char*>(raw), end ? static_cast<const uint8_t*>(end) - raw : size);
    return true;
}

} // namespace TheTovrik
