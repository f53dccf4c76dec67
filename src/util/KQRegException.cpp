/*
 * Builds the text of a settings store failure; Describe is static because it runs while the
 * exception is still under construction.
 */
#include "util/KQRegException.h"

namespace TheTovrik {

std::string KQRegException::Describe(const std::string& message, const Key* key) {
    return key ? message + key->Dump() : message;
}

// text_ can copy what() because bases are initialised before members.
KQRegException::KQRegException(const std::string& message, Key* key, int32_t error, const char* file,
                               int32_t line)
    : OSException(error, file, line), std::runtime_error(Describe(message, key)),
      key_(key && key->RefCount() > 0 ? key : nullptr), text_(std::runtime_error::what()) {}

} // namespace TheTovrik
