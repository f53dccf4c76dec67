#pragma once

#include "util/KQException.h"
#include "util/KQ_Reg_Key.h"

#include <stdexcept>
#include <string>

namespace TheTovrik {

// A failed call of the settings store: an OSException whose id is the call's status, and whose
// text is the message followed by the dump of the key concerned.
class KQRegException : public OSException, public std::runtime_error {
public:
    // A key still under construction (held by no KQRef_Ptr yet) is described but not held: taking
    // a reference would delete it when the exception goes.
    KQRegException(const std::string& message, KQ_Reg_Key* key, int32_t error, const char* file = "",
                   int32_t line = 0);

    KQ_Reg_Key* GetKey() const { return key_.Raw(); }
    const std::string& GetText() const { return text_; }

private:
    static std::string Describe(const std::string& message, const KQ_Reg_Key* key);

    KQRef_Ptr<KQ_Reg_Key> key_;
    std::string text_;
};

} // namespace TheTovrik

#define KQ_THROW_REG(message, key, error)                                                                    \
    throw ::TheTovrik::KQRegException((message), (key), (error), __FILE_NAME__, __LINE__)
