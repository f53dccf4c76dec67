#pragma once

#include "util/KQException.h"
#include "util/RefCounted.h"

#include <stdexcept>
#include <string>

namespace TheTovrik {

// A failed call of the settings store: an OSException whose id is the call's status, and whose
// text is the message followed by the dump of the key concerned.
class KQRegException : public OSException, public std::runtime_error {
public:
    // The key concerned, as the exception keeps it: counted, and dumped into the text. The keys
    // of the settings store derive from it; they sit above the exception they throw.
    class Key : public KQRef_Counted<> {
    public:
        virtual std::string Dump() const = 0;
    };

    // A key still under construction (held by no KQRef_Ptr yet) is described but not held: taking
    // a reference would delete it when the exception goes.
    KQRegException(const std::string& message, Key* key, int32_t error, const char* file = "",
                   int32_t line = 0);

    Key* GetKey() const { return key_.Raw(); }
    const std::string& GetText() const { return text_; }

private:
    static std::string Describe(const std::string& message, const Key* key);

    KQRef_Ptr<Key> key_;
    std::string text_;
};

} // namespace TheTovrik

#define KQ_THROW_REG(message, key, error)                                                                    \
    throw ::TheTovrik::KQRegException((message), (key), (error), __FILE_NAME__, __LINE__)
