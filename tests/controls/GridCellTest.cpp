/*
 * Checks how a grid cell stores its properties and reports what changed. A cell keeps two bit
 * masks: one says which properties are set, the other which have changed since ClearChanges.
 * Setters are called twice with the same value to show that only a real difference marks a change.
 * Copying and merging between cells are tested for both masks and for the text that a value state
 * puts in place of the stored one.
 */
#include "controls/GridCell.h"

#include "util/KQException.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

// The stored cell keeps "42" throughout. The replacement text appears in the cell that is copied
// into: state 0 leaves the text, 1 blanks it, 2 gives "N/A" and 3 gives "Error".
TEST(GridCellTest, ValueStateCopiedIntoADisplayCellShowsItsText) {
    struct Case {
        int state;
        const char* shown;
    };
    for (const Case& c : {Case{0, "42"}, Case{1, ""}, Case{2, "N/A"}, Case{3, "Error"}}) {
        CUGCell stored;
        stored.SetText("42");
        stored.SetValueState(c.state);
        CUGCell shown;
        shown.CopyFrom(&stored);
        EXPECT_EQ(shown.GetText(), c.shown) << c.state;
    }
}

TEST(GridCellTest, SettingTextAfterAStateShowsTheTextAgainAndKeepsTheState) {
    CUGCell stored;
    stored.SetValueState(CUGCell::VALUESTATE_NA);
    stored.SetText("7");
    // Setting a text takes back the property bit but not the state's value. The copy goes by the
    // bit, so it shows "7" although the state still reads as not available.
    EXPECT_FALSE(stored.IsPropertySet(CUGCell::UGCELL_VALUESTATE_SET));
    EXPECT_EQ(stored.GetValueState(), CUGCell::VALUESTATE_NA);
    CUGCell shown;
    shown.CopyFrom(&stored);
    EXPECT_EQ(shown.GetText(), "7");
}

TEST(GridCellTest, SameBackColourTwiceMarksTheChangeOnlyOnce) {
    CUGCell cell;
    cell.SetBackColor(0x112233);
    EXPECT_TRUE(cell.IsPropertySet(CUGCell::UGCELL_BACKCOLOR_SET));
    EXPECT_EQ(cell.GetChangedMask(), CUGCell::CHANGED_BACKCOLOR);
    // Clears only the record of changes. The colour and its property bit stay, so the second call
    // finds the same value and marks nothing.
    cell.ClearChanges();
    cell.SetBackColor(0x112233);
    EXPECT_TRUE(cell.IsPropertySet(CUGCell::UGCELL_BACKCOLOR_SET));
    EXPECT_EQ(cell.GetChangedMask(), 0u);
}

// A new cell already has state 0, so setting it is no difference and touches neither mask.
TEST(GridCellTest, NormalValueStateOnANewCellSetsNothing) {
    CUGCell cell;
    cell.SetValueState(0);
    EXPECT_FALSE(cell.IsPropertySet(CUGCell::UGCELL_VALUESTATE_SET));
    EXPECT_EQ(cell.GetChangedMask(), 0u);
}

TEST(GridCellTest, EachSetterMarksItsChangedBitOnlyWhenTheValueDiffers) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*set)(CUGCell&);
        uint32_t bit;
        uint32_t property;
    };
    const Case cases[] = {
        {"text", [](CUGCell& c) { c.SetText("a"); }, CUGCell::CHANGED_VALUE, CUGCell::UGCELL_TEXT_SET},
        {"value type", [](CUGCell& c) { c.SetValueType(11); }, CUGCell::CHANGED_VALUETYPE,
         CUGCell::UGCELL_VALUETYPE_SET},
        {"text colour", [](CUGCell& c) { c.SetTextColor(5); }, CUGCell::CHANGED_TEXTCOLOR,
         CUGCell::UGCELL_TEXTCOLOR_SET},
        {"border", [](CUGCell& c) { c.SetBorderStyle(3); }, CUGCell::CHANGED_BORDERSTYLE,
         CUGCell::UGCELL_BORDERSTYLE_SET},
        {"alignment", [](CUGCell& c) { c.SetAlignment(4); }, CUGCell::CHANGED_ALIGNMENT,
         CUGCell::UGCELL_ALIGNMENT_SET},
        {"prop b", [](CUGCell& c) { c.SetPropB(9); }, CUGCell::CHANGED_PROPB, CUGCell::UGCELL_PROPB_SET},
        {"state", [](CUGCell& c) { c.SetValueState(3); }, CUGCell::CHANGED_VALUESTATE,
         CUGCell::UGCELL_VALUESTATE_SET},
        {"edit", [](CUGCell& c) { c.SetEditOnDoubleClick(true); }, CUGCell::CHANGED_EDITDBLCLICK,
         CUGCell::UGCELL_EDITDBLCLICK_SET},
        {"cell type", [](CUGCell& c) { c.SetCellType(4); }, CUGCell::CHANGED_CELLTYPE,
         CUGCell::UGCELL_CELLTYPE_SET},
        {"cell type ex", [](CUGCell& c) { c.SetCellTypeEx(32); }, CUGCell::CHANGED_CELLTYPEEX,
         CUGCell::UGCELL_CELLTYPEEX_SET},
    };
    for (const Case& c : cases) {
        // A new cell for each case. The mask is compared as a whole, so a setter that also marked
        // some other property would fail.
        CUGCell cell;
        c.set(cell);
        EXPECT_EQ(cell.GetChangedMask(), c.bit) << c.name;
        EXPECT_TRUE(cell.IsPropertySet(c.property)) << c.name;
        cell.ClearChanges();
        // The same setter with the same value again, which must leave the cleared mask at zero.
        c.set(cell);
        EXPECT_EQ(cell.GetChangedMask(), 0u) << c.name;
    }
}

