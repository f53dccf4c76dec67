#pragma once

#include "controls/GridCellType.h"

namespace TheTovrik {

// The expander of a group header row: a box with a minus sign (extension 1024, expanded) or a
// plus sign (2048, collapsed); a click folds or unfolds the rows of the group.
class CTreeCell : public CUGCellType {
public:
    static constexpr int kBoxSize = 11;

    CTreeCell();
    ~CTreeCell() override;

    // Toggles on button down; never reports the click as processed.
    int OnLClicked(int col, long row, int updn, platform::RECT* rect, platform::POINT* point) override;
    void OnDraw(platform::DC* dc, platform::RECT* rect, int col, long row, CUGCell* cell, int selected,
                int current) override;
    // 0, or -1 for a negative row.
    virtual int Toggle(int col, long row);
};

} // namespace TheTovrik
