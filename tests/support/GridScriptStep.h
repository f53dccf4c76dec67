#pragma once

#include <cstdint>

namespace TheTovrik::testing {

class ServedImage;

// What an update script line asks of a grid field each step: add the delta to the next `cells`
// cells, walking the grid's cells in row order (within its first `rows` rows, 0 for all) and
// going round again at the end. The walk's place is kept per image and script line.
struct GridCellSteps {
    int cells = 0;
    long rows = 0;
};

// One step of a grid line on an image: the cells changed from `cursor` on, which moves past them.
// False when the field is no grid or has no cells.
bool StepGridCells(ServedImage& image, int32_t fieldId, double delta, const GridCellSteps& steps, long& cursor);

} // namespace TheTovrik::testing
