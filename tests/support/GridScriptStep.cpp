/*
 * Adds a delta to a run of grid cells, starting at a cursor the caller keeps, so that repeated
 * calls sweep the grid row by row.
 */
#include "support/GridScriptStep.h"

#include "controls/GridField.h"
#include "fields/FieldList.h"
#include "support/ServedImage.h"

#include <algorithm>

namespace TheTovrik::testing {

bool StepGridCells(ServedImage& image, int32_t fieldId, double delta, const GridCellSteps& steps, long& cursor) {
    auto* grid = dynamic_cast<GridField*>(image.GetFields().FindField(fieldId));
    if (!grid)
        return false;
    const long cols = grid->GetNumberCols();
    const long rows = steps.rows > 0 ? std::min(steps.rows, grid->GetNumberRows()) : grid->GetNumberRows();
    const long cells = cols * rows;
    if (cells <= 0)
        return false;
    bool changed = false;
    for (int i = 0; i < steps.cells; ++i) {
        // Wrapping before use also brings back a cursor left beyond a grid that has since shrunk.
        // With 4 columns, cursor 6 is column 2 of row 1.
        cursor %= cells;
        const int col = static_cast<int>(cursor % cols);
        const long row = cursor / cols;
        changed |= grid->SetCellDouble(col, row, grid->GetCellDouble(col, row) + delta);
        ++cursor;
    }
    return changed;
}

} // namespace TheTovrik::testing
