#pragma once

#include <cstdint>

namespace TheTovrik {

// Ends every record list of the grid's interface properties and wire block, and of the tree
// field's item records; alone it also stands for no record.
inline constexpr int32_t GridRecordEnd = -268435457;

} // namespace TheTovrik
