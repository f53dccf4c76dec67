/*
 * Opens the list editor on a list field and checks its grid, its pages, the width of its items and
 * what a click gives the field. Item ids count up from 10 in list order, and Clear, Next and Prev
 * take up cells of the same grid, so the number of items on a page depends on which of them are
 * shown. The size of the desktop limits the cells, and small desktops are used to force several
 * pages. The field's value is read after the messages have been pumped.
 */
#include "controls/ListWidget.h"
#include "EditorTestSupport.h"
#include "fields/ButtonField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/ListField.h"
#include "platform/gui/Desktop.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace TheTovrik {
namespace {

using platform::RECT;

// Builds a list text of name=value pairs with a bar between them: Items(3) gives
// "I0=100|I1=101|I2=102". The item with id 10 + i therefore has the value 100 + i.
std::string Items(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? "|" : "") + std::string("I") + std::to_string(i) + "=" + std::to_string(100 + i);
    return text;
}

// A screen with one list field whose click opens the program's list editor.
class ListScreen : public testing::FieldScreen<ListField> {
public:
    ListScreen(const std::string& items, bool blankable, RECT desktop = {0, 0, 1200, 900})
        : FieldScreen(desktop) {
        field->SetBlankable(blankable);
        field->SetListText(items.c_str());
        // 100 is the value of the first item, so the editor opens with I0 as its current text.
        field->SetIntValue(100);
    }
    // Hides the base class's template of the same name, which is why the call inside has to name
    // the base.
    ListWidget* Open() { return FieldScreen::Open<ListWidget>(); }
};

BaseField* Find(ListWidget& editor, int id) { return editor.GetFieldList()->FindField(id); }

// The shown item ids, the extras in the cells after them.
std::set<int> ShownItems(ListWidget& editor, int count) {
    std::set<int> shown;
    for (int id = ListWidget::kFirstItem; id < ListWidget::kFirstItem + count; ++id)
        if (Find(editor, id)->IsVisible())
            shown.insert(id);
    return shown;
}

TEST(ListWidgetTest, FiveItemsFitWithClearInTheFirstFreeCell) {
    ListScreen screen(Items(5), true);
    ListWidget* editor = screen.Open();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->IsNextShown());
    EXPECT_FALSE(editor->IsPrevShown());
    EXPECT_FALSE(Find(*editor, ListWidget::kNext)->IsVisible());
    EXPECT_TRUE(Find(*editor, ListWidget::kClear)->IsVisible());
    EXPECT_EQ(ShownItems(*editor, 5).size(), 5u);
    // CLEAR takes the sixth cell, counted column by column.
    const auto [columns, rows] = editor->ComputeGrid(6);
    const RECT first = Find(*editor, 10)->GetRect();
    const RECT clear = Find(*editor, ListWidget::kClear)->GetRect();
    // The sixth cell has index 5, so its column is 5 / rows and its row 5 % rows. With 3 rows that
    // is column 1, row 2; with 6 rows it is column 0, row 5.
    EXPECT_EQ(clear.left, first.left + (5 / rows) * (editor->GetItemWidth() + ListWidget::kGap)) << columns;
    EXPECT_EQ(clear.top, first.top + (5 % rows) * (editor->GetItemHeight() + ListWidget::kGap));
    EXPECT_EQ(clear.Width(), editor->GetItemWidth());
}

TEST(ListWidgetTest, AnItemClickTakesItsValueAndClearBlanks) {
    {
        // Taking an item or clearing ends the editing, so each half has a screen and editor of its
        // own.
        ListScreen screen(Items(5), true);
        ListWidget* editor = screen.Open();
        ASSERT_NE(editor, nullptr);
        // Id 13 is the fourth item, I3, whose value is 103.
        auto* item = dynamic_cast<ListField*>(Find(*editor, 13));
        ASSERT_TRUE(editor->GetFieldList()->ActivateField(item));
        testing::PumpMessages();
        EXPECT_EQ(screen.field->GetIntValue(), 103);
        EXPECT_EQ(screen.field->GetState(), BaseField::kStateNormal);
    }
    {
        ListScreen screen(Items(5), true);
        ListWidget* editor = screen.Open();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetStringValue(), "I0");
        editor->OnFieldEvent(Find(*editor, ListWidget::kClear));
        testing::PumpMessages();
        EXPECT_EQ(screen.field->GetState(), BaseField::kStateBlank);
    }
}

