/*
 * Pins down what a FieldList promises its callers: the order and ids of its fields, copying,
 * change masks, colours, the mapping between logical and device coordinates, hit tests, mouse
 * presses, editor widgets and painting. Index 0 is the back of the list and the last index the
 * front. A press begins with OnMouseDown and ends with OnMouseUp, unless the click opens an
 * editor; then the field stays pressed until the widget closes and hands it the value.
 * FakeContainer takes the window's part and records what the list asks of it.
 */
#include "fields/FieldList.h"
#include "FieldTestSupport.h"
#include "fields/BaseField.h"
#include "fields/FieldFilterGeneral.h"
#include "fields/FieldSelection.h"
#include "fields/ListField.h"
#include "lists/StringMapping.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace TheTovrik {
namespace {

using platform::POINT;
using platform::RECT;
using testing::AddField;
using testing::FakeContainer;
using testing::FakeWidget;
using testing::ProbeField;

class FieldListTest : public ::testing::Test {
protected:
    FieldListTest() { list.SetContainer(&container); }
    ~FieldListTest() override { list.SetContainer(nullptr); }

    // Reads the fields from back to front, so the expected vectors below name the front field
    // last.
    std::vector<BaseField*> Order() const {
        std::vector<BaseField*> order;
        for (int i = 0; i < list.GetFieldCount(); ++i)
            order.push_back(list.GetFieldAt(i));
        return order;
    }