TEST(GridCellTest, NumbersFormatWithTheirDecimals) {
    CUGCell cell;
    cell.SetNumber(1.5);
    EXPECT_EQ(cell.GetText(), "1.500000");
    EXPECT_EQ(cell.GetDataType(), CUGCell::UGCELLDATA_NUMBER);
    cell.SetNumberDecimals(2);
    cell.ClearChanges();
    // The number is the same as before, but with two decimals its text goes from "1.500000" to
    // "1.50", and that counts as a changed value. Changes were cleared after the decimals were
    // set, so the mask shows this call alone. The third call yields the same text and marks
    // nothing.
    cell.SetNumber(1.5);
    EXPECT_EQ(cell.GetText(), "1.50");
    EXPECT_EQ(cell.GetChangedMask(), CUGCell::CHANGED_VALUE);
    cell.ClearChanges();
    cell.SetNumber(1.5);
    EXPECT_EQ(cell.GetChangedMask(), 0u);
}

TEST(GridCellTest, DoubleValueMarksTheValueWhenTheNumberDiffers) {
    CUGCell cell;
    // The text is given along with the number and not formatted from it. The same pair a second
    // time is no change.
    cell.SetDoubleValue(2.0, "2");
    EXPECT_EQ(cell.GetChangedMask(), CUGCell::CHANGED_VALUE);
    EXPECT_TRUE(cell.IsPropertySet(CUGCell::UGCELL_DOUBLEVALUE_SET));
    cell.ClearChanges();
    cell.SetDoubleValue(2.0, "2");
    EXPECT_EQ(cell.GetChangedMask(), 0u);
}

TEST(GridCellTest, NullTextIsAProgramError) {
    CUGCell cell;
    // A null text is reported by an exception and not treated as an empty one.
    EXPECT_THROW(cell.SetText(nullptr), ValueException);
}

TEST(GridCellTest, CopiesReplaceMasksAndMergesAddThem) {
    CUGCell source;
    source.SetTextColor(1);
    source.SetExtraText("extra");
    source.SetGroupKey(7);
    CUGCell dest;
    dest.SetBackColor(2);
    // Merging keeps what the target had and adds the source's bits, so both colours are marked.
    // The extra text and the group key come along too, but neither shows in the changed mask.
    dest.MergeFrom(&source);
    EXPECT_TRUE(dest.IsPropertySet(CUGCell::UGCELL_BACKCOLOR_SET));
    EXPECT_TRUE(dest.IsPropertySet(CUGCell::UGCELL_TEXTCOLOR_SET));
    EXPECT_EQ(dest.GetChangedMask(), CUGCell::CHANGED_BACKCOLOR | CUGCell::CHANGED_TEXTCOLOR);
    EXPECT_EQ(dest.GetExtraText(), "extra");
    EXPECT_EQ(dest.GetGroupKey(), 7);

    CUGCell copy;
    copy.SetBackColor(2);
    // Here the cell called is the source, the reverse of CopyFrom and MergeFrom. The copy takes
    // over the source's masks whole, so the background bit set just before is lost.
    source.CopyInto(&copy);
    EXPECT_FALSE(copy.IsPropertySet(CUGCell::UGCELL_BACKCOLOR_SET));
    EXPECT_EQ(copy.GetChangedMask(), CUGCell::CHANGED_TEXTCOLOR);
    EXPECT_EQ(copy.GetTextColor(), 1u);
}

// Each property first gets a value other than its default, so the zeros afterwards come from
// ClearAll. Unlike ClearChanges, it resets the values and the property bits as well as the changed
// mask.
TEST(GridCellTest, ClearAllZeroesTheAddedProperties) {
    CUGCell cell;
    cell.SetValueType(12);
    cell.SetPropB(3);
    cell.SetDoubleValue(4.0, "4");
    cell.SetValueState(2);
    cell.SetEditOnDoubleClick(true);
    cell.SetGroupKey(5);
    cell.ClearAll();
    EXPECT_EQ(cell.GetPropertyFlags(), 0u);
    EXPECT_EQ(cell.GetChangedMask(), 0u);
    EXPECT_EQ(cell.GetValueType(), 0);
    EXPECT_EQ(cell.GetPropB(), 0);
    EXPECT_EQ(cell.GetDoubleValue(), 0.0);
    EXPECT_EQ(cell.GetValueState(), 0);
    EXPECT_FALSE(cell.GetEditOnDoubleClick());
    EXPECT_EQ(cell.GetGroupKey(), 0);
}

} // namespace
} // namespace TheTovrik