TEST(ListWidgetTest, ThreePagesStepForwardAndBack) {
    // Room for only a few cells: 25 items need several pages.
    ListScreen screen(Items(25), false, RECT{0, 0, 240, 240});
    ListWidget* editor = screen.Open();
    ASSERT_NE(editor, nullptr);
    const int capacity = editor->GetCapacity();
    ASSERT_GE(capacity, ListWidget::kMinCapacity);
    ASSERT_LT(capacity * 2, 25 + 4);
    EXPECT_TRUE(editor->IsNextShown());
    EXPECT_FALSE(editor->IsPrevShown());
    EXPECT_EQ(editor->GetFirstId(), 10);
    // Next takes one cell of the first page, which leaves capacity - 1 items. With a capacity of 4
    // these are the ids 10 to 12, and the second page starts at 13.
    EXPECT_EQ(editor->GetLastId(), 10 + capacity - 2);

    std::set<int> seen = ShownItems(*editor, 25);
    editor->OnFieldEvent(Find(*editor, ListWidget::kNext));
    EXPECT_EQ(editor->GetPage(), 2);
    const int secondFirst = editor->GetFirstId();
    EXPECT_EQ(secondFirst, 10 + capacity - 1);
    EXPECT_TRUE(editor->IsPrevShown());
    EXPECT_TRUE(Find(*editor, ListWidget::kPrev)->IsVisible());

    // Going back also puts the editor on page 1 again. The loop below relies on this: its first
    // step leads to page 2, and page 1 is already in the set.
    editor->OnFieldEvent(Find(*editor, ListWidget::kPrev));
    EXPECT_EQ(editor->GetPage(), 1);
    EXPECT_EQ(editor->GetFirstId(), 10);
    EXPECT_FALSE(editor->IsPrevShown());

    while (editor->IsNextShown()) {
        editor->OnFieldEvent(Find(*editor, ListWidget::kNext));
        const std::set<int> page = ShownItems(*editor, 25);
        for (int id : page)
            EXPECT_EQ(seen.count(id), 0u) << "item " << id << " on two pages";
        seen.insert(page.begin(), page.end());
        // Each page from the second on gives a cell to Prev, and one to Next unless it is the
        // last. Clear needs none, as the field is not blankable.
        EXPECT_LE(static_cast<int>(page.size()) + 1 + (editor->IsNextShown() ? 1 : 0), capacity);
    }
    EXPECT_GE(editor->GetPage(), 3);
    EXPECT_TRUE(editor->IsPrevShown());
    EXPECT_FALSE(Find(*editor, ListWidget::kNext)->IsVisible());
    // No id came up twice, so 25 distinct ids mean that each item is shown on exactly one page.
    EXPECT_EQ(seen.size(), 25u);
}

// Items are as wide as their names' columns: a button's default width adds no empty column.
TEST(ListWidgetTest, ItemsAreAsWideAsTheirNamesColumns) {
    ListScreen shortNames("A=1~B|C=2~D", false);
    ListWidget* narrow = shortNames.Open();
    ASSERT_NE(narrow, nullptr);
    EXPECT_LT(narrow->GetItemWidth(), ButtonField::kDefaultWidth);
    const int narrowWidth = narrow->GetItemWidth();
    ListScreen longNames("A=1~A much longer long name|C=2~D", false);
    ListWidget* wide = longNames.Open();
    ASSERT_NE(wide, nullptr);
    EXPECT_GT(wide->GetItemWidth(), narrowWidth + 100);
    // Both items get the width the longest name needs, even the second with its single letter.
    EXPECT_EQ(Find(*wide, 10)->GetRect().Width(), wide->GetItemWidth());
    EXPECT_EQ(Find(*wide, 11)->GetRect().Width(), wide->GetItemWidth());
}

TEST(ListWidgetTest, CapacityIsAtLeastFour) {
    ListScreen screen(Items(12), false, RECT{0, 0, 200, 150});
    ListWidget* editor = screen.Open();
    ASSERT_NE(editor, nullptr);
    // The desktop has room for fewer than four cells, yet the capacity stays at 4. One of them
    // goes to Next, so the first page ends with its third item, id 12.
    EXPECT_EQ(editor->GetMaxRows() * editor->GetMaxColumns() < 4, true);
    EXPECT_EQ(editor->GetCapacity(), 4);
    EXPECT_EQ(editor->GetLastId(), 12);
}

// The first line is the input, an item's size, the most rows allowed and the number of cells; the
// second is the expected grid.
struct GridCase {
    int width, height, maxRows, cells;
    int columns, rows;
};

TEST(ListWidgetTest, GridIsComputedFromTheItemSize) {
    // Rows are the cells divided by the columns, rounded up. For 20 cells and at most 8 rows, two
    // columns would need 10 rows, so a third is added and 7 rows remain.
    const GridCase cases[] = {
        {200, 20, 30, 5, 1, 5},   // wide items stay in one column
        {40, 30, 30, 20, 2, 10},  // short items spread until a column is half as wide as high
        {40, 30, 8, 20, 3, 7},    // then more columns while the rows do not fit
        {40, 30, 30, 40, 3, 14},
        {10, 30, 30, 2, 2, 1},    // more columns than cells end the search
        {100, 30, 1, 3, 3, 1},
    };
    ListScreen screen(Items(1), false);
    ListWidget* editor = screen.Open();
    ASSERT_NE(editor, nullptr);
    for (const GridCase& c : cases) {
        // Replaces the size the editor worked out for its own list, so the one-item list on the
        // screen has no part in the result.
        editor->SetItemSize(c.width, c.height, c.maxRows);
        const auto [columns, rows] = editor->ComputeGrid(c.cells);
        EXPECT_EQ(columns, c.columns) << c.width << "x" << c.height << " n=" << c.cells;
        EXPECT_EQ(rows, c.rows) << c.width << "x" << c.height << " n=" << c.cells;
    }
}

} // namespace
} // namespace TheTovrik
