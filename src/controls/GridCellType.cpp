/*
 * Paints grid cells and turns mouse clicks on them into text changes and notifications. Drawing
 * shrinks the rectangle, fills the background, then writes text over it, with system colours
 * standing in for properties the cell does not set. The check box draws its box between fill and
 * text and writes the label to the right of it. Click handlers reach the grid through the pointer
 * given to SetGrid; without one they report the click as not processed.
 */
#include "controls/GridCellType.h"

#include "controls/GridCell.h"
#include "controls/GridServices.h"
#include "platform/gui/DC.h"

#include <algorithm>

namespace TheTovrik {

int CUGCellType::OnLClicked(int, long, int, platform::RECT*, platform::POINT*) {
    return 0;
}

platform::RECT CUGCellType::InnerRect(const platform::RECT& rect) {
    // Leaves the last pixel column and row out of the fill: 0,0,80,20 becomes 0,0,79,19.
    return platform::RECT{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
}

void CUGCellType::DrawBackground(platform::DC& dc, const platform::RECT& rect, const CUGCell& cell) {
    // The property bit decides, not the colour, because an unset colour reads as 0, which is also
    // black.
    const platform::COLORREF back = cell.IsPropertySet(CUGCell::UGCELL_BACKCOLOR_SET)
                                        ? cell.GetBackColor()
                                        : platform::GetSysColor(platform::COLOR_WINDOW);
    dc.FillRect(rect, platform::Brush(back));
}

platform::UINT CUGCellType::TextFormat(const CUGCell& cell) {
    const int16_t alignment = cell.IsPropertySet(CUGCell::UGCELL_ALIGNMENT_SET) ? cell.GetAlignment() : 0;
    platform::UINT flags = platform::DT_LEFT;
    // Right is tested before centre and wins if both bits are set. Alignment 18 (right 2 + bottom
    // 16) gives DT_RIGHT with DT_BOTTOM.
    if (alignment & CUGCell::UG_ALIGNRIGHT)
        flags = platform::DT_RIGHT;
    else if (alignment & CUGCell::UG_ALIGNCENTER)
        flags = platform::DT_CENTER;
    return flags | ((alignment & CUGCell::UG_ALIGNBOTTOM) ? platform::DT_BOTTOM : platform::DT_VCENTER);
}

void CUGCellType::DrawCellText(platform::DC& dc, const platform::RECT& rect, const CUGCell& cell,
                               const std::string& text) {
    // Both branches yield the font in use before the call, so the restore at the end needs no
    // condition.
    const platform::Font old = cell.IsPropertySet(CUGCell::UGCELL_FONT_SET) && !cell.GetFont().IsNull()
                                   ? dc.SelectFont(cell.GetFont())
                                   : dc.GetCurrentFont();
    dc.SetTextColor(cell.IsPropertySet(CUGCell::UGCELL_TEXTCOLOR_SET)
                        ? cell.GetTextColor()
                        : platform::GetSysColor(platform::COLOR_WINDOWTEXT));
    dc.SetBkMode(platform::TRANSPARENT);
    platform::RECT textRect{rect.left + 2, rect.top, rect.right - 2, rect.bottom};
    // DT_VCENTER and DT_BOTTOM work only with DT_SINGLELINE; DT_NOPREFIX keeps an ampersand in the
    // text from becoming an underline.
    dc.DrawText(text, textRect, TextFormat(cell) | platform::DT_SINGLELINE | platform::DT_NOPREFIX);
    dc.SelectFont(old);
}

void CUGCellType::OnDraw(platform::DC* dc, platform::RECT* rect, int, long, CUGCell* cell, int, int) {
    const platform::RECT inner = InnerRect(*rect);
    DrawBackground(*dc, inner, *cell);
    DrawCellText(*dc, inner, *cell, cell->GetText());
}

void CUGCheckBoxType::OnDraw(platform::DC* dc, platform::RECT* rect, int, long, CUGCell* cell, int, int) {
    const platform::RECT inner = InnerRect(*rect);
    DrawBackground(*dc, inner, *cell);
    // Inner height 19 gives a box of 13 placed 3 below the top, height 10 gives 6, and 4 or less
    // gives 0, never a negative size.
    const int size = std::max(0, std::min(inner.Height() - 4, 13));
    const int top = inner.top + (inner.Height() - size) / 2;
    const platform::RECT box{inner.left + 2, top, inner.left + 2 + size, top + size};
    const platform::Pen oldPen = dc->SelectPen(platform::Pen());
    const platform::Brush oldBrush = dc->SelectBrush(platform::Brush(platform::RGB(255, 255, 255)));
    dc->Rectangle(box);
    if (cell->GetText() == "1") {
        dc->MoveTo(box.left + 2, box.top + 2);
        dc->LineTo(box.right - 2, box.bottom - 2);
        // LineTo leaves out its end point, as in GDI, so both strokes cover columns left + 2 to
        // right - 3.
        dc->MoveTo(box.right - 3, box.top + 2);
        dc->LineTo(box.left + 1, box.bottom - 2);
    }
    dc->SelectBrush(oldBrush);
    dc->SelectPen(oldPen);
    DrawCellText(*dc, platform::RECT{box.right + 2, inner.top, inner.right, inner.bottom}, *cell,
                 cell->GetLabelText());
}

int CUGCheckBoxType::OnLClicked(int col, long row, int updn, platform::RECT*, platform::POINT*) {
    GridServices* grid = GetGrid();
    // Only the press toggles; acting on the release too would flip the text back.
    if (!updn || !grid)
        return 0;
    const std::string text = grid->GetCellTextAt(col, row);
    // Any text but "1", empty included, counts as unchecked and becomes "1".
    const char* toggled = text == "1" ? "0" : "1";
    // The text is set before the notification, so a receiver reading the cell finds the new state.
    grid->SetCellTextAt(col, row, toggled);
    grid->OnCellTypeNotify(GetID(), col, row, UGCT_CHECKBOXSET, toggled[0] == '1' ? 1 : 0);
    return 1;
}

int CUGButtonType::OnLClicked(int col, long row, int updn, platform::RECT*, platform::POINT*) {
    GridServices* grid = GetGrid();
    if (!grid)
        return 0;
    if (updn) {
        grid->OnCellTypeNotify(GetID(), col, row, UGCT_BUTTONDOWN, 0);
    } else {
        // One press and release raises 1, then 2, then 3.
        grid->OnCellTypeNotify(GetID(), col, row, UGCT_BUTTONUP, 0);
        grid->OnCellTypeNotify(GetID(), col, row, UGCT_BUTTONCLICK, 0);
    }
    return 1;
}

} // namespace TheTovrik