    FakeContainer container;
    FieldList list{1};
};

TEST_F(FieldListTest, ANewListHasTheDefaults) {
    FieldList fresh(3);
    EXPECT_EQ(fresh.GetZoom(), 1.0);
    EXPECT_EQ(fresh.GetScrollOffset(), (POINT{0, 0}));
    EXPECT_TRUE(fresh.IsRedraw());
    EXPECT_EQ(fresh.GetLastFocusId(), -1);
    EXPECT_FALSE(fresh.IsApplyingUpdate());
    EXPECT_EQ(fresh.GetRootField().GetType(), FT_LISTROOT);
    EXPECT_EQ(fresh.GetRootField().GetRect(), (RECT{}));
    EXPECT_EQ(fresh.GetRootField().GetFieldList(), nullptr);
    // The list gives a usable colour here, although the root's own value is -1 while none has been
    // set.
    EXPECT_EQ(fresh.GetForeColor(), 51);
    EXPECT_EQ(fresh.GetBackColor(), 43);
    EXPECT_EQ(fresh.GetFieldCount(), 0);
    EXPECT_EQ(fresh.GetFieldAt(0), nullptr);
}

TEST_F(FieldListTest, TwoFieldsUnderOneIdAreBothInTheOrder) {
    ProbeField* first = AddField(list, 5, RECT{});
    ProbeField* second = AddField(list, 5, RECT{});
    EXPECT_EQ(list.GetFieldCount(), 2);
    // The id lookup keeps the field added last, while the order holds both.
    EXPECT_EQ(list.FindField(5), second);
    // Removing the earlier one leaves the later one findable.
    ASSERT_TRUE(list.RemoveField(first));
    delete first;
    EXPECT_EQ(list.FindField(5), second);
    EXPECT_FALSE(list.RemoveField(first));
}

TEST_F(FieldListTest, RemovingAFieldHandsItBack) {
    ProbeField* field = AddField(list, 5, RECT{});
    // Removal takes the field out of the lookup and the order but does not destroy it, so the test
    // deletes it at the end.
    EXPECT_TRUE(list.RemoveFieldById(5));
    EXPECT_FALSE(list.RemoveFieldById(5));
    EXPECT_EQ(list.FindField(5), nullptr);
    EXPECT_EQ(list.IndexOf(field), -1);
    delete field;
}

TEST_F(FieldListTest, ChangeFieldIdRefusesTakenAndUnknownIds) {
    AddField(list, 1, RECT{});
    AddField(list, 2, RECT{});
    EXPECT_FALSE(list.ChangeFieldId(1, 2));
    // Changing 1 to 1 fails too, because the id is already taken by the field itself.
    EXPECT_FALSE(list.ChangeFieldId(1, 1));
    EXPECT_FALSE(list.ChangeFieldId(9, 10));
    EXPECT_TRUE(list.ChangeFieldId(1, 10));
    EXPECT_EQ(list.FindField(1), nullptr);
    EXPECT_NE(list.FindField(10), nullptr);
}

TEST_F(FieldListTest, CountingWithTheDefaultFocusFilter) {
    AddField(list, 1, RECT{});
    AddField(list, 2, RECT{})->SetVisible(false);
    EXPECT_EQ(list.GetFieldCount(FieldList::GetDefaultFocusFilter()), 1);
    EXPECT_EQ(list.GetFieldCount(), 2);
}

TEST_F(FieldListTest, ZOrderOperations) {
    BaseField* a = AddField(list, 1, RECT{});
    BaseField* b = AddField(list, 2, RECT{});
    BaseField* c = AddField(list, 3, RECT{});
    BaseField* d = AddField(list, 4, RECT{});
    // a trades places with the field that follows c, so a, b, c, d becomes d, b, c, a and not b,
    // c, a, d. BringToFront and SendToBack below shift the fields in between instead.
    EXPECT_TRUE(list.PlaceAfter(a, c));
    EXPECT_EQ(Order(), (std::vector<BaseField*>{d, b, c, a}));
    EXPECT_FALSE(list.BringToFront(a));
    EXPECT_TRUE(list.BringToFront(d));
    EXPECT_EQ(Order(), (std::vector<BaseField*>{b, c, a, d}));
    EXPECT_TRUE(list.SendToBack(a));
    EXPECT_EQ(Order(), (std::vector<BaseField*>{a, b, c, d}));
    EXPECT_FALSE(list.SendToBack(a));
    EXPECT_FALSE(list.SendBackward(a));
    EXPECT_TRUE(list.BringForward(a));
    EXPECT_EQ(Order(), (std::vector<BaseField*>{b, a, c, d}));
    EXPECT_FALSE(list.BringForward(d));
    EXPECT_TRUE(list.SendBackward(d));
    EXPECT_EQ(Order(), (std::vector<BaseField*>{b, a, d, c}));
    // Nothing follows c to trade with, so b goes to the end and the rest close up.
    EXPECT_TRUE(list.PlaceAfter(b, c));
    EXPECT_EQ(Order(), (std::vector<BaseField*>{a, d, c, b}));
    BaseField stranger(9, nullptr, FT_CAPTION);
    EXPECT_FALSE(list.PlaceAfter(&stranger, a));
    EXPECT_FALSE(list.PlaceAfter(a, &stranger));
}

TEST_F(FieldListTest, ChangeMasksAreClearedAndCopiedByPosition) {
    BaseField* a = AddField(list, 1, RECT{});
    BaseField* b = AddField(list, 2, RECT{});
    a->SetTitle("x");
    list.GetRootField().SetTitle("root");
    FieldList other(2);
    AddField(other, 1, RECT{})->SetFormat(4);
    // The mask is replaced, not merged: a had its title flag set and ends with the format flag
    // alone. The root's mask is replaced by the other root's empty one.
    list.CopyChangeFlagsFrom(other);
    EXPECT_EQ(a->GetChangeFlags(), FieldFlags().Set(FieldFlags::F_FORMAT));
    EXPECT_TRUE(list.GetRootField().GetChangeFlags().IsEmpty());
    b->SetTitle("y");
    // The other list has no field at b's position, so b keeps its own mask.
    list.CopyChangeFlagsFrom(other);
    EXPECT_TRUE(b->GetChangeFlags().Test(FieldFlags::F_TITLE));
    list.GetRootField().SetTitle("again");
    list.ClearChangeFlags();
    EXPECT_TRUE(a->GetChangeFlags().IsEmpty());
    EXPECT_TRUE(b->GetChangeFlags().IsEmpty());
    EXPECT_TRUE(list.GetRootField().GetChangeFlags().IsEmpty());
}

TEST_F(FieldListTest, ACopyClonesTheFieldsWithEmptyMasks) {
    ProbeField* a = AddField(list, 1, RECT{0, 0, 10, 10});
    a->SetTitle("Bid");
    list.GetRootField().SetTitle("Screen");
    list.SetZoom(1.5);
    list.SetApplyingUpdate(true);
    // The field masks start empty in the copy, but the root keeps its title flag. Zoom and the
    // updating flag go along; the container does not, so the copy has no window until it is given
    // one.
    FieldList copy(list);
    list.SetApplyingUpdate(false);
    ASSERT_EQ(copy.GetFieldCount(), 1);
    BaseField* clone = copy.GetFieldAt(0);
    EXPECT_NE(clone, a);
    EXPECT_EQ(clone->GetFieldList(), &copy);
    EXPECT_EQ(copy.FindField(1), clone);
    EXPECT_EQ(clone->GetTitle(), "Bid");
    EXPECT_TRUE(clone->GetChangeFlags().IsEmpty());
    EXPECT_TRUE(copy.GetRootField().GetChangeFlags().Test(FieldFlags::F_TITLE));
    EXPECT_EQ(copy.GetTitle(), "Screen");
    EXPECT_EQ(copy.GetZoom(), 1.5);
    EXPECT_TRUE(copy.IsApplyingUpdate());
    EXPECT_EQ(copy.GetContainer(), nullptr);
}

TEST_F(FieldListTest, ACopyKeepsTwoFieldsOfOneIdAtTheirPlaces) {
    AddField(list, 1, RECT{});
    BaseField* second = AddField(list, 7, RECT{});
    BaseField* third = AddField(list, 7, RECT{});
    AddField(list, 3, RECT{});
    ASSERT_EQ(list.FindField(7), third);
    // A copy that found its fields by id would meet the field at index 2 for both 7s and lose the
    // one at index 1.
    FieldList copy(list);
    ASSERT_EQ(copy.GetFieldCount(), 4);
    EXPECT_EQ(copy.GetFieldAt(1)->GetId(), 7);
    EXPECT_EQ(copy.GetFieldAt(2)->GetId(), 7);
    EXPECT_EQ(copy.GetFieldAt(3)->GetId(), 3);
    EXPECT_EQ(copy.FindField(7), copy.GetFieldAt(2));
    EXPECT_EQ(copy.GetFieldAt(1)->GetFieldList(), &copy);

    // Masks copied by position come back to the fields they were taken from.
    copy.GetFieldAt(2)->SetFormat(4);
    copy.GetFieldAt(3)->SetTitle("z");
    // Positions 2 and 3 carry flags, which land on the third and fourth fields; the other field
    // with id 7 stays unmarked.
    list.CopyChangeFlagsFrom(copy);
    EXPECT_TRUE(second->GetChangeFlags().IsEmpty());
    EXPECT_EQ(third->GetChangeFlags(), FieldFlags().Set(FieldFlags::F_FORMAT));
    EXPECT_TRUE(list.GetFieldAt(3)->GetChangeFlags().Test(FieldFlags::F_TITLE));
}

TEST_F(FieldListTest, ACopyHasItsOwnStringMappingsSharedAmongItsFields) {
    auto* own = new ListField(4, &list);
    auto* sharing = new ListField(5, &list);
    own->SetListText("Bid|Ask");
    // The text @4 names the table of field 4, so both fields use one table.
    ASSERT_TRUE(sharing->SetListText("@4"));
    StringMappingRef global = MakeStringMappingCell(std::make_unique<StringMapping>("Act|360"));
    // The same cell is set in the list and in the global registry. A copy must share such a table,
    // while the list's own table under 4 must be cloned once and used by both copied fields.
    list.GetStringMappings().SetAt(9, global);
    StringMappingRegistry::Global().SetAt(9, global);

    FieldList copy(list);
    auto* copiedOwn = dynamic_cast<ListField*>(copy.FindField(4));
    auto* copiedSharing = dynamic_cast<ListField*>(copy.FindField(5));
    ASSERT_TRUE(copiedOwn && copiedSharing);
    ASSERT_NE(copy.GetStringMappings().Lookup(4), nullptr);
    EXPECT_NE(copy.GetStringMappings().Lookup(4), list.GetStringMappings().Lookup(4));
    EXPECT_EQ(copiedOwn->GetStringMapping(), copiedSharing->GetStringMapping());
    EXPECT_EQ(copy.GetStringMappings().Lookup(9), global->Get());

    // A new table in the copy reaches the copy's sharing field, not the source.
    EXPECT_TRUE(copiedOwn->SetListText("Buy|Sell"));
    std::string text;
    copiedSharing->GetListText(text);
    EXPECT_EQ(text, "Buy|Sell");
    own->GetListText(text);
    EXPECT_EQ(text, "Bid|Ask");
    // The registry outlives the test, so an entry left in it would show up in later ones.
    StringMappingRegistry::Global().Remove(9);
}

TEST_F(FieldListTest, TheSchemeFollowsTheListId) {
    // Drops the repaint recorded when the fixture set the container, so the counts below start at
    // 0.
    container.ClearRecords();
    list.SetListId(9);
    EXPECT_EQ(container.invalidatedAll, 1);
    EXPECT_EQ(list.GetBackgroundColorIndex(), 72);
    EXPECT_EQ(list.GetForegroundColorIndex(), 80);
    list.SetListId(9);
    EXPECT_EQ(container.invalidatedAll, 1);
    EXPECT_TRUE(list.SetBackgroundColorIndex(75));
    EXPECT_EQ(list.GetBackgroundColorIndex(), 75);
    // 75 was kept as the list's own colour, but after 70 the getter gives the scheme's 72 again.
    list.SetBackgroundColorIndex(70);
    EXPECT_EQ(list.GetBackgroundColorIndex(), 72);
    // With image-type colours the root's image type picks the scheme.
    list.GetRootField().SetImageType(3);
    ColorManager::Instance().SetPrintMode(1);
    EXPECT_EQ(list.GetBackgroundColorIndex(), 74);
    EXPECT_EQ(list.GetForegroundColorIndex(), 82);
    // ColorManager is one shared instance, so the print mode must go back to 0 or later tests
    // would read other colours.
    ColorManager::Instance().SetPrintMode(0);
    EXPECT_EQ(list.GetBackgroundColorIndex(), 72);
}

TEST_F(FieldListTest, DefaultsChangeThroughTheRootAndRepaintTheList) {
    container.ClearRecords();
    EXPECT_TRUE(list.SetForeColor(5));
    EXPECT_FALSE(list.SetForeColor(5));
    EXPECT_EQ(container.invalidatedAll, 1);
    EXPECT_TRUE(list.SetFontSize(20));
    EXPECT_TRUE(list.SetFontName("Courier"));
    EXPECT_TRUE(list.SetFontType(1));
    EXPECT_TRUE(list.SetFontStyle(8));
    EXPECT_TRUE(list.SetTitle("Rates"));
    EXPECT_EQ(list.GetFontSize(), 20);
    EXPECT_EQ(list.GetFontName(), "Courier");
    EXPECT_EQ(list.GetFontType(), 1);
    EXPECT_EQ(list.GetFontStyle(), 8);
    EXPECT_EQ(list.GetTitle(), "Rates");
    EXPECT_EQ(list.GetForeColor(), 5);
    // One repaint for the colour and one for each of the five changes after it, 6 in all; the
    // repeated SetForeColor adds none.
    EXPECT_EQ(container.invalidatedAll, 6);
}

TEST_F(FieldListTest, ZoomAndOriginMapLogicalToDevice) {
    list.SetZoom(1.5);
    list.SetScrollOffset(10, 20);
    // The right edge is 131 x 1.5 = 196.5, rounded to 197, plus the offset 10. Going back, 197 /
    // 1.5 = 131.33 gives 131 again.
    EXPECT_EQ(list.LogicalToDeviceRect(RECT{0, 0, 131, 14}), (RECT{10, 20, 207, 41}));
    EXPECT_EQ(list.DeviceToLogicalPoint(POINT{207, 41}), (POINT{131, 14}));
    EXPECT_EQ(list.DeviceToLogicalRect(RECT{10, 20, 207, 41}), (RECT{0, 0, 131, 14}));
    // A size is scaled without the offset: 4.5 becomes 5 and 7.5 becomes 8.
    EXPECT_EQ(list.ScaleToDevice(platform::SIZE{3, 5}), (platform::SIZE{5, 8}));
    // Halves round away from zero, so -2.5 gives -3 where adding 0.5 and cutting would give -2.
    EXPECT_EQ(FieldList::RoundToInt(-2.5), -3);
    EXPECT_EQ(FieldList::RoundToInt(2.5), 3);
    EXPECT_EQ(FieldList::RoundToInt(-2.4), -2);
}

TEST_F(FieldListTest, ZoomAndScrollMoveTheControls) {
    ProbeField* control = AddField(list, 1, RECT{10, 20, 30, 40});
    control->control = true;
    AddField(list, 2, RECT{10, 20, 30, 40});
    EXPECT_TRUE(list.SetZoom(1.5));
    EXPECT_FALSE(list.SetZoom(1.5));
    EXPECT_TRUE(list.SetScrollOffset(3, 4));
    EXPECT_FALSE(list.SetScrollOffset(3, 4));
    EXPECT_EQ(control->moves, (std::vector<RECT>{{15, 30, 45, 60}, {13, 24, 33, 44}}));
}

TEST_F(FieldListTest, InvalidationIsConvertedAndHeldWhileRedrawIsOff) {
    list.SetZoom(2.0);
    container.ClearRecords();
    const RECT rect{1, 2, 3, 4};
    list.InvalidateRect(&rect);
    EXPECT_EQ(container.invalidated, (std::vector<RECT>{RECT{2, 4, 6, 8}}));
    // SetRedraw returns the state it replaces, so a caller can put it back.
    EXPECT_TRUE(list.SetRedraw(false));
    list.InvalidateRect(&rect);
    list.InvalidateRect(nullptr);
    EXPECT_FALSE(list.SetRedraw(true));
    // What was asked for while redraw was off is dropped, not kept for later: turning it on
    // repaints nothing, so the caller has to invalidate again.
    EXPECT_EQ(container.invalidated.size(), 1u);
    EXPECT_EQ(container.invalidatedAll, 0);
}

TEST_F(FieldListTest, TheExtentRepeatsTheMarginOfTheFields) {
    AddField(list, 1, RECT{20, 10, 100, 30});
    AddField(list, 2, RECT{50, 40, 200, 50});
    AddField(list, 3, RECT{0, 0, 500, 500})->SetVisible(false);
    AddField(list, 4, RECT{0, 0, 0, 900});
    // The least left and top, 20 and 10, are repeated at the far edges: 200 + 20 = 220 and 50 + 10
    // = 60. The hidden field and the one with no width do not count, or the height would reach
    // 900.
    EXPECT_EQ(list.GetExtent(), (platform::SIZE{220, 60}));
    list.GetRootField().SetWidth(300);
    EXPECT_EQ(list.GetExtent(), (platform::SIZE{300, 60}));
    list.GetRootField().SetHeight(80);
    EXPECT_EQ(list.GetExtent(), (platform::SIZE{300, 80}));
    EXPECT_EQ(FieldList(2).GetExtent(), (platform::SIZE{0, 0}));
}

// A banner placed past the top left corner, as the dialogs place theirs, bleeds off the right and
// bottom alike; the fields that start inside still fit whole.
TEST_F(FieldListTest, APictureBleedingOffTheEdgesNeverCutsTheFieldsInside) {
    AddField(list, 1, RECT{-3, -3, 581, 220});
    // Here the margin is -3, giving 581 - 3 = 578 and 220 - 3 = 217.
    EXPECT_EQ(list.GetExtent(), (platform::SIZE{578, 217}));
    AddField(list, 2, RECT{334, 298, 574, 318});
    // The new field starts inside, so its bottom edge at 318 counts in full and is not cut to 315.
    EXPECT_EQ(list.GetExtent(), (platform::SIZE{578, 318}));
    AddField(list, 3, RECT{470, 231, 580, 281});
    EXPECT_EQ(list.GetExtent(), (platform::SIZE{580, 318}));
}

TEST_F(FieldListTest, HitTestsTakeTheTopmostAcceptedField) {
    ProbeField* under = AddField(list, 1, RECT{0, 0, 50, 50});
    ProbeField* over = AddField(list, 2, RECT{10, 10, 30, 30});
    EXPECT_EQ(list.HitTest(POINT{15, 15}, nullptr), over);
    // Right and bottom edges lie outside a field: x = 30 misses the upper field, which ends there,
    // and x = 50 misses both.
    EXPECT_EQ(list.HitTest(POINT{30, 15}, nullptr), under);
    EXPECT_EQ(list.HitTest(POINT{50, 15}, nullptr), nullptr);
    over->SetEnabled(false);
    EXPECT_EQ(list.HitTest(POINT{15, 15}, FieldList::GetDefaultFocusFilter()), under);

    // Fields come from back to front, and no hit gives null, not an empty selection. The disabled
    // field still counts because no filter is passed.
    std::unique_ptr<FieldSelection> at = list.GetFieldsAtPoint(POINT{15, 15}, nullptr);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->GetCount(), 2);
    EXPECT_EQ(at->GetAt(0), under);
    EXPECT_EQ(list.GetFieldsAtPoint(POINT{60, 60}, nullptr), nullptr);

