#pragma once

#include "controls/BaseWidget.h"
#include "platform/gui/GuiTypes.h"

#include <string>
#include <utility>

namespace TheTovrik {

class ButtonField;
class ListField;

// Columns and rows of a grid for n cells of an item size: columns are added while a column is
// less than half as wide as high, then while the rows exceed the maximum.
std::pair<int, int> ComputeListGrid(int n, int itemWidth, int itemHeight, int maxRows);

// What the item buttons of a list editor need: the widest short and long name, each measured in
// the font its button draws it in, and the largest bitmap. The three widths become every item
// button's display columns, so that short names, long names and bitmaps line up in columns.
class ItemButtonMeasure {
public:
    // Adds one button showing the names; with splitLines a name of several lines ("\n") counts
    // by its widest line and its line count.
    void Add(const ButtonField& button, const std::string* shortName, const std::string* longName, bool splitLines);
    // The columns' padding; the long name's column also holds the ": " before it.
    void Finish();
    // Text columns, bitmap column.
    void ApplyColumns(ButtonField& button) const;

    int WidestShort() const { return widestShort_; }
    int WidestLong() const { return widestLong_; }
    int LargestBitmapWidth() const { return largestBitmapWidth_; }
    int LargestBitmapHeight() const { return largestBitmapHeight_; }
    // The height of the most lines of any name.
    int TextHeight() const { return textHeight_; }

private:
    int widestShort_ = 0;
    int widestLong_ = 0;
    int largestBitmapWidth_ = 0;
    int largestBitmapHeight_ = 0;
    int textHeight_ = 0;
    int separatorWidth_ = 0;
};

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
    ItemButtonMeasure measure_;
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
