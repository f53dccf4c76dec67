#pragma once

#include <cstdint>
#include <string>

namespace TheTovrik {

// One sort key of a grid: the column position as displayed and its direction.
struct SortInfo {
    static constexpr int kAscending = 1;
    static constexpr int kDescending = 2;
    // 0 in a stored descriptor: the direction of a heading click.
    static constexpr int kHeadingDirection = 0;

    int column = 0;
    int direction = kHeadingDirection;
};

// One filter condition of a grid. The text is compared when the numeric flag is 0, the value
// when it is 1.
struct FilterInfo {
    static constexpr int kLess = 0;
    static constexpr int kLessOrEqual = 1;
    static constexpr int kEqual = 2;
    static constexpr int kGreaterOrEqual = 3;
    static constexpr int kGreater = 4;

    int column = 0;
    int op = kLess;
    std::string text;
    double value = 0.0;
    uint8_t numeric = 0;
};

} // namespace TheTovrik