    // With true the field must lie wholly inside; with false it is enough to overlap, and sharing
    // only an edge is no overlap.
    std::unique_ptr<FieldSelection> inside = list.GetFieldsInRect(RECT{10, 10, 30, 30}, true, nullptr);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->GetCount(), 1);
    EXPECT_EQ(inside->GetAt(0), over);
    std::unique_ptr<FieldSelection> touching = list.GetFieldsInRect(RECT{30, 30, 40, 40}, false, nullptr);
    ASSERT_NE(touching, nullptr);
    EXPECT_EQ(touching->GetCount(), 1);
    EXPECT_EQ(touching->GetAt(0), under);
    EXPECT_EQ(list.GetFieldsInRect(RECT{50, 0, 60, 10}, false, nullptr), nullptr);
}

TEST_F(FieldListTest, SortingASelectionBringsItIntoListOrder) {
    BaseField* a = AddField(list, 1, RECT{0, 20, 10, 30});
    BaseField* b = AddField(list, 2, RECT{0, 0, 10, 10});
    BaseField* c = AddField(list, 3, RECT{5, 0, 10, 10});
    BaseField stranger(9, nullptr, FT_CAPTION);
    FieldSelection selection;
    selection.Add(c);
    selection.Add(&stranger);
    selection.Add(a);
    // The result is 1 when the order changed and 0 when it was already right. A field that is not
    // in the list goes last.
    EXPECT_EQ(list.SortSelection(selection), 1);
    EXPECT_TRUE(selection.IsInListOrder());
    EXPECT_EQ(selection.GetAt(0), a);
    EXPECT_EQ(selection.GetAt(1), c);
    EXPECT_EQ(selection.GetAt(2), &stranger);
    EXPECT_EQ(list.SortSelection(selection), 0);

    // Compares by top first and then by left: b and c share top 0, so left 0 against 5 decides.
    // Once both start at the same point, c still comes after b instead of equal.
    EXPECT_EQ(list.FieldGeometryCompare(b, c), -1);
    EXPECT_EQ(list.FieldGeometryCompare(a, b), 1);
    EXPECT_EQ(list.FieldGeometryCompare(b, b), 0);
    c->SetLeft(0);
    EXPECT_EQ(list.FieldGeometryCompare(c, b), 1);
}

