#pragma once

#include "controls/BaseWidget.h"
#include "controls/ListWidget.h"
#include "lists/StringMapping.h"

namespace TheTovrik {

// Edits a bit mask: one toggle button per item of the field's list, whose values are bits, with
// OK, Cancel and CLEAR. A first item with the value -1 stands for all the others. GUI thread only.
class MultiSelectListWidget : public BaseWidget {
public:
    static constexpr int kOk = 50;
    static constexpr int kCancel = 51;
    static constexpr int kClear = 52;
    static constexpr int kFirstItem = 10;
    static constexpr int kAllValue = -1;

    explicit MultiSelectListWidget(WidgetHost* host);

    void SetList(const char* text, int32_t mask) override;
    void SetIntValue(int32_t mask) override;
    int32_t GetIntValue() const override { return mask_; }
    void UpdateDisplay() override {}
    void OnFieldEvent(BaseField* field) override;

    int GetItemWidth() const { return itemWidth_; }
    int GetItemHeight() const { return itemHeight_; }

private:
    void MeasureItems();
    void LayoutButtons(int n);
    void ItemClicked(int row);
    void SetButton(int row, bool on);
    bool IsOn(int row) const;

    int itemWidth_ = 0;
    int itemHeight_ = 0;
    ItemButtonMeasure measure_;
    int32_t mask_ = 0;
    StringMapping items_;
};

} // namespace TheTovrik
