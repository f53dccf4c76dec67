#pragma once

#include "platform/gui/TreeControl.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

// One item of a tree field. The field owns its items and links them; the tree control shows them
// and writes back the handle of each item it made.
struct TreeFieldItem {
    // Change flags, cleared once sent or applied.
    static constexpr uint32_t kAdded = 1;
    static constexpr uint32_t kModified = 2;
    static constexpr uint32_t kExpanded = 4;
    static constexpr uint32_t kCollapsed = 8;

    // The item's position in the per-item colour arrays.
    int index = 0;
    int imageIndex = 0;
    // A component of the paths that address the item.
    std::string name;
    std::string text;
    TreeFieldItem* parent = nullptr;
    TreeFieldItem* firstChild = nullptr;
    TreeFieldItem* nextSibling = nullptr;
    TreeFieldItem* previousSibling = nullptr;
    platform::HTREEITEM handle = 0;
    uint32_t changeFlags = 0;
};

} // namespace TheTovrik
