#pragma once

#include "platform/gui/TreeControl.h"

#include <string>

namespace TheTovrik {

// One item of a tree field: the field keeps the records, the tree control shows them and writes
// back the handle of each item it made.
struct TreeFieldItem {
    int index = 0;
    int imageIndex = 0;
    std::string key;
    std::string text;
    TreeFieldItem* parent = nullptr;
    platform::HTREEITEM handle = 0;
};

} // namespace TheTovrik
