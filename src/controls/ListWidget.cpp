/*
 * Lets the user pick one value through a grid of equally sized buttons, paged when the desktop is
 * too small for all of them. SetList fills the list, creates and measures the buttons, works out
 * how many cells fit and lays out the first page; it reads state_ and blankable_, so both must be
 * set before it. Items with ids from firstId_ to lastId_ are shown, and the cells after them take
 * CLEAR, NEXT and PREV. Clicks arrive in OnFieldEvent, which either steps a page and lays the grid
 * out again or records the state and closes.
 */
#include "controls/ListWidget.h"

#include "controls/EditorLayouts.h"
#include "fields/ButtonField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "lists/StringMapping.h"
#include "platform/gui/DC.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace TheTovrik {

using namespace platform;

namespace {

constexpr int kLabelPadding = 4;
constexpr int kItemPaddingWidth = 20;
constexpr int kItemPaddingHeight = 10;

// Rounds up for a positive b and an a of zero or more: 10 cells in 3 columns need 4 rows.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// The widest line of a text and its line count.
std::pair<int, int> MeasureLines(const DC& dc, std::string_view text) {
    // An empty text still counts as one line, and a text ending in "\n" counts the empty line
    // after it.
    int widest = 0;
    int lines = 0;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        widest = std::max(widest, static_cast<int>(dc.GetTextExtent(line).cx));
        ++lines;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return {widest, lines};
}

} // namespace

// Keeps running maxima, so buttons can be added in any order. Either name may be null; a button
// without names still counts with the height of one line.
void ItemButtonMeasure::Add(const ButtonField& button, const std::string* shortName, const std::string* longName,
                            bool splitLines) {
    std::unique_ptr<DC> dc = DC::CreateCompatibleDC();
    const FieldList* list = button.GetFieldList();
    // The list's font is selected first and the button's over it; the restores at the end run in
    // the opposite order, so that the context gets its own font back.
    const FontSelection listFont = list ? list->SelectListFont(*dc) : FontSelection{};
    const FontSelection buttonFont = button.SelectFont(*dc);
    auto measure = [&](std::string_view text) {
        return splitLines ? MeasureLines(*dc, text) : std::pair<int, int>{static_cast<int>(dc->GetTextExtent(text).cx), 1};
    };
    int lines = 1;
    if (shortName) {
        const auto [width, count] = measure(*shortName);
        widestShort_ = std::max(widestShort_, width);
        lines = std::max(lines, count);
    }
    // An empty long name is skipped together with its separator, so a list without long names
    // keeps a long column of width 0.
    if (longName && !longName->empty()) {
        const auto [width, count] = measure(*longName);
        widestLong_ = std::max(widestLong_, width);
        lines = std::max(lines, count);
        separatorWidth_ = std::max(separatorWidth_, static_cast<int>(dc->GetTextExtent(ButtonField::kSecondCaptionPrefix).cx));
    }
    // The height is that of one line times the line count: a name of 3 lines in a font 16 high
    // needs 48.
    textHeight_ = std::max(textHeight_, static_cast<int>(dc->GetTextExtent("X").cy) * lines);
    int bitmapWidth = 0;
    int bitmapHeight = 0;
    button.GetBitmapSize(bitmapWidth, bitmapHeight);
    largestBitmapWidth_ = std::max(largestBitmapWidth_, bitmapWidth);
    largestBitmapHeight_ = std::max(largestBitmapHeight_, bitmapHeight);
    BaseField::RestoreFont(*dc, buttonFont);
    FieldList::RestoreFont(*dc, listFont);
}

// Call it once, after the last Add and before the widths are read, because a second call would pad
// again. A column that holds nothing stays 0; a short name of 50 becomes 54, and a long name of 30
// with a separator of 6 becomes 40.
void ItemButtonMeasure::Finish() {
    if (widestShort_ > 0)
        widestShort_ += kLabelPadding;
    if (widestLong_ > 0)
        widestLong_ += separatorWidth_ + kLabelPadding;
}

void ItemButtonMeasure::ApplyColumns(ButtonField& button) const {
    button.SetColumnWidths(widestShort_, widestLong_, largestBitmapWidth_);
}

