#pragma once

#include <cstdint>

namespace TheTovrik {

enum class ChangeKind : uint8_t {
    Removed = 0,
    Inserted = 1,
};

// One structural change of a chart's series, as the change log keeps it.
struct ChangeElement {
    int32_t series = 0;
    int32_t index = 0;
    int32_t count = 0;
    ChangeKind kind = ChangeKind::Removed;
    bool operator==(const ChangeElement&) const = default;
};

} // namespace TheTovrik
