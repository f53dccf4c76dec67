/*
 * Splits the grid into pages and draws them one at a time. PrintInit records the shown columns and
 * rows within the asked range and cuts each list into bands; PrintPage then draws one column band
 * crossed with one row band, cell by cell through PrintCell, and the grid lines last. Both work on
 * print_, so PrintInit must come first. The heading options count in both the page room and the
 * drawing, so set them before PrintInit.
 */
#include "controls/GridCell.h"
#include "controls/GridCellType.h"
#include "controls/GridCtrl.h"
#include "controls/GridWindow.h"
#include "platform/gui/DC.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace TheTovrik {

namespace {

// Rounds to the nearest pixel, halves away from zero: 17 at 1.5 gives 26.
int Scaled(int size, double scale) {
    return static_cast<int>(std::lround(size * scale));
}

} // namespace

// Returns the index at which each band starts. Sizes 40, 50, 30, 200, 10 with room 100 give 0, 2,
// 3, 4: 40 and 50 fit together, and 200 stands alone though it is too large. An empty list still
// gives one band, so the page count is never zero.
std::vector<size_t> CUGCtrl::Bands(const std::vector<int>& sizes, int room) {
    std::vector<size_t> bands{0};
    int used = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        // A band holds at least one column or row, however large.
        if (used > 0 && used + sizes[i] > room) {
            bands.push_back(i);
            used = 0;
        }
        used += sizes[i];
    }
    return bands;
}

// Returns the number of pages, such as 6 for two column bands and three row bands. The ends of the
// range may come in either order.
int CUGCtrl::PrintInit(platform::DC*, bool, int startCol, long startRow, int endCol, long endRow) {
    if (startCol > endCol)
        std::swap(startCol, endCol);
    if (startRow > endRow)
        std::swap(startRow, endRow);
    print_ = PrintLayout{};
    // What is printed is what the window shows, in its order.
    std::vector<int> widths;
    // The list holds the column numbers behind the view positions, which is what the width and
    // cell lookups take.
    for (int viewCol = 0; viewCol < GetViewColCount(); ++viewCol)
        if (const int col = ColOfView(viewCol); col >= startCol && col <= endCol) {
            print_.cols.push_back(col);
            widths.push_back(GetColWidth(col));
        }
    std::vector<int> heights;
    for (int viewRow = 0; viewRow < GetViewRowCount(); ++viewRow)
        if (const long row = RowOfView(viewRow); row >= startRow && row <= endRow) {
            print_.rows.push_back(row);
            heights.push_back(GetRowHeight(row));
        }
    // Without a window the room is unlimited, so everything goes on one page.
    int roomX = INT_MAX;
    int roomY = INT_MAX;
    if (window_) {
        // The closing grid line takes a pixel of its own.
        const platform::RECT client = window_->GetClientRect();
        // Headings are drawn again on each page, so every page gives up their room. A client 800
        // wide with a 50 wide row heading leaves 749 for columns.
        roomX = client.Width() - 1 - (PrintGetOption(kPrintSideHeading) ? GetRowHeadingWidth() : 0);
        roomY = client.Height() - 1 - (PrintGetOption(kPrintTopHeading) ? GetColumnHeadingHeight() : 0);
    }
    print_.colBands = Bands(widths, roomX);
    print_.rowBands = Bands(heights, roomY);
    print_.prepared = true;
    return static_cast<int>(print_.colBands.size() * print_.rowBands.size());
}

// Accepts 1 to 6 and kPrintFrame; any other option returns 1 and changes nothing.
int CUGCtrl::PrintSetOption(int option, int value) {
    if (option < 1 || (option > 6 && option != kPrintFrame))
        return 1;
    printOptions_[option] = value;
    return 0;
}

int CUGCtrl::PrintGetOption(int option) const {
    return option >= 1 && option <= kPrintFrame ? printOptions_[option] : 0;
}

