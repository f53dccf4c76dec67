#pragma once

#include <cstddef>
#include <cstdint>

namespace TheTovrik::ChartTest {

// Builds an interface from a script of property writes, loads a chart from it, edits it, saves it
// and loads the saved form again. Returns false when saving that gives other elements or values
// than the first save (unless the chart was past the stored limits).
//
// Script: records of a field selector byte, a property selector byte and a value: for integer
// properties a selector byte (top bit clear: a value from a table of interesting ones; set: four
// raw bytes follow), for doubles eight raw bytes, for strings a length byte and the text, for
// binaries a 16-bit length and the bytes.
bool RunChartInput(const uint8_t* data, size_t size);

} // namespace TheTovrik::ChartTest
