/*
 * Checks that a grid field and the window it shows agree on column and row order, selection,
 * current row, tips and printing. The fixture fills a grid of three columns and four rows; Create
 * then makes the window and empties the change flags, so a later check of the flags sees just what
 * the test itself marked. Tests act on one side, through the field or through View(), and read the
 * result from the other. Two numberings meet here: the field counts data columns and rows, the
 * window counts places as shown, and a sort or a column move makes them differ.
 */
#include "../common/ReferencePicture.h"
#include "ControlTestFixture.h"
#include "controls/GridCell.h"
#include "controls/GridField.h"
#include "controls/GridFieldNotifications.h"
#include "fields/FieldType.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/DC.h"
#include "platform/gui/GridView.h"
#include "platform/gui/Printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

constexpr int32_t kWindowGridId = 21;

// A grid field on a dialog's window: three columns (name, quantity, price) and four rows.
class GridFieldWindowTest : public ::testing::Test {
protected:
    GridFieldWindowTest() {
        grid = new GridField(kWindowGridId, container.GetFieldList(), FT_GRIDCONTROL);
        // The third argument is a width, not a right edge: the printing test finds 260 * 1.5 = 390
        // after a zoom of 1.5, where a right edge of 260 would give 250 * 1.5 = 375.
        grid->SetRect(10, 10, 260, 120);
        grid->SetNumberCols(3);
        grid->SetNumberRows(4);
        grid->SetColDataType(1, GridField::kTypeInt);
        grid->SetColDataType(2, GridField::kTypeDouble);
        const char* names[] = {"Bund", "Gilt", "OAT", "BTP"};
        // In neither rising nor falling order, so a sort on this column moves rows in both
        // directions and a mix-up of data rows and shown rows is noticed.
        const int quantities[] = {25, 10, 40, 5};
        const double prices[] = {131.25, 98.5, 120.0, 110.75};
        for (long row = 0; row < 4; ++row) {
            grid->SetCellText(0, row, names[row]);
            grid->SetCellInt(1, row, quantities[row]);
            grid->SetCellDouble(2, row, prices[row]);
        }
    }
    // The window and its headings, with nothing marked.
    void Create() {
        // A failed ASSERT leaves just the function it stands in, and needs that function to return
        // void.
        ASSERT_TRUE(grid->CreateControl(false));
        grid->SetColHeadings("Name|Qty|Price");
        // Comes last, so that nothing marked by the steps above is still there when a test expects
        // the flags to be empty.
        grid->GetChangeFlags().Clear();
    }
    // Dereferences the window pointer, so CreateControl must have run first.
    platform::GridView& View() { return *grid->Grid().GetGridWindow(); }
    // The headings as the window shows them, left to right.
    std::vector<std::string> ShownHeadings() {
        std::vector<std::string> headings;
        for (int col = 0; col < View().ViewColCount(); ++col) {
            platform::GridCellLook look;
            // Row -1 is the heading row, and col is a place in the window, so after a column move
            // the texts come out in their new order.
            View().ViewCell(col, -1, look);
            headings.push_back(look.text);
        }
        return headings;
    }

    testing::RecordingContainer container;
    GridField* grid = nullptr;
};

TEST_F(GridFieldWindowTest, CellWithDefaultsIsTheCellAsDrawn) {
    grid->SetColTextColor(0, 0x0000FF);
    grid->SetRowBackColor(1, 0x00FF00);
    grid->SetCellAlignment(0, 1, CUGCell::UG_ALIGNRIGHT);
    grid->GetChangeFlags().Clear();

    CUGCell drawn;
    // Each property comes from a different level: the text colour from column 0, the back colour
    // from row 1, the text and the alignment from the cell itself.
    ASSERT_TRUE(grid->GetCellWithDefaults(0, 1, &drawn));
    EXPECT_EQ(drawn.GetText(), "Gilt");
    EXPECT_EQ(drawn.GetTextColor(), 0x0000FFu);
    EXPECT_EQ(drawn.GetBackColor(), 0x00FF00u);
    EXPECT_EQ(drawn.GetAlignment(), CUGCell::UG_ALIGNRIGHT);
    // The stored cell has only its own properties.
    CUGCell stored;
    // The result of GetCell doesn't tell whether the cell is in the grid: false is expected for
    // (0, 1), which is inside, and true further down for (3, 0), which is outside.
    EXPECT_FALSE(grid->GetCell(0, 1, &stored));
    EXPECT_FALSE(stored.IsPropertySet(CUGCell::UGCELL_BACKCOLOR_SET));

    CUGCell untouched;
    untouched.SetText("kept");
    // Each pair is one step outside the grid: column 3 and row 4 are just past the end, -1 just
    // before the start. The text "kept" shows that a refused call leaves the caller's cell as it
    // was.
    for (const auto& [col, row] : std::vector<std::pair<int, long>>{{3, 0}, {0, 4}, {-1, 0}, {0, -1}}) {
        EXPECT_FALSE(grid->GetCellWithDefaults(col, row, &untouched)) << col << "," << row;
        EXPECT_EQ(untouched.GetText(), "kept");
    }
    // GetCell and SetCell pass through unchecked and mark nothing.
    EXPECT_TRUE(grid->GetCell(3, 0, &stored));
    stored.SetText("Schatz");
    EXPECT_TRUE(grid->SetCell(0, 2, &stored));
    EXPECT_EQ(grid->GetCellText(0, 2), "Schatz");
    EXPECT_TRUE(grid->GetChangeFlags().IsEmpty());
}