// Both fields are disabled with clickCapture set, yet only the integer field takes the press, so
// the field's type counts as well.
TEST_F(FieldListTest, ThePressOnADisabledFieldNeedsClickCapture) {
    ProbeField* value = AddField(list, 1, RECT{0, 0, 50, 20}, FT_INTEGER);
    value->SetEnabled(false);
    value->clickCapture = true;
    ProbeField* caption = AddField(list, 2, RECT{0, 30, 50, 50});
    caption->SetEnabled(false);
    caption->clickCapture = true;

    list.OnMouseDown(0, 10, 10, nullptr);
    EXPECT_TRUE(container.capture);
    EXPECT_EQ(list.GetPressedField(), value);
    EXPECT_TRUE(value->IsHighlighted());
    EXPECT_EQ(list.OnMouseUp(0, 10, 10, true), value);
    EXPECT_FALSE(container.capture);
    EXPECT_EQ(value->clicks, 1);
    EXPECT_FALSE(value->IsHighlighted());
    EXPECT_EQ(container.events, std::vector<BaseField*>{value});

    list.OnMouseDown(0, 10, 40, nullptr);
    EXPECT_EQ(list.GetPressedField(), nullptr);
    EXPECT_EQ(list.OnMouseUp(0, 10, 40, true), nullptr);
    EXPECT_EQ(caption->clicks, 0);
    EXPECT_EQ(container.openDCs, 0);
}

