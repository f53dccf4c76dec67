#pragma once

#include "app/OleDateTime.h"

#include <cstdint>

namespace TheTovrik {

// The limits of the client log. These defaults hold until the registry's are read.
struct LogSettings {
    // Bytes; kept and shown, but no rule ties the file to it.
    int32_t MaxSize = 10000000;
    // Records the file may hold.
    int32_t MaxCount = 10000000;
    // Records dropped when it holds too many.
    int32_t ReductionCount = 1000000;
    // Records before it are too old; not stored.
    OleDateTime OldestDate;
};

} // namespace TheTovrik
