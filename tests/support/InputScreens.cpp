/*
 * Builds the field lists of four input screens and lists them, by id and version, for the fixture
 * catalogue. A builder sets only what a screen definition can hold; the sorted grid's sort keys
 * are added later, by its prepare function, on a running image. Each field is given its list in
 * its constructor, and no builder adds it again or deletes it.
 */
#include "support/InputScreens.h"

#include "controls/GridCell.h"
#include "controls/GridField.h"
#include "controls/GridFieldRegistration.h"
#include "controls/GridSortFilter.h"
#include "fields/BasisField.h"
#include "fields/CurveField.h"
#include "fields/EditField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/FrameField.h"
#include "fields/ListField.h"
#include "fields/SpinButtonField.h"
#include "fields/ValueField.h"
#include "lists/StringMappingRegistry.h"
#include "peers/GlobalStringMappingList.h"

namespace TheTovrik::testing::FixtureScreens {

namespace {

// The distance from the top of one row to the next, not a field's height: rows 0, 1 and 2 start at
// 10, 34 and 58.
constexpr int kInputRowHeight = 24;
constexpr int kInputTitleWidth = 90;

BaseField* AddCaption(FieldList& list, int32_t id, const char* text, int left, int top, int width) {
    auto* caption = new BaseField(id, &list, FT_CAPTION);
    caption->SetRect(left, top, width, ValueField::kValueFieldHeight);
    caption->SetTitle(text);
    return caption;
}

// Returns the pointer in its own type, so a caller can chain a setter of the derived class, as the
// basis fields do with SetIntValue. It also enables the field, so one that must stay disabled is
// laid out by hand.
template <typename Field>
Field* Titled(Field* field, const char* title, int row) {
    field->SetRect(10, 10 + row * kInputRowHeight, 220, ValueField::kValueFieldHeight);
    field->SetTitle(title);
    field->SetTitleWidth(kInputTitleWidth);
    field->SetEnabled(true);
    return field;
}

} // namespace

// The first, second and fourth entries leave Screen::prepare at its null default, which means
// their images need nothing beyond the definition.
std::vector<Screen> InputScreens() {
    return {{kSpinScreen, kVersion, &BuildSpinScreen},
            {kCurveBasisScreen, kVersion, &BuildCurveBasisScreen},
            {kSortedGridScreen, kVersion, &BuildSortedGridScreen, &PrepareSortedGridImage},
            {kPasteScreen, kVersion, &BuildPasteScreen}};
}

std::unique_ptr<FieldList> BuildSpinScreen() {
    auto list = std::make_unique<FieldList>(kSpinScreen);
    list->SetTitle("Spins");
    AddCaption(*list, kSpinCaptionField, "Lots", 10, 12, 80);
    // No data type is set here, so this box depends on the type a new SpinButtonField starts with;
    // the spread box below has to name kDouble.
    auto* lots = new SpinButtonField(kIntegerSpinField, list.get(), FT_SPINCONTROL);
    lots->SetRect(100, 10, 100, 23);
    lots->SetMinInt(0);
    lots->SetMaxInt(kIntegerSpinMax);
    lots->SetStepInt(kIntegerSpinStep);
    lots->SetIntValue(kIntegerSpinStart);
    lots->SetEnabled(true);
    AddCaption(*list, kDoubleSpinCaptionField, "Spread", 10, 47, 80);
    auto* spread = new SpinButtonField(kDoubleSpinField, list.get(), FT_SPINCONTROL);
    spread->SetRect(100, 45, 100, 23);
    spread->SetDataType(SpinButtonField::kDouble);
    spread->SetMinDouble(0.0);
    spread->SetMaxDouble(kDoubleSpinMax);
    // A quarter is exact in binary, so 34 steps up from 1.5 add up to the maximum of 10.0 with no
    // rounding error.
    spread->SetStepDouble(kDoubleSpinStep);
    spread->SetDoubleValue(kDoubleSpinStart);
    spread->SetEnabled(true);
    return list;
}

std::unique_ptr<FieldList> BuildCurveBasisScreen() {
    auto list = std::make_unique<FieldList>(kCurveBasisScreen);
    list->SetTitle("Curves and Bases");
    // A server's screen file names the program's curve methods ("#6"), saved where the program's
    // own lists are loaded; without them the curve field would be saved with no list at all.
    if (!StringMappingRegistry::Global().Lookup(CurveField::kCurveMethodsList))
        GlobalStringMappingList::LoadIntoRegistry();
    Titled(new CurveField(kCurveField, list.get()), "Curve", 0);
    // The packed value comes apart by division: 6003 / 100 is 60, a count of 6 with unit digit 0,
    // and the remainder 3 is the day count. In the same way 2203 gives count 2 with unit digit 2.
    Titled(new BasisField(kDaysBasisField, list.get()), "Basis days", 1)->SetIntValue(kDaysBasis);
    Titled(new BasisField(kWeeksBasisField, list.get()), "Basis weeks", 2)->SetIntValue(kWeeksBasis);
    Titled(new BasisField(kYearBasisField, list.get()), "Basis year", 3)->SetIntValue(kYearBasis);
    return list;
}

std::unique_ptr<FieldList> BuildSortedGridScreen() {
    struct Bond {
        const char* name;
        int32_t quantity;
        double price;
    };
    // The columns sort into three different orders, so the rows show which heading was used:
    // ascending, BTP is followed by Gilt and Treasury by quantity, but by Gilt and OAT by price.
    // Keep the row count equal to kSortedGridRows, as a missing entry would leave a null name for
    // SetCellText.
    static const Bond kBonds[kSortedGridRows] = {{"Bund", 25, 101.5},  {"Gilt", 10, 98.25}, {"OAT", 40, 99.75},
                                                 {"BTP", 5, 97.125},   {"Bono", 30, 100.5}, {"Treasury", 15, 102.0}};
    RegisterGridField();
    auto list = std::make_unique<FieldList>(kSortedGridScreen);
    list->SetTitle("Sorted Grid");
    auto* grid = new GridField(kSortedGridField, list.get(), FT_GRIDCONTROL);
    grid->SetRect(4, 4, 300, 170);
    // The size is set first because the calls below address columns 0 to 2 and rows 0 to 5.
    grid->SetNumberCols(3);
    grid->SetNumberRows(kSortedGridRows);
    grid->Grid().SetColumnHeadingHeight(20);
    grid->SetColHeadings("Bond|Qty|Price");
    // Each column's type matches the setter that fills it in the row loop: text, integer, double.
    // Change the two together.
    grid->SetColDataType(0, GridField::kTypeString);
    grid->SetColDataType(1, GridField::kTypeInt);
    grid->SetColDataType(2, GridField::kTypeDouble);
    grid->SetColAlignment(1, CUGCell::UG_ALIGNRIGHT);
    grid->SetColAlignment(2, CUGCell::UG_ALIGNRIGHT);
    grid->SetMultiRowSelect(true);
    for (int col = 0; col < 3; ++col)
        grid->SetColFlagC(col, true);
    for (int row = 0; row < kSortedGridRows; ++row) {
        grid->SetCellText(0, row, kBonds[row].name);
        grid->SetCellInt(1, row, kBonds[row].quantity);
        grid->SetCellDouble(2, row, kBonds[row].price);
    }
    AddCaption(*list, kDropCaptionField, "Dropped rows", 4, 182, 120);
    auto* drop = new EditField(kDropEditField, list.get(), FT_EDIT);
    drop->SetRect(4, 204, 300, 60);
    // The multi-line flag is added to the default style; passing it alone would drop the default
    // flags.
    drop->SetControlStyle(EditField::kDefaultStyle | EditField::ES_MULTILINE);
    drop->SetEnabled(true);
    return list;
}

void PrepareSortedGridImage(FieldList& fields) {
    // The cast gives null both for a missing field and for one that is no grid, and the image is
    // then left as it is.
    auto* grid = dynamic_cast<GridField*>(fields.FindField(kSortedGridField));
    if (!grid)
        return;
    const SortInfo byHeading[] = {{0, SortInfo::kHeadingDirection},
                                  {1, SortInfo::kHeadingDirection},
                                  {2, SortInfo::kHeadingDirection}};
    // The count must match the array above and the three columns set in BuildSortedGridScreen.
    grid->SetSortInfo(byHeading, 3);
}

std::unique_ptr<FieldList> BuildPasteScreen() {
    auto list = std::make_unique<FieldList>(kPasteScreen);
    list->SetTitle("Paste Checks");
    static const char* const kTitles[kPastePriceCount] = {"Price 1", "Price 2", "Price 3"};
    for (int i = 0; i < kPastePriceCount; ++i) {
        auto* price = Titled(new ValueField(kPasteFirstPrice + i, list.get(), FT_DOUBLE), kTitles[i], i);
        price->SetFormat(ValueField::kDefaultDoubleFormat);
        // The values are 100, 101 and 102, and the locked field holds 99.5, so a pasted price
        // shows which field it was copied from.
        price->SetDoubleValue(100.0 + i);
    }
    // Laid out without Titled, which would enable it and place it in the left column. That column
    // ends at 230, so this one starts clear of it at 250.
    auto* locked = new ValueField(kLockedPriceField, list.get(), FT_DOUBLE);
    locked->SetRect(250, 10, 200, ValueField::kValueFieldHeight);
    locked->SetTitle("Locked");
    locked->SetTitleWidth(60);
    locked->SetFormat(ValueField::kDefaultDoubleFormat);
    locked->SetDoubleValue(99.5);
    locked->SetEnabled(false);
    auto* tenor = new ListField(kPasteListField, list.get());
    tenor->SetRect(250, 10 + kInputRowHeight, 200, ValueField::kValueFieldHeight);
    tenor->SetTitle("Tenor");
    tenor->SetTitleWidth(60);
    // Each item pairs a label with an integer; the 30 set next is the one paired with 1M.
    tenor->SetListText("1W=7|1M=30|3M=90");
    tenor->SetIntValue(30);
    tenor->SetEnabled(true);
    auto* frame = new FrameField(kPasteFrameField, list.get(), FT_RAISEDFRAME);
    frame->SetRect(250, 10 + 2 * kInputRowHeight, 200, 40);
    return list;
}

} // namespace TheTovrik::testing::FixtureScreens