TEST_F(FieldListTest, APressFollowsTheMouseToAnotherField) {
    ProbeField* first = AddField(list, 1, RECT{0, 0, 50, 20});
    ProbeField* second = AddField(list, 2, RECT{60, 0, 110, 20});
    list.OnMouseDown(0, 10, 10, nullptr);
    // The press moves on with the mouse, and the release clicks the field it is over, not the one
    // where it began.
    list.OnMouseMove(0, 70, 10);
    EXPECT_FALSE(first->IsHighlighted());
    EXPECT_TRUE(second->IsHighlighted());
    EXPECT_EQ(list.OnMouseUp(0, 70, 10, true), second);
    EXPECT_EQ(first->clicks, 0);
    EXPECT_EQ(second->clicks, 1);
}

TEST_F(FieldListTest, AReleaseOutsideThePressedFieldClicksNothing) {
    ProbeField* field = AddField(list, 1, RECT{0, 0, 50, 20});
    list.OnMouseDown(0, 10, 10, nullptr);
    container.capture = false;
    // Without the capture a move changes nothing.
    list.OnMouseMove(0, 100, 100);
    EXPECT_TRUE(field->IsHighlighted());
    // Even without the capture a release has to end the press and take away the highlight, or the
    // field would stay lit.
    EXPECT_EQ(list.OnMouseUp(0, 100, 100, true), nullptr);
    EXPECT_EQ(field->clicks, 0);
    EXPECT_FALSE(field->IsHighlighted());
    EXPECT_EQ(list.GetPressedField(), nullptr);
    EXPECT_TRUE(container.events.empty());
}

