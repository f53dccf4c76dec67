#pragma once

#include <array>
#include <cstdint>

namespace TheTovrik {

class PageField;

// The six options of a page, each under the group bit and interface property of a common
// property the page has no use for, in the order the peers walk them.
struct PageFieldOption {
    int bit;
    int32_t property;
    const char* name;
    int (*get)(const PageField& field);
    void (*set)(PageField& field, int value);
};

const std::array<PageFieldOption, 6>& PageFieldOptions();
// Null for a bit that carries no option.
const PageFieldOption* FindPageFieldOption(int bit);

} // namespace TheTovrik
