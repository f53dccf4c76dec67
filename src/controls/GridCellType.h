#pragma once

#include "platform/gui/GuiTypes.h"

#include <string>

namespace TheTovrik {

namespace platform {
class DC;
} // namespace platform

class CUGCell;
class GridServices;

// Draws and handles the cells of one cell type index. The grid owns its cell types and tells
// each its index when it registers it.
class CUGCellType {
public:
    virtual ~CUGCellType() = default;

    void SetGrid(GridServices* grid, int id) {
        grid_ = grid;
        id_ = id;
    }
    GridServices* GetGrid() const { return grid_; }
    int GetID() const { return id_; }

    // Non-zero when the click was processed.
    virtual int OnLClicked(int col, long row, int updn, platform::RECT* rect, platform::POINT* point);
    // Fills the cell with its back colour and writes its text by its alignment.
    virtual void OnDraw(platform::DC* dc, platform::RECT* rect, int col, long row, CUGCell* cell,
                        int selected, int current);
    // The DrawText flags of the cell's alignment.
    static platform::UINT TextFormat(const CUGCell& cell);

protected:
    // The inner rectangle after the cell's border.
    static platform::RECT InnerRect(const platform::RECT& rect);
    static void DrawBackground(platform::DC& dc, const platform::RECT& rect, const CUGCell& cell);
    // Writes the text in the cell's font and text colour, by its alignment.
    static void DrawCellText(platform::DC& dc, const platform::RECT& rect, const CUGCell& cell,
                             const std::string& text);

private:
    GridServices* grid_ = nullptr;
    int id_ = -1;
};

// The kit's stock types that the system registers by index; they draw as text cells.
class CUGDropListType : public CUGCellType {};
class CUGSpinButtonType : public CUGCellType {};
class CUGArrowType : public CUGCellType {};
class CUGAdvProgressType : public CUGCellType {};

// A check box: a click toggles the cell's text between "0" and "1" and raises cell type event 53.
class CUGCheckBoxType : public CUGCellType {
public:
    static constexpr long UGCT_CHECKBOXSET = 53;
    int OnLClicked(int col, long row, int updn, platform::RECT* rect, platform::POINT* point) override;
    // A box, crossed when checked, before the cell's label.
    void OnDraw(platform::DC* dc, platform::RECT* rect, int col, long row, CUGCell* cell, int selected,
                int current) override;
};

// A push button: raises cell type events 1 (down) and 2 (up, the click).
class CUGButtonType : public CUGCellType {
public:
    static constexpr long UGCT_BUTTONDOWN = 1;
    static constexpr long UGCT_BUTTONUP = 2;
    static constexpr long UGCT_BUTTONCLICK = 3;
    int OnLClicked(int col, long row, int updn, platform::RECT* rect, platform::POINT* point) override;
};

} // namespace TheTovrik