ListWidget::ListWidget(WidgetHost* host, bool loadLayout) : BaseWidget(host) {
    if (loadLayout) {
        LoadInterface(EditorLayouts::kList);
        CreateAndShow(false);
    }
}

// The field with id kFirstItem has two roles: it is the button of row 0 and the holder of the
// string mapping and the selected value for the whole list.
ListField* ListWidget::GetItemList() const {
    FieldList* list = GetFieldList();
    return list ? dynamic_cast<ListField*>(list->FindField(kFirstItem)) : nullptr;
}

int ListWidget::ItemCount() const {
    ListField* items = GetItemList();
    const StringMapping* mapping = items ? items->GetStringMapping() : nullptr;
    return mapping ? mapping->GetRowCount() : 0;
}

void ListWidget::SetList(const char* text, int32_t selected) {
    FieldList* list = GetFieldList();
    if (!list)
        return;
    BaseField* clear = list->FindField(kClear);
    if (clear)
        clear->SetVisible(blankable_);
    ListField* items = GetItemList();
    if (!items)
        return;
    items->SetListText(text ? text : "");
    const bool blank = state_ == BaseField::kStateBlank;
    // For a blank value the selection is -1 and CLEAR gets 0; otherwise the items get the selected
    // value and CLEAR gets -1.
    items->SetIntValue(blank ? -1 : selected);
    if (clear)
        clear->SetIntValue(blank ? 0 : -1);
    BuildItemButtons();

    // CLEAR takes a cell like an item does. With 7 items and CLEAR there are 8 cells, and
    // UpdateLast gives 10 + 8 - 1 - 1 = 16, the id of the seventh item.
    int cells = ItemCount() + (blankable_ ? 1 : 0);
    firstId_ = kFirstItem;
    page_ = 1;
    nextShown_ = prevShown_ = false;
    UpdateLast(cells);

    RECT room = GetDesktopRect();
    room.left += kSideMargin;
    room.right -= kSideMargin;
    room.top += kTopBottomMargin + header_.Height();
    room.bottom -= kTopBottomMargin + header_.Height();
    // The item size must be known by now, which is why the buttons are built and measured first.
    // Each cell is counted with its gap, and a desktop smaller than the margins gives 0 rather
    // than a negative count.
    maxRows_ = std::max(0, room.Height()) / (itemHeight_ + kGap);
    maxColumns_ = std::max(0, room.Width()) / (itemWidth_ + kGap);
    capacity_ = std::max(kMinCapacity, maxRows_ * maxColumns_);
    // NEXT has to be marked as shown before UpdateLast runs, since it costs an item its cell: 30
    // items at a capacity of 12 show ids 10 to 20, which is 11 items and NEXT.
    if (capacity_ < cells) {
        nextShown_ = true;
        cells = capacity_;
        UpdateLast(cells);
    }
    if (BaseField* next = list->FindField(kNext))
        next->SetVisible(nextShown_);
    if (BaseField* prev = list->FindField(kPrev))
        prev->SetVisible(prevShown_);
    LayoutPage(cells);
}

void ListWidget::BuildItemButtons() {
    FieldList* list = GetFieldList();
    ListField* items = GetItemList();
    // A button's format is the mapping row it shows. Row 0 uses the field from the layout, so the
    // loop creates buttons from row 1 on.
    items->SetFormat(0);
    const int rows = ItemCount();
    for (int r = 1; r < rows; ++r) {
        // The old button of this id goes first, so that calling SetList again does not leave two
        // fields with one id.
        list->RemoveFieldById(kFirstItem + r);
        BaseField* created = BaseField::Create(FT_SELECTBUTTON, kFirstItem + r, list);
        auto* button = dynamic_cast<ListField*>(created);
        if (!button)
            continue;
        button->SetListRef(items->GetStringMappingRef());
        button->SetFormat(r);
        button->SetEnabled(true);
        button->SetIntValue(items->GetIntValue());
    }
    MeasureItems();
    for (int i = 0; i < list->GetFieldCount(); ++i) {
        BaseField* field = list->GetFieldAt(i);
        const int id = field->GetId();
        // This gives the buttons their common size but leaves them in place; LayoutPage moves
        // them.
        if (id == kClear || id == kNext || id == kPrev || (id >= kFirstItem && id < kFirstItem + rows))
            field->SetRect(field->GetRect().left, field->GetRect().top, itemWidth_, itemHeight_);
    }
}