TEST_F(GridFieldWindowTest, DisplayOrderNeedsTheWindow) {
    // One table serves both halves of the test: without a window each call must give
    // withoutWindow, with one it must give something else. The arguments are chosen for that.
    // Order 1 belongs to column 1, which differs from the fallback 0, whereas asking for order 0
    // would give 0 both times.
    struct Call {
        const char* name;
        std::function<long(GridField&)> call;
        long withoutWindow;
    };
    const Call calls[] = {
        {"GetColumnAtOrder", [](GridField& g) { return g.GetColumnAtOrder(1); }, 0},
        {"GetColOrder", [](GridField& g) { return g.GetColOrder(1); }, -1},
        {"SetColOrder", [](GridField& g) { return g.SetColOrder(1, 2) ? 1L : 0L; }, 0},
        {"GetRowAtOrder", [](GridField& g) { return g.GetRowAtOrder(2); }, 0},
        {"GetRowOrder", [](GridField& g) { return g.GetRowOrder(2); }, -1},
    };
    for (const Call& c : calls)
        EXPECT_EQ(c.call(*grid), c.withoutWindow) << c.name;
    Create();
    for (const Call& c : calls)
        EXPECT_NE(c.call(*grid), c.withoutWindow) << c.name;
}

TEST_F(GridFieldWindowTest, MovingAColumnReordersTheWindowAndMarksNothing) {
    Create();
    // The cases build on each other, each starting from the order the last one left. The field
    // orders is indexed by data column and holds places; shown is indexed by place. Moving column
    // 0 to place 2 shifts the other two down by one, so column 0 has order 2, column 1 has 0 and
    // column 2 has 1.
    struct Case {
        int col;
        int to;
        std::vector<int> orders;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {0, 2, {2, 0, 1}, {"Qty", "Price", "Name"}},
        {0, 0, {0, 1, 2}, {"Name", "Qty", "Price"}},
        {2, 1, {0, 2, 1}, {"Name", "Price", "Qty"}},
        {1, 1, {0, 1, 2}, {"Name", "Qty", "Price"}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(grid->MoveColumn(c.col, c.to)) << c.col << "->" << c.to;
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(grid->GetColOrder(col), c.orders[static_cast<size_t>(col)]) << col;
            // Looks the order up backwards: after the first move column 0 has order 2, so order 2
            // must lead back to column 0.
            EXPECT_EQ(grid->GetColumnAtOrder(c.orders[static_cast<size_t>(col)]), col);
        }
        EXPECT_EQ(ShownHeadings(), c.shown);
    }
    EXPECT_FALSE(grid->MoveColumn(3, 0));
    EXPECT_FALSE(grid->MoveColumn(0, 3));
    // An order nobody has is given back as it is, up to the column count.
    EXPECT_EQ(grid->GetColumnAtOrder(3), 3);
    EXPECT_EQ(grid->GetColumnAtOrder(4), 0);
    EXPECT_TRUE(grid->GetChangeFlags().IsEmpty());
    EXPECT_EQ(grid->GetColChanges(0), 0u);

    // An order set by itself shows too, a tie by column number.
    EXPECT_TRUE(grid->SetColOrder(2, 0));
    EXPECT_EQ(ShownHeadings(), (std::vector<std::string>{"Name", "Price", "Qty"}));
    EXPECT_FALSE(grid->SetColOrder(3, 0));
}

TEST_F(GridFieldWindowTest, DraggingAHeadingMovesTheColumnLikeMoveColumn) {
    Create();
    grid->SetGridFlagD(true);
    View().DragColumnHeading(0, 2);
    EXPECT_EQ(grid->GetColOrder(0), 2);
    EXPECT_EQ(grid->GetColumnAtOrder(0), 1);
    EXPECT_EQ(ShownHeadings(), (std::vector<std::string>{"Qty", "Price", "Name"}));
    // The shown cells follow their headings.
    platform::GridCellLook look;
    View().ViewCell(2, 0, look);
    EXPECT_EQ(look.text, "Bund");
    // A second drag starts from what is shown.
    View().DragColumnHeading(2, 0);
    // The drag counts places as shown: place 2 held Name, which returns to the front. Taken as a
    // data column, 2 would have moved Price there instead.
    EXPECT_EQ(ShownHeadings(), (std::vector<std::string>{"Name", "Qty", "Price"}));
}