TEST_F(FieldListTest, AClickThatOpensAnEditorKeepsThePress) {
    ProbeField* field = AddField(list, 1, RECT{0, 0, 50, 20});
    FakeWidget widget;
    ASSERT_TRUE(widget.Create(nullptr, RECT{0, 0, 20, 20}, "editor", false));
    field->widgetOnClick = &widget;
    list.OnMouseDown(0, 10, 10, nullptr);
    EXPECT_EQ(list.OnMouseUp(0, 10, 10, true), field);
    // The press outlives the click because the pressed field is the one that takes the editor's
    // value when it closes.
    EXPECT_EQ(list.GetPressedField(), field);
    EXPECT_EQ(list.GetActiveWidget(), &widget);
    EXPECT_TRUE(field->accepted.empty());

    list.CloseActiveWidget(true);
    EXPECT_EQ(widget.closes, 1);
    EXPECT_EQ(field->accepted, std::vector<platform::Window*>{&widget});
    EXPECT_EQ(list.GetActiveWidget(), nullptr);
    EXPECT_EQ(list.GetPressedField(), nullptr);
}

TEST_F(FieldListTest, ALockedContainerNeverTakesTheEditorValue) {
    ProbeField* field = AddField(list, 1, RECT{0, 0, 50, 20});
    FakeWidget widget;
    field->widgetOnClick = &widget;
    ASSERT_TRUE(list.ActivateField(field));
    container.locked = true;
    // ReleaseActiveWidget hands the widget back and forgets it, so a second call gives null. While
    // the container is locked the value is not taken even though true asks for it.
    EXPECT_EQ(list.ReleaseActiveWidget(true), &widget);
    EXPECT_TRUE(field->accepted.empty());
    EXPECT_TRUE(container.events.empty());
    EXPECT_EQ(list.ReleaseActiveWidget(true), nullptr);
}