void ListWidget::MeasureItems() {
    FieldList* list = GetFieldList();
    measure_ = ItemButtonMeasure();
    for (int i = 0; i < list->GetFieldCount(); ++i) {
        auto* button = dynamic_cast<ButtonField*>(list->GetFieldAt(i));
        // CLEAR widens the cells only when it can be shown, while NEXT and PREV are measured even
        // if this list needs no pages.
        if (!button || (button->GetId() == kClear && !blankable_))
            continue;
        const StringMapping* mapping = button->GetStringMapping();
        const int row = button->GetFormat();
        measure_.Add(*button, mapping ? mapping->GetShortName(row) : nullptr,
                     mapping ? mapping->GetLongName(row) : nullptr, true);
    }
    measure_.Finish();
    // The columns stand side by side, so their widths add up, while text and bitmap share the
    // height. Columns of 54, 40 and 0 give 114 with the padding; a text 16 high gives 26.
    itemWidth_ = measure_.WidestShort() + measure_.WidestLong() + measure_.LargestBitmapWidth() + kItemPaddingWidth;
    itemHeight_ = std::max(measure_.TextHeight(), measure_.LargestBitmapHeight()) + kItemPaddingHeight;
    itemWidth_ = std::max(itemWidth_, header_.Width());
}

void ListWidget::UpdateLast(int cells) {
    lastId_ = firstId_ + cells - 1 - (blankable_ ? 1 : 0) - (nextShown_ ? 1 : 0) - (prevShown_ ? 1 : 0);
}

std::pair<int, int> ComputeListGrid(int n, int itemWidth, int itemHeight, int maxRows) {
    if (n < 1 || itemHeight < 1)
        return {1, std::max(n, 0)};
    // The ratio is the grid's width to its height, beginning with all cells in one column.
    double ratio = static_cast<double>(itemWidth) / (static_cast<double>(n) * itemHeight);
    int rows = n;
    int columns = 1;
    while (ratio < 0.5) {
        // The rows are set for one column more, while the ratio tested next is that of two more,
        // with its cells per column rounded down. For 10 cells of 100 by 25 the first ratio is
        // 0.4, so this sets 5 rows; the next ratio is 300 / 75 = 4, and the result is 2 columns of
        // 5.
        rows = CeilDiv(n, columns + 1);
        // This reaches 0 as the columns grow, so the search ends even for an item width of 0.
        const int perColumn = n / (columns + 2);
        // A grid wider than the cells ends the search.
        if (perColumn == 0) {
            ++columns;
            break;
        }
        ratio = static_cast<double>(columns + 2) * itemWidth / (static_cast<double>(perColumn) * itemHeight);
        ++columns;
    }
    // Stops at one column per cell, where a single row is left, even if the maximum is 0. With a
    // maximum of 4 the 2 by 5 grid above becomes 3 columns of 4.
    while (rows > maxRows && columns < n) {
        ++columns;
        rows = CeilDiv(n, columns);
    }
    return {columns, rows};
}

std::pair<int, int> ListWidget::ComputeGrid(int n) const {
    return ComputeListGrid(n, itemWidth_, itemHeight_, maxRows_);
}