TEST_F(GridFieldWindowTest, RowOrderFollowsTheSortAndKeepsFilteredRowsInPlace) {
    Create();
    const SortInfo byQuantity[] = {{1, SortInfo::kAscending}};
    grid->SetSortInfo(byQuantity, 1);
    grid->ApplySortInfo();
    // Quantities 25, 10, 40, 5 in rows 0 to 3.
    const long places[] = {2, 1, 3, 0};
    for (long row = 0; row < 4; ++row) {
        EXPECT_EQ(grid->GetRowOrder(row), places[row]) << row;
        EXPECT_EQ(grid->GetRowAtOrder(places[row]), row);
    }
    FilterInfo atLeastTen;
    atLeastTen.column = 1;
    atLeastTen.op = FilterInfo::kGreaterOrEqual;
    atLeastTen.value = 10;
    atLeastTen.numeric = true;
    grid->SetFilterInfo(&atLeastTen, 1);
    grid->ApplySortInfo();
    // Just row 3 with its 5 is dropped; row 1 with exactly 10 stays. The dropped row keeps place 0
    // in the order, so the places no longer match the window's three rows.
    EXPECT_EQ(View().ViewRowCount(), 3);
    EXPECT_EQ(grid->GetRowOrder(3), 0);
    EXPECT_EQ(grid->GetRowAtOrder(4), 4);
    EXPECT_EQ(grid->GetRowAtOrder(5), 0);
}

// Quantities 25, 10, 40, 5 in rows 0 to 3: the two rows shown first are rows 3 and 1 going up,
// rows 2 and 0 going down.
TEST_F(GridFieldWindowTest, ADragAcrossTwoSortedRowsCarriesAndSelectsTheRowsShown) {
    // The members first and second are data rows in the order shown, so first may be the larger
    // one. In text, tabs part the columns and line breaks the rows.
    struct Case {
        int direction;
        long first;
        long second;
        const char* text;
    };
    const Case cases[] = {{SortInfo::kAscending, 3, 1, "BTP\t5\nGilt\t10"},
                          {SortInfo::kDescending, 2, 0, "OAT\t40\nBund\t25"}};
    Create();
    grid->SetMultiRowSelect(true);
    grid->SetColFlagC(0, true);
    grid->SetColFlagC(1, true);
    for (const Case& sorted : cases) {
        const SortInfo byQuantity[] = {{1, sorted.direction}};
        grid->SetSortInfo(byQuantity, 1);
        grid->ApplySortInfo();
        // The same two window rows are dragged each time; the sort decides which data rows they
        // stand for, 3 and 1 going up or 2 and 0 going down.
        View().DragAcrossCells(0, 0, 1, 1);
        grid->Grid().StartSelectionDrag();
        EXPECT_EQ(grid->Grid().GetDragText(), sorted.text) << sorted.direction;
        for (long row = 0; row < 4; ++row)
            EXPECT_EQ(grid->IsRowSelected(row), row == sorted.first || row == sorted.second)
                << sorted.direction << " row " << row;
        long first = -1;
        long last = -1;
        // Gives the lowest and highest selected data row, not a solid range: going up the answer
        // is 1 and 3, although row 2 between them is not selected.
        grid->GetSelectedRows(&first, &last);
        EXPECT_EQ(first, std::min(sorted.first, sorted.second)) << sorted.direction;
        EXPECT_EQ(last, std::max(sorted.first, sorted.second)) << sorted.direction;
    }
    // The program's own selection is by data row again.
    grid->SetSelectedRows(1, 2);
    EXPECT_TRUE(grid->IsRowSelected(1));
    EXPECT_FALSE(grid->IsRowSelected(0));
}

TEST_F(GridFieldWindowTest, SelectedRowsAndClearingTheCurrentRow) {
    // Without a window this leaves the current row at 0; once the window exists, the same call
    // further down gives -1.
    grid->ClearCurrentRow();
    EXPECT_EQ(grid->Grid().GetCurrentRow(), 0);
    grid->SetSelectedRows(1, 2);
    // Without a window the selection is the stored range.
    EXPECT_TRUE(grid->IsRowSelected(2));
    Create();
    grid->SetMultiRowSelect(true);
    grid->SetSelectedRows(1, 2);
    const bool selected[] = {false, true, true, false};
    for (long row = 0; row < 4; ++row)
        EXPECT_EQ(grid->IsRowSelected(row), selected[row]) << row;
    EXPECT_FALSE(grid->IsRowSelected(4));
    EXPECT_FALSE(grid->IsRowSelected(-1));

    // What the user selects counts too.
    View().ClickCell(0, 3);
    EXPECT_TRUE(grid->IsRowSelected(3));
    EXPECT_FALSE(grid->IsRowSelected(1));
    EXPECT_EQ(grid->GetCurrentRow(), 3);
    grid->GetChangeFlags().Clear();
    grid->ClearCurrentRow();
    EXPECT_EQ(grid->GetCurrentRow(), -1);
    EXPECT_TRUE(grid->GetChangeFlags().IsEmpty());
    // Without a current row nothing is inserted at it.
    grid->InsertRows(1, -1);
    EXPECT_EQ(grid->GetNumberRows(), 4);
    View().ClickCell(1, 1);
    EXPECT_EQ(grid->GetCurrentRow(), 1);
}