TEST_F(FieldListTest, AnEditorClosingWithoutAPressedFieldIsForgottenAndGivesNoValue) {
    ProbeField* field = AddField(list, 1, RECT{0, 0, 50, 20});
    FakeWidget widget;
    // Set directly, without a press, so no field is there to take the value on release.
    list.SetActiveWidget(&widget);
    EXPECT_EQ(list.ReleaseActiveWidget(true), &widget);
    EXPECT_EQ(list.GetActiveWidget(), nullptr);
    EXPECT_TRUE(field->accepted.empty());
    EXPECT_TRUE(container.events.empty());
}

TEST_F(FieldListTest, ADoubleClickAsksThePressedField) {
    ProbeField* field = AddField(list, 1, RECT{0, 0, 50, 20});
    field->release = false;
    EXPECT_FALSE(list.OnDoubleClick(0, 10, 10));
    list.OnMouseDown(0, 10, 10, nullptr);
    EXPECT_FALSE(list.OnDoubleClick(0, 10, 10));
    // The double click lets the capture go but keeps the press, so the second one still finds the
    // field.
    EXPECT_FALSE(container.capture);
    field->release = true;
    EXPECT_TRUE(list.OnDoubleClick(0, 10, 10));
    list.OnMouseUp(0, 10, 10, false);
    EXPECT_EQ(field->clicks, 0);
    EXPECT_TRUE(container.events.empty());
}

TEST_F(FieldListTest, ActivationIsRefusedWhileAPressIsOn) {
    ProbeField* field = AddField(list, 1, RECT{0, 0, 50, 20});
    EXPECT_FALSE(list.ActivateField(nullptr));
    list.OnMouseDown(0, 10, 10, nullptr);
    EXPECT_FALSE(list.ActivateField(field));
    list.OnMouseUp(0, 10, 10, true);
    EXPECT_TRUE(list.ActivateField(field));
    // One click from the mouse release and one from the activation. No editor opened, so no press
    // is left behind.
    EXPECT_EQ(field->clicks, 2);
    EXPECT_EQ(list.GetPressedField(), nullptr);
}

TEST_F(FieldListTest, RemovingThePressedFieldEndsThePress) {
    ProbeField* field = AddField(list, 1, RECT{0, 0, 50, 20});
    list.OnMouseDown(0, 10, 10, nullptr);
    // The list must drop its pointer to the pressed field here: the caller may delete the field,
    // and a mouse release can still follow.
    ASSERT_TRUE(list.RemoveField(field));
    EXPECT_EQ(list.GetPressedField(), nullptr);
    EXPECT_EQ(list.OnMouseUp(0, 10, 10, true), nullptr);
    delete field;
}

