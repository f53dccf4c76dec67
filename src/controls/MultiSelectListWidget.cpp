/*
 * Edits a bit mask through one toggle button per list row, where a row's value is the bit it
 * stands for. SetList creates the buttons, SetIntValue shows the mask on them, and LayoutButtons
 * sizes the grid and puts the keys below it. A click goes through OnFieldEvent to ItemClicked,
 * which changes mask_ and calls SetIntValue again so that the buttons follow the mask. A list
 * whose first row is kAllValue ties that row to the state of the others.
 */
#include "controls/MultiSelectListWidget.h"

#include "controls/EditorLayouts.h"
#include "controls/ListWidget.h"
#include "fields/ButtonField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace TheTovrik {

using namespace platform;

namespace {

constexpr int kGap = 5;
constexpr int kRowPadding = 10;
constexpr int kIndent = 6;
constexpr int kBits = 32;

} // namespace

MultiSelectListWidget::MultiSelectListWidget(WidgetHost* host) : BaseWidget(host) {
    LoadInterface(EditorLayouts::kMultiSelectList);
    CreateAndShow(false);
}

void MultiSelectListWidget::SetList(const char* text, int32_t mask) {
    FieldList* list = GetFieldList();
    if (!list)
        return;
    if (BaseField* clear = list->FindField(kClear))
        clear->SetEnabled(blankable_);
    items_.SetText(text ? text : "", -1);
    const int rows = items_.GetRowCount();
    for (int row = 0; row < rows; ++row) {
        // Removing the old button first keeps the ids unique when a list is set again.
        list->RemoveFieldById(kFirstItem + row);
        BaseField* button = BaseField::Create(FT_TOGGLEBUTTON, kFirstItem + row, list);
        if (!button)
            continue;
        button->SetTitle(items_.FormatRowText(row).c_str());
        button->SetEnabled(true);
    }
    SetIntValue(mask);
    LayoutButtons(rows);
}

void MultiSelectListWidget::SetButton(int row, bool on) {
    FieldList* list = GetFieldList();
    if (BaseField* button = list ? list->FindField(kFirstItem + row) : nullptr)
        button->SetIntValue(on ? 1 : 0);
}

// A row without a button counts as off.
bool MultiSelectListWidget::IsOn(int row) const {
    FieldList* list = GetFieldList();
    BaseField* button = list ? list->FindField(kFirstItem + row) : nullptr;
    return button && button->GetIntValue() == 1;
}

void MultiSelectListWidget::SetIntValue(int32_t mask) {
    mask_ = mask;
    const int rows = items_.GetRowCount();
    // Bit 31 first, then bits 0 to 30.
    for (int i = 0; i < kBits; ++i) {
        const int bit = i == 0 ? kBits - 1 : i - 1;
        // The shift is unsigned because bit 31 does not fit a positive int32_t. Rows are compared
        // with single bits, so a row whose value is 0 or joins several bits keeps its button as it
        // was.
        const int32_t value = static_cast<int32_t>(uint32_t{1} << bit);
        for (int row = 0; row < rows; ++row)
            if (items_.GetValue(row) == value)
                SetButton(row, (value & mask_) != 0);
    }
    Invalidate();
}

void MultiSelectListWidget::MeasureItems() {
    FieldList* list = GetFieldList();
    measure_ = ItemButtonMeasure();
    for (int row = 0; row < items_.GetRowCount(); ++row) {
        // Unlike in ListWidget, names are not split into lines, so each counts as one line.
        if (auto* button = dynamic_cast<ButtonField*>(list->FindField(kFirstItem + row)))
            measure_.Add(*button, items_.GetShortName(row), items_.GetLongName(row), false);
    }
    measure_.Finish();
    itemWidth_ = measure_.WidestShort() + measure_.WidestLong() + measure_.LargestBitmapWidth();
    itemHeight_ = std::max(measure_.TextHeight(), measure_.LargestBitmapHeight());
    if (BaseField* ok = list->FindField(kOk))
        itemWidth_ = std::max(itemWidth_, ok->GetRect().Width());
    itemHeight_ += kRowPadding;
    // The column widths are final only after Finish, hence a second pass over the buttons.
    for (int row = 0; row < items_.GetRowCount(); ++row) {
        if (auto* button = dynamic_cast<ButtonField*>(list->FindField(kFirstItem + row)))
            measure_.ApplyColumns(*button);
    }
}