// Answers tips with a cell text that looks like markup.
class TipView : public GridFieldNotifications {
public:
    using GridFieldNotifications::GridFieldNotifications;
    // Notes the column and leaves the answer to the base class, so a test can tell whether the
    // window asked at all.
    int OnCellHint(int col, long row, int section, std::string* text, int gridId) override {
        asked.push_back(col);
        return GridFieldNotifications::OnCellHint(col, row, section, text, gridId);
    }
    std::vector<int> asked;
};

TEST_F(GridFieldWindowTest, ToolTipsAreOnForALiveGridAndOffForAnInertOne) {
    TipView tips(container.GetFieldList());
    grid->Grid().SetGridContainer(&tips);
    grid->SetColCellTypeEx(0, GridFieldNotifications::kTipExtension);
    ASSERT_TRUE(grid->CreateControl(true));
    View().HoverCell(0, 1);
    EXPECT_TRUE(tips.asked.empty());
    // A second creation call switches the tips on once the grid is no longer inert.
    EXPECT_FALSE(grid->CreateControl(false));
    View().HoverCell(0, 1);
    EXPECT_EQ(tips.asked, (std::vector<int>{0}));
    grid->EnableToolTips(false);
    View().HoverCell(0, 1);
    // Still one entry, the one from before the tips were switched off.
    EXPECT_EQ(tips.asked.size(), 1u);
}

TEST_F(GridFieldWindowTest, PrintingDrawsTheCellsAtTheUnzoomedRectangle) {
    Create();
    grid->SetColWidth(0, 70);
    grid->SetColWidth(2, 80);
    grid->SetColAlignment(1, CUGCell::UG_ALIGNRIGHT);
    grid->SetColAlignment(2, CUGCell::UG_ALIGNRIGHT);
    grid->SetCellBackColor(2, 1, platform::RGB(255, 255, 160));
    grid->SetRowHeadings("1|2|3|4");
    // Puts Price before Qty, so the printed picture also depends on the moved order, not just on
    // widths and colours.
    grid->MoveColumn(2, 1);
    container.GetFieldList()->SetZoom(1.5);
    // Taken before any painting, to compare with the rectangle left after printing.
    const platform::RECT zoomed = grid->Grid().GetGridWindow()->GetWindowRect();

    // On the screen the window draws itself.
    auto screen = platform::Bitmap::CreateCompatible(300, 150);
    {
        auto dc = platform::DC::CreateCompatibleDC();
        dc->SelectBitmap(screen.get());
        dc->FillRect(platform::RECT{0, 0, 300, 150}, platform::Brush(platform::RGB(255, 255, 255)));
        grid->Paint(*dc);
        // Takes the bitmap out of the DC before the block ends and the DC is destroyed.
        dc->SelectBitmap(nullptr);
    }
    auto blank = platform::Bitmap::CreateCompatible(300, 150);
    {
        auto dc = platform::DC::CreateCompatibleDC();
        dc->SelectBitmap(blank.get());
        dc->FillRect(platform::RECT{0, 0, 300, 150}, platform::Brush(platform::RGB(255, 255, 255)));
        dc->SelectBitmap(nullptr);
    }
    // Both bitmaps got the same white fill, so equal pixels mean that Paint drew nothing on a
    // screen DC.
    EXPECT_TRUE(screen->SamePixels(*blank));

    // The page is 300 wide: the grid's own width of 260 fits on it, the zoomed 390 would not.
    auto page = platform::PaintPagePicture(
        platform::SIZE{300, 150}, 96, [this](platform::PrinterPage& sheet) { grid->Paint(sheet.GetDC()); });
    EXPECT_TRUE(testing::MatchesReferencePicture(*page, "gui/grid-field-printed.png"));
    // The window is back where the zoom puts it.
    const platform::RECT after = grid->Grid().GetGridWindow()->GetWindowRect();
    EXPECT_EQ(after.Width(), zoomed.Width());
    EXPECT_EQ(after.Height(), zoomed.Height());
    EXPECT_EQ(after.Width(), 390);
}

} // namespace
} // namespace TheTovrik