TEST_F(FieldListTest, TheBackgroundLeavesOutOpaqueFields) {
    ProbeField* chart = AddField(list, 1, RECT{10, 10, 30, 30});
    chart->opaque = true;
    auto dc = container.CreateClientDC();
    // A colour other than the background, so pixels the list leaves alone can be told apart.
    dc->FillRect(RECT{0, 0, 100, 100}, platform::Brush(0x123456));
    const RECT area{0, 0, 100, 100};
    list.PaintBackground(*dc, &area);
    const platform::COLORREF background = ColorManager::Instance().GetColor(list.GetBackgroundColorIndex());
    EXPECT_EQ(container.At(5, 5), background);
    EXPECT_EQ(container.At(99, 99), background);
    EXPECT_EQ(container.At(20, 20), 0x123456u);
    chart->opaque = false;
    // The same DC is used again: had the first call left the opaque field cut out of it, this area
    // would stay unpainted.
    list.PaintBackground(*dc, &area);
    EXPECT_EQ(container.At(20, 20), background);
    container.ReleaseClientDC(std::move(dc));
}

TEST_F(FieldListTest, PaintingPaintsTheVisibleFieldsAndKeepsTheDefaults) {
    ProbeField* shown = AddField(list, 1, RECT{0, 0, 40, 20});
    shown->SetTitleBackColor(184);
    ProbeField* hidden = AddField(list, 2, RECT{50, 0, 90, 20});
    hidden->SetTitleBackColor(184);
    hidden->SetVisible(false);
    auto dc = container.CreateClientDC();
    dc->FillRect(RECT{0, 0, 100, 100}, platform::Brush(0xFFFFFF));
    list.Paint(*dc);
    EXPECT_EQ(container.At(10, 10), ColorManager::Instance().GetColor(184));
    EXPECT_EQ(container.At(60, 10), 0xFFFFFFu);
    // Painting resolves the default colours without writing them into the root, which still holds
    // -1.
    EXPECT_EQ(list.GetRootField().GetForeColor(), -1);
    container.ReleaseClientDC(std::move(dc));
}

TEST_F(FieldListTest, TheInterfaceLoaderComesFromTheContainerOrTheSharedDefault) {
    InterfaceLoader* shared = list.GetInterfaceLoader();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(FieldList(2).GetInterfaceLoader(), shared);
}

TEST_F(FieldListTest, SettingAContainerRepaintsTheOldAndTheNewWindow) {
    FakeContainer other;
    container.ClearRecords();
    list.SetContainer(&other);
    EXPECT_EQ(container.invalidatedAll, 1);
    EXPECT_EQ(other.invalidatedAll, 1);
    EXPECT_EQ(list.GetContainer(), &other);
    // The local container ends with this test while the list lives on in the fixture, so the list
    // has to leave it first.
    list.SetContainer(&container);
}

TEST_F(FieldListTest, ButtonActionsReachTheContainer) {
    ProbeField* field = AddField(list, 1, RECT{0, 0, 50, 20});
    list.OnMouseDown(0, 10, 10, nullptr);
    // The action is reported for the pressed field, so a press has to be on.
    EXPECT_TRUE(list.NotifyButtonAction());
    EXPECT_EQ(container.buttons, std::vector<BaseField*>{field});
    list.OnMouseUp(0, 10, 10, false);
}

// Built without the fixture because here the container must go before the list, with no
// SetContainer(nullptr) from the test.
TEST(FieldListContainerTest, AContainerThatWentWithoutLettingGoIsNoContainer) {
    FieldList list(1);
    auto* field = new ProbeField(1, &list);
    field->SetRect(0, 0, 50, 20);
    field->SetEnabled(true);
    auto window = std::make_unique<platform::Window>();
    auto container = std::make_unique<testing::FakeContainer>();
    container->window = window.get();
    list.SetContainer(container.get());
    EXPECT_EQ(list.GetContainer(), container.get());
    // A dialog showing a list it does not own ends.
    window.reset();
    container.reset();
    EXPECT_EQ(list.GetContainer(), nullptr);
    EXPECT_EQ(list.GetWindow(), nullptr);
    // These calls must do nothing rather than reach the destroyed container.
    list.InvalidateRect(nullptr);
    list.OnMouseDown(0, 10, 10, nullptr);
    EXPECT_EQ(list.OnMouseUp(0, 10, 10, true), nullptr);
}

} // namespace
} // namespace TheTovrik