void MultiSelectListWidget::LayoutButtons(int n) {
    FieldList* list = GetFieldList();
    if (!list || n < 1)
        return;
    MeasureItems();
    int keysWidth = 10;
    for (int id : {kOk, kCancel, kClear})
        if (BaseField* key = list->FindField(id))
            keysWidth += key->GetRect().Width();
    // With no limit on the rows, the shape alone decides the number of columns.
    const auto [columns, rows] = ComputeListGrid(n, itemWidth_, itemHeight_, INT_MAX);
    int gridWidth = columns * (itemWidth_ + kGap) - kGap;
    const int d = keysWidth - gridWidth;
    int offset = 0;
    // A grid at least as wide as the keys keeps its size and the keys are centred under it: a grid
    // of 260 over keys of 200 moves them by 30. A narrower grid is widened: 2 columns under the
    // same 200 become 100 wide each, the grid 205, and the keys move by 2.
    if (d < 1) {
        offset = -d / 2;
    } else {
        itemWidth_ = keysWidth / columns;
        gridWidth = columns * (itemWidth_ + kGap) - kGap;
        offset = (gridWidth - keysWidth) / 2;
    }
    const int indent = items_.GetRowCount() > 0 && items_.GetValue(0) == kAllValue ? kIndent : 0;
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            BaseField* button = list->FindField(rows * i + j + kFirstItem);
            if (!button)
                continue;
            // In a list headed by kAllValue the rows below the top of each column are set in by 6
            // and made 6 narrower, so the right edges still line up.
            const int shift = j > 0 ? indent : 0;
            button->SetRect(i * (itemWidth_ + kGap) + kGap + shift, j * (itemHeight_ + kGap) + kGap,
                            itemWidth_ - shift, itemHeight_);
        }
    }
    const int keysTop = rows * (itemHeight_ + kGap) + kGap;
    for (int id : {kOk, kCancel, kClear}) {
        if (BaseField* key = list->FindField(id)) {
            const RECT rect = key->GetRect();
            key->SetRect(rect.left + offset, keysTop, rect.Width(), rect.Height());
        }
    }
    PlaceWindow();
    Invalidate();
}

void MultiSelectListWidget::ItemClicked(int a) {
    const int count = items_.GetRowCount();
    // OnFieldEvent passes no negative row; a row past the end of the current list is ignored.
    if (count == 0 || a >= count)
        return;
    state_ = BaseField::kStateNormal;
    const int32_t v = items_.GetValue(a);
    // The button's state is read as the one after the click: on adds the row's bit, off removes
    // it.
    const bool on = IsOn(a);
    if (items_.GetValue(0) == kAllValue) {
        if (a > 0 && on) {
            // Bit 0 stays set only if every row after the first is chosen. With rows of 2, 4 and
            // 8, adding 8 to a mask of 6 gives 14 and then 15. Adding 8 to a mask of 2 gives 10;
            // row 2 sets bit 0 for the moment, row 4 is missing, so it is cleared again and the
            // loop ends at 10.
            mask_ |= v;
            for (int row = 1; row < count; ++row) {
                if ((items_.GetValue(row) & mask_) != 0) {
                    mask_ |= 1;
                    SetButton(0, true);
                } else {
                    if (mask_ != 0) {
                        mask_ &= ~1;
                        SetButton(0, false);
                    }
                    break;
                }
            }
        } else if (a > 0) {
            // Once a row is off, not everything is chosen, so bit 0 goes too: taking 8 from 15
            // leaves 7, then 6.
            mask_ &= ~v;
            if (mask_ != 0) {
                SetButton(0, false);
                mask_ &= ~1;
            }
        } else {
            // The first row comes here whichever way it was toggled. From an empty mask, rows of
            // 2, 4 and 8 give 14.
            for (int row = 1; row < count; ++row)
                mask_ |= items_.GetValue(row);
            // Bit 0 is cleared once something is chosen and set when nothing is.
            if (mask_ != 0)
                mask_ &= ~1;
            else
                mask_ |= 1;
        }
    } else {
        mask_ = on ? (mask_ | v) : (mask_ & ~v);
    }
    // Sets the buttons from the final mask, including those the click did not touch.
    SetIntValue(mask_);
}

void MultiSelectListWidget::OnFieldEvent(BaseField* field) {
    if (!field)
        return;
    const int id = field->GetId();
    if (id == kOk) {
        Close(IDOK);
    } else if (id == kCancel) {
        Close(IDCANCEL);
    } else if (id == kClear) {
        // CLEAR empties the mask but leaves the editor open. The blank state lasts until an item
        // is clicked, which makes it normal again.
        if (blankable_) {
            state_ = BaseField::kStateBlank;
            SetIntValue(0);
        }
    } else if (id >= kFirstItem) {
        ItemClicked(id - kFirstItem);
    }
}

} // namespace TheTovrik
