/*
 * Draws the plus or minus box of a tree cell and, on a button press, folds or unfolds the run of
 * data rows that share its sort keys. Drawing reads the state from the cell's extension, and a
 * toggle writes the new state back to the stored cell. The toggle notifies the grid first, then
 * updates the cell and its group state, then marks the rows, and last has the grid adjust its
 * sizes and redraw.
 */
#include "controls/GridTreeCell.h"

#include "controls/GridCell.h"
#include "controls/GridDataSource.h"
#include "controls/GridServices.h"
#include "platform/gui/DC.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace TheTovrik {

namespace {

constexpr platform::COLORREF kBoxFill = 0xFFFFFF;
constexpr platform::COLORREF kBoxFrame = platform::RGB(192, 192, 192);
constexpr platform::COLORREF kSignColor = 0x000000;

} // namespace

CTreeCell::CTreeCell() = default;

CTreeCell::~CTreeCell() = default;

int CTreeCell::OnLClicked(int col, long row, int updn, platform::RECT*, platform::POINT*) {
    if (updn)
        Toggle(col, row);
    // Zero lets the click go on to the grid's own handler as unprocessed.
    return 0;
}

void CTreeCell::OnDraw(platform::DC* dc, platform::RECT* rect, int, long row, CUGCell* cell, int, int) {
    const platform::RECT inner = InnerRect(*rect);
    DrawBackground(*dc, inner, *cell);
    GridServices* grid = GetGrid();
    // The background is already painted here, so a row past the last one stays blank instead of
    // showing a box.
    if (grid && row >= grid->GetNumberRows())
        return;
    const int extension = cell->GetCellTypeEx();
    if (extension != GridServices::UGCT_TREE_EXPANDED && extension != GridServices::UGCT_TREE_COLLAPSED)
        return;
    platform::RECT box;
    // The box is centred and clamped to the cell: with inner.left 0 and inner.right 30 it spans 10
    // to 21, while with inner.right 8 it starts at 0 and is cut at 8.
    box.left = std::max(inner.left, (inner.left + inner.right) / 2 - 5);
    box.right = std::min(box.left + kBoxSize, inner.right);
    box.top = std::max(inner.top, (inner.top + inner.bottom) / 2 - 5);
    box.bottom = std::min(box.top + kBoxSize, inner.bottom);
    const platform::Pen oldPen = dc->SelectPen(platform::Pen(platform::PS_SOLID, 1, kBoxFrame));
    const platform::Brush oldBrush = dc->SelectBrush(platform::Brush(kBoxFill));
    dc->Rectangle(box);
    dc->SelectPen(platform::Pen(platform::PS_SOLID, 1, kSignColor));
    dc->MoveTo(box.left + 2, box.top + 5);
    dc->LineTo(box.right - 2, box.top + 5);
    if (extension == GridServices::UGCT_TREE_COLLAPSED) {
        dc->MoveTo(box.left + 5, box.top + 2);
        dc->LineTo(box.left + 5, box.bottom - 2);
    }
    dc->SelectPen(oldPen);
    dc->SelectBrush(oldBrush);
}

int CTreeCell::Toggle(int col, long row) {
    if (row < 0)
        return -1;
    GridServices* grid = GetGrid();
    if (!grid)
        return 0;
    CUGDataSource* source = grid->GetColDataSource(col);
    // A negative translation means the row names no data row, so the row number itself is used.
    const long dataRow = grid->GetRowTranslation(row) >= 0 ? grid->GetRowTranslation(row) : row;
    CUGCell* cell = source->GetStoredCell(col, dataRow);
    const int extension = cell ? cell->GetCellTypeEx() : 0;
    int newExtension;
    bool expanded = true;
    if (cell && cell->GetCellType() == GridServices::UGCT_TREE &&
        extension == GridServices::UGCT_TREE_EXPANDED) {
        newExtension = GridServices::UGCT_TREE_COLLAPSED;
        expanded = false;
    } else if (cell && cell->GetCellType() == GridServices::UGCT_TREE &&
               extension == GridServices::UGCT_TREE_COLLAPSED) {
        newExtension = GridServices::UGCT_TREE_EXPANDED;
    } else {
        // For a cell that is not an expander the notification carries the row number, and expanded
        // stays true, so the walk below unfolds.
        newExtension = static_cast<int>(row);
    }
    grid->OnCellTypeNotify(GetID(), col, row, newExtension, 0);
    // The receiver may have changed the grid; look the cell up again.
    cell = source->GetStoredCell(col, dataRow);
    if (cell) {
        cell->SetCellTypeEx(newExtension);
        source->SetGroupState(cell->GetGroupKey(), expanded ? 1 : 0);
    }
    const int key1 = grid->GetSortKey1();
    const int key2 = grid->GetSortKey2();
    std::string first;
    std::string second;
    if (key1 >= 0)
        grid->GetColDataSource(key1)->GetKeyText(key1, dataRow, first);
    if (key2 >= 0)
        grid->GetColDataSource(key2)->GetKeyText(key2, dataRow, second);
    // Unlike the grouping operations this walk passes equal-keyed headers and compares the second
    // key without regard to case.
    for (long next = dataRow; next < grid->GetNumberRows(); ++next) {
        std::string text1;
        if (key1 >= 0)
            grid->GetColDataSource(key1)->GetKeyText(key1, next, text1);
        // The first differing key ends the walk, so a group must lie in consecutive data rows:
        // with keys A, A, B it changes two rows.
        if (std::strcmp(text1.c_str(), first.c_str()) != 0)
            break;
        if (key2 >= 0) {
            std::string text2;
            grid->GetColDataSource(key2)->GetKeyText(key2, next, text2);
            if (strcasecmp(text2.c_str(), second.c_str()) != 0)
                break;
        }
        // The walk counts data rows, but the expanded flag belongs to a row record, hence the
        // translation back.
        grid->SetRowExpanded(grid->RowOfDataRow(next), expanded);
    }
    grid->AdjustComponentSizes();
    grid->RedrawAll();
    return 0;
}

} // namespace TheTovrik
