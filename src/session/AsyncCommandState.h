#pragma once

#include <cstdint>

namespace TheTovrik {

// Where a request stands. The request-status display has a fifth entry, "Retrying", that no
// command reaches.
enum class AsyncCommandState : int32_t {
    Pending = 0,
    InProgress = 1,
    Succeeded = 2,
    Failed = 3,
    // A list request reading the list its reply carries.
    TakingList = 5,
};

} // namespace TheTovrik
