#pragma once

#include <string>

namespace TheTovrik {

// What a drag offers the grid's drop target: the text, when the data carries text.
struct GridDropData {
    bool hasText = false;
    std::string text;
};

} // namespace TheTovrik
