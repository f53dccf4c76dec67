#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace TheTovrik {

// One list of an embedded list interface: its id, its "Name" and its "List Data" text.
struct EmbeddedList {
    int32_t id;
    const char* name;
    const char* text;
};

// The stored form of a data definition holding the lists, one element each, as the program's
// resources keep it.
std::vector<uint8_t> BuildEmbeddedListInterface(std::span<const EmbeddedList> lists);

} // namespace TheTovrik
