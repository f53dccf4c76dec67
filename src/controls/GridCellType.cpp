#include "controls/GridCellType.h"

#include "controls/GridCell.h"
#include "controls/GridCtrl.h"
#include "platform/gui/DC.h"

namespace TheTovrik {

int CUGCellType::OnLClicked(int, long, int, platform::RECT*, platform::POINT*) {
    return 0;
}

platform::RECT CUGCellType::InnerRect(const platform::RECT& rect) {
    return platform::RECT{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
}

void CUGCellType::DrawBackground(platform::DC& dc, const platform::RECT& rect, const CUGCell& cell) {
    const platform::COLORREF back = cell.IsPropertySet(CUGCell::UGCELL_BACKCOLOR_SET)
                                        ? cell.GetBackColor()
                                        : platform::GetSysColor(platform::COLOR_WINDOW);
    dc.FillRect(rect, platform::Brush(back));
}

void CUGCellType::OnDraw(platform::DC* dc, platform::RECT* rect, int, long, CUGCell* cell, int, int) {
    const platform::RECT inner = InnerRect(*rect);
    DrawBackground(*dc, inner, *cell);
    const platform::Font old = cell->IsPropertySet(CUGCell::UGCELL_FONT_SET) && !cell->GetFont().IsNull()
                                   ? dc->SelectFont(cell->GetFont())
                                   : dc->GetCurrentFont();
    const platform::COLORREF text = cell->IsPropertySet(CUGCell::UGCELL_TEXTCOLOR_SET)
                                        ? cell->GetTextColor()
                                        : platform::GetSysColor(platform::COLOR_WINDOWTEXT);
    dc->SetTextColor(text);
    dc->SetBkMode(platform::TRANSPARENT);
    platform::RECT textRect{inner.left + 2, inner.top, inner.right - 2, inner.bottom};
    dc->DrawText(cell->GetText(), textRect,
                 platform::DT_SINGLELINE | platform::DT_VCENTER | platform::DT_NOPREFIX);
    dc->SelectFont(old);
}

int CUGCheckBoxType::OnLClicked(int col, long row, int updn, platform::RECT*, platform::POINT*) {
    CUGCtrl* grid = GetGrid();
    if (!updn || !grid)
        return 0;
    const std::string text = grid->GetCellTextAt(col, row);
    const char* toggled = text == "1" ? "0" : "1";
    grid->SetCellTextAt(col, row, toggled);
    grid->OnCellTypeNotify(GetID(), col, row, UGCT_CHECKBOXSET, toggled[0] == '1' ? 1 : 0);
    return 1;
}

int CUGButtonType::OnLClicked(int col, long row, int updn, platform::RECT*, platform::POINT*) {
    CUGCtrl* grid = GetGrid();
    if (!grid)
        return 0;
    if (updn) {
        grid->OnCellTypeNotify(GetID(), col, row, UGCT_BUTTONDOWN, 0);
    } else {
        grid->OnCellTypeNotify(GetID(), col, row, UGCT_BUTTONUP, 0);
        grid->OnCellTypeNotify(GetID(), col, row, UGCT_BUTTONCLICK, 0);
    }
    return 1;
}

} // namespace TheTovrik