void ListWidget::LayoutPage(int cells) {
    FieldList* list = GetFieldList();
    const int rowsOfItems = ItemCount();
    for (int id = kFirstItem; id < kFirstItem + rowsOfItems; ++id) {
        auto* button = dynamic_cast<ButtonField*>(list->FindField(id));
        if (!button)
            continue;
        button->SetVisible(id >= firstId_ && id <= lastId_);
        measure_.ApplyColumns(*button);
    }
    const auto [columns, rows] =
        cells == capacity_ ? std::pair<int, int>{maxColumns_, maxRows_} : ComputeGrid(cells);
    // The order of the pushes is the order in which these buttons appear after the items.
    std::vector<BaseField*> extras;
    if (blankable_)
        extras.push_back(list->FindField(kClear));
    if (nextShown_)
        extras.push_back(list->FindField(kNext));
    if (prevShown_)
        extras.push_back(list->FindField(kPrev));
    size_t nextExtra = 0;
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            // Ids run down each column before moving right: with 4 rows and firstId_ 10, column 1,
            // row 2 holds id 16. A cell without an item takes the next extra button, or stays
            // empty when none is left.
            const int id = rows * i + j + firstId_;
            BaseField* field = id <= lastId_ ? list->FindField(id) : nullptr;
            if (!field && nextExtra < extras.size())
                field = extras[nextExtra++];
            if (field)
                field->SetRect(i * (itemWidth_ + kGap) + kGap, j * (itemHeight_ + kGap) + header_.Height() + kGap,
                               itemWidth_, itemHeight_);
        }
    }
    PlaceWindow();
    Invalidate();
}

void ListWidget::StepPage(bool next) {
    const int blankable = blankable_ ? 1 : 0;
    if (next) {
        ++page_;
        firstId_ = lastId_ + 1;
    } else {
        --page_;
        // The page before held capacity_ cells less CLEAR, NEXT and, unless it is page 1, PREV.
        // page_ is already lowered here. At a capacity of 12 without CLEAR, going back from id 31
        // to page 2 gives 31 - 12 + 1 + 1 = 21, and from there to page 1 gives 21 - 12 + 1 = 10.
        firstId_ = firstId_ - capacity_ + blankable + (page_ != 1 ? 1 : 0) + 1;
    }
    // The items from firstId_ to the end, plus CLEAR; the cell for PREV is added below.
    const int needed = ItemCount() - firstId_ + kFirstItem + blankable;
    int cells = capacity_;
    // The page is the last one only if a cell stays free with PREV counted. At a capacity of 12 a
    // rest of 11 still gets NEXT, and one of 10 does not.
    if (needed < capacity_ && needed + 1 < capacity_) {
        nextShown_ = false;
        prevShown_ = true;
        lastId_ = ItemCount() + kFirstItem;
        cells = needed + 1;
    } else {
        nextShown_ = true;
        prevShown_ = firstId_ != kFirstItem;
        // NEXT and PREV take two cells, but the first page has no PREV and so shows one item more.
        lastId_ = firstId_ + capacity_ - 3 + (firstId_ == kFirstItem ? 1 : 0);
    }
    if (blankable_)
        --lastId_;
    FieldList* list = GetFieldList();
    if (BaseField* field = list->FindField(kNext))
        field->SetVisible(nextShown_);
    if (BaseField* field = list->FindField(kPrev))
        field->SetVisible(prevShown_);
    LayoutPage(cells);
    // The field that had the focus may now be hidden, so the focus moves to the page's first item.
    if (list->IsFocusMode())
        list->SetFocusField(list->FindField(firstId_));
}

int32_t ListWidget::GetIntValue() const {
    ListField* items = GetItemList();
    return items ? items->GetIntValue() : 0;
}

std::string ListWidget::GetStringValue() const {
    ListField* items = GetItemList();
    const StringMapping* mapping = items ? items->GetStringMapping() : nullptr;
    const int row = mapping ? mapping->FindRowByValue(items->GetIntValue()) : -1;
    const std::string* name = row >= 0 ? mapping->GetShortName(row) : nullptr;
    return name ? *name : std::string();
}

void ListWidget::OnFieldEvent(BaseField* field) {
    if (!field)
        return;
    switch (field->GetId()) {
    case kClear:
        if (!blankable_)
            return;
        // Blank is reported through state_ alone: the editor closes with OK and the items keep
        // their value.
        state_ = BaseField::kStateBlank;
        Close(IDOK);
        return;
    case kNext:
        StepPage(true);
        return;
    case kPrev:
        StepPage(false);
        return;
    default:
        if (field->GetId() >= kFirstItem) {
            state_ = BaseField::kStateNormal;
            Close(IDOK);
        }
    }
}

} // namespace TheTovrik