// Works on a local copy, so the alignment set for a heading does not reach the stored cell.
// Headings are drawn with the normal cell type, which also stands in where a cell's own type is
// not found.
void CUGCtrl::PrintCell(platform::DC& dc, const platform::RECT& rect, int col, long row) {
    CUGCell cell;
    GetCell(col, row, &cell);
    const bool heading = col < 0 || row < 0;
    // Headings are centred as on the screen, unless they have an alignment of their own.
    if (heading && !cell.IsPropertySet(CUGCell::UGCELL_ALIGNMENT_SET))
        cell.SetAlignment(CUGCell::UG_ALIGNCENTER);
    CUGCellType* type = heading ? nullptr : GetCellType(cell.GetCellType());
    if (!type)
        type = GetCellType(UGCT_NORMAL);
    // The cell type draws inside the grid lines, which leave out the right and bottom edges.
    platform::RECT area{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    type->OnDraw(&dc, &area, col, row, &cell, 0, 0);
}

// Pages count from 1. Returns 1 and draws nothing without a device context, before PrintInit or
// for a page out of range.
int CUGCtrl::PrintPage(platform::DC* dc, int page, int left, int top, double xScale, double yScale) {
    const size_t bands = print_.colBands.size() * print_.rowBands.size();
    if (!dc || !print_.prepared || page < 1 || static_cast<size_t>(page) > bands)
        return 1;
    // Down the rows first, then across to the next columns.
    const size_t colBand = static_cast<size_t>(page - 1) / print_.rowBands.size();
    // With two column bands and three row bands, page 5 has index 4: column band 4 / 3 = 1 and row
    // band 4 % 3 = 1, both counted from 0.
    const size_t rowBand = static_cast<size_t>(page - 1) % print_.rowBands.size();
    const size_t firstCol = print_.colBands[colBand];
    const size_t endCol =
        colBand + 1 < print_.colBands.size() ? print_.colBands[colBand + 1] : print_.cols.size();
    const size_t firstRow = print_.rowBands[rowBand];
    const size_t endRow =
        rowBand + 1 < print_.rowBands.size() ? print_.rowBands[rowBand + 1] : print_.rows.size();

    const bool topHeading = PrintGetOption(kPrintTopHeading) != 0 && GetColumnHeadingHeight() > 0;
    const bool sideHeading = PrintGetOption(kPrintSideHeading) != 0 && GetRowHeadingWidth() > 0;
    const int cellsLeft = left + (sideHeading ? Scaled(GetRowHeadingWidth(), xScale) : 0);
    const int cellsTop = top + (topHeading ? Scaled(GetColumnHeadingHeight(), yScale) : 0);
    // The edges of the columns, one more than there are columns. Widths 100 and 60 at scale 1.5
    // from 10 give 10, 160 and 250. Cells and grid lines both use these edges, so rounding cannot
    // set them apart.
    std::vector<int> xs{cellsLeft};
    for (size_t i = firstCol; i < endCol; ++i)
        xs.push_back(xs.back() + Scaled(GetColWidth(print_.cols[i]), xScale));
    std::vector<int> ys{cellsTop};
    for (size_t i = firstRow; i < endRow; ++i)
        ys.push_back(ys.back() + Scaled(GetRowHeight(print_.rows[i]), yScale));

    // The font and pen chosen below are undone by the RestoreDC at the end, so the caller gets its
    // own back.
    const int saved = dc->SaveDC();
    if (!GetDefFont().IsNull())
        dc->SelectFont(GetDefFont());
    if (topHeading && sideHeading)
        PrintCell(*dc, platform::RECT{left, top, cellsLeft, cellsTop}, -1, -1);
    for (size_t i = firstCol; i < endCol; ++i) {
        const size_t x = i - firstCol;
        if (topHeading)
            PrintCell(*dc, platform::RECT{xs[x], top, xs[x + 1], cellsTop}, print_.cols[i], -1);
        for (size_t j = firstRow; j < endRow; ++j) {
            const size_t y = j - firstRow;
            PrintCell(*dc, platform::RECT{xs[x], ys[y], xs[x + 1], ys[y + 1]}, print_.cols[i],
                      print_.rows[j]);
        }
    }
    if (sideHeading)
        for (size_t j = firstRow; j < endRow; ++j)
            PrintCell(*dc, platform::RECT{left, ys[j - firstRow], cellsLeft, ys[j - firstRow + 1]}, -1,
                      print_.rows[j]);

    // The grid lines over the cells and headings printed.
    dc->SelectPen(linePen_);
    // The last edges close the grid. Lines start at the outer side of a heading that is printed,
    // otherwise at the first cell.
    const int right = xs.back();
    const int bottom = ys.back();
    const int lineLeft = sideHeading ? left : cellsLeft;
    const int lineTop = topHeading ? top : cellsTop;
    for (const int x : xs) {
        dc->MoveTo(x, lineTop);
        dc->LineTo(x, bottom + 1);
    }
    for (const int y : ys) {
        dc->MoveTo(lineLeft, y);
        dc->LineTo(right + 1, y);
    }
    // The edge lists begin at the cells, so the outer line of each heading is drawn separately.
    if (sideHeading) {
        dc->MoveTo(left, lineTop);
        dc->LineTo(left, bottom + 1);
    }
    if (topHeading) {
        dc->MoveTo(lineLeft, top);
        dc->LineTo(right + 1, top);
    }
    dc->RestoreDC(saved);
    return 0;
}

} // namespace TheTovrik
