#pragma once

#include "controls/BaseWidget.h"
#include "platform/gui/GuiTypes.h"

#include <utility>

namespace TheTovrik {

class ListField;

// Columns and rows of a grid for n cells of an item size: columns are added while a column is
// less than half as wide as high, then while the rows exceed the maximum.
std::pair<int, int> ComputeListGrid(int n, int itemWidth, int itemHeight, int maxRows);

// Picks one item of a field's list: one select button per item in a grid sized to the texts,
// with NEXT and PREV pages when the items do not fit on the desktop and CLEAR for a blankable
// value. A click on an item ends the editor with OK. GUI thread only.
class ListWidget : public BaseWidget {
public:
    static constexpr int kClear = 1;
    static constexpr int kNext = 2;
    static constexpr int kPrev = 3;
    static constexpr int kFirstItem = 10;
    static constexpr int kMinCapacity = 4;
    static constexpr int kGap = 5;
    // The desktop margins the item grid keeps free.
    static constexpr int kSideMargin = 60;
    static constexpr int kTopBottomMargin = 50;

    // A derived editor passes false and loads its own layout.
    ListWidget(WidgetHost* host, bool loadLayout);

    void SetList(const char* text, int32_t selected) override;
    int32_t GetIntValue() const override;
    std::string GetStringValue() const override;
    void UpdateDisplay() override {}
    void OnFieldEvent(BaseField* field) override;

    // Columns and rows of a grid for n cells of the measured item size.
    std::pair<int, int> ComputeGrid(int n) const;
    void StepPage(bool next);

    int GetPage() const { return page_; }
    int GetFirstId() const { return firstId_; }
    int GetLastId() const { return lastId_; }
    int GetCapacity() const { return capacity_; }
    int GetItemWidth() const { return itemWidth_; }
    int GetItemHeight() const { return itemHeight_; }
    int GetMaxRows() const { return maxRows_; }
    int GetMaxColumns() const { return maxColumns_; }
    bool IsNextShown() const { return nextShown_; }
    bool IsPrevShown() const { return prevShown_; }
    // For the grid computation on its own.
    void SetItemSize(int width, int height, int maxRows) {
        itemWidth_ = width;
        itemHeight_ = height;
        maxRows_ = maxRows;
    }

protected:
    ListField* GetItemList() const;
    int ItemCount() const;
    void BuildItemButtons();
    void MeasureItems();
    void UpdateLast(int cells);
    void LayoutPage(int cells);

    platform::RECT header_{};

private:
    int itemWidth_ = 0;
    int itemHeight_ = 0;
    int widestShort_ = 0;
    int widestLong_ = 0;
    int largestFieldHeight_ = 0;
    int largestFieldWidth_ = 0;
    int firstId_ = kFirstItem;
    int lastId_ = kFirstItem;
    int capacity_ = 0;
    int maxRows_ = 0;
    int maxColumns_ = 0;
    int page_ = 1;
    bool nextShown_ = false;
    bool prevShown_ = false;
};

} // namespace TheTovrik
