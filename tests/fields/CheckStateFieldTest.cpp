/*
 * Checks that check box and radio button fields work both as plain data holders and as owners of a
 * window control. Fields are made through BaseField::Create into the fixture's list, given values,
 * and then in most tests turned into controls with CreateControl. The fake factory records what
 * reaches a control, and the fake container records the events that user input raises. A test that
 * reads factory.Last() sees the newest creation, so the order of the CreateControl calls matters.
 */
#include "FakeControlFactory.h"
#include "FieldTestSupport.h"
#include "fields/CheckboxField.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/RadioButtonField.h"

#include <gtest/gtest.h>

#include <memory>

namespace TheTovrik {
namespace {

using platform::RECT;
using testing::FakeContainer;
using testing::FakeControlFactory;

class CheckStateFieldTest : public ::testing::Test {
protected:
    CheckStateFieldTest() { list.SetContainer(&container); }
    // This body runs while the members are still alive, so the list lets go of the container
    // before either is destroyed.
    ~CheckStateFieldTest() override { list.SetContainer(nullptr); }

    // The cast gives null if the factory makes another class for this type. No test here deletes
    // the result. The default ids 1 and 2 keep one check box and one radio button apart in the
    // same list.
    CheckboxField* MakeCheck(int32_t id = 1) {
        return dynamic_cast<CheckboxField*>(BaseField::Create(FT_CHECKBOX, id, &list));
    }
    RadioButtonField* MakeRadio(int32_t id = 2) {
        return dynamic_cast<RadioButtonField*>(BaseField::Create(FT_RADIOBUTTON, id, &list));
    }

    // Declared first and so destroyed last: the fields and their controls are gone before the
    // factory that made them.
    FakeControlFactory factory;
    FakeContainer container;
    platform::Window containerWindow;
    FieldList list{1};
};

TEST_F(CheckStateFieldTest, NewFieldsAreUncheckedWithTheirCaptionAndSize) {
    CheckboxField* check = MakeCheck();
    RadioButtonField* radio = MakeRadio();
    ASSERT_NE(check, nullptr);
    ASSERT_NE(radio, nullptr);
    // The casts give both pointers one common type, which the braced list needs.
    for (BaseField* field : {static_cast<BaseField*>(check), static_cast<BaseField*>(radio)}) {
        EXPECT_EQ(field->GetIntValue(), 0);
        EXPECT_EQ(field->GetWidth(), 75);
        EXPECT_EQ(field->GetHeight(), 23);
        EXPECT_FALSE(field->HasControl());
        EXPECT_EQ(field->GetControlWindow(), nullptr);
        EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
    }
    EXPECT_EQ(check->GetText(), "Check");
    EXPECT_EQ(radio->GetText(), "Radio");
    EXPECT_EQ(check->GetValueType(), BaseField::kValueInteger);
    EXPECT_EQ(radio->GetValueType(), BaseField::kValueNone);
    // Creating a field makes no control. That happens only in CreateControl.
    EXPECT_TRUE(factory.kinds.empty());
}

// The value is kept as given: 7 is neither refused nor reduced to 0 or 1.
TEST_F(CheckStateFieldTest, WithoutAWindowTheValueStillChangesAndMarks) {
    CheckboxField* check = MakeCheck();
    EXPECT_TRUE(check->SetIntValue(7));
    EXPECT_EQ(check->GetIntValue(), 7);
    EXPECT_TRUE(check->GetChangeFlags().Test(FieldFlags::F_VALUE));
    // The value never shows as text.
    EXPECT_EQ(check->GetText(), "Check");
}

TEST_F(CheckStateFieldTest, TheSameValueChangesNothingButResetsTheState) {
    for (bool tracking : {false, true}) {
        // Each pass uses an id of its own because the field of the first pass is still in the
        // list.
        CheckboxField* check = MakeCheck(tracking ? 11 : 10);
        check->SetIntValue(1);
        check->GetChangeFlags().Clear();
        check->SetState(BaseField::kStateError);
        // SetState may leave marks too. With the flags cleared here, a value mark seen below can
        // only come from the second SetIntValue.
        check->GetChangeFlags().Clear();
        check->SetTrackAllChanges(tracking);
        // The return value says whether the value changed, so it is false in both passes. The mark
        // follows the tracking setting instead, and the error state is dropped either way.
        EXPECT_FALSE(check->SetIntValue(1));
        EXPECT_EQ(check->GetChangeFlags().Test(FieldFlags::F_VALUE), tracking);
        EXPECT_EQ(check->GetState(), BaseField::kStateNormal);
    }
}

TEST_F(CheckStateFieldTest, CreatingTheCheckBoxHandsItValueTitleAndJustifyStyle) {
    container.window = &containerWindow;
    struct Case {
        int justify;
        platform::DWORD style;
    };
    int id = 20;
    // The pairs are justify and expected style: -1 gives 0, 0 gives 1 and 1 gives 2. The 5 shows
    // that a larger positive number is treated like 1.
    for (Case c : {Case{-1, 0}, Case{0, 1}, Case{1, 2}, Case{5, 2}}) {
        CheckboxField* check = MakeCheck(id++);
        check->SetRect(10, 20, 80, 25);
        check->SetJustify(c.justify);
        // Value, title and enabling are set before the control exists, so the record can only have
        // got them during creation.
        check->SetIntValue(1);
        check->SetTitle("Sell");
        check->SetEnabled(true);
        ASSERT_TRUE(check->CreateControl(false));
        EXPECT_TRUE(check->HasControl());
        EXPECT_NE(check->GetControlWindow(), nullptr);
        const auto& record = factory.Last();
        EXPECT_EQ(record.owner, check);
        // SetRect takes a width and a height, the control gets edges: 10 + 80 = 90 and 20 + 25 =
        // 45.
        EXPECT_EQ(record.createRect, (RECT{10, 20, 90, 45}));
        EXPECT_EQ(record.parent, &containerWindow);
        EXPECT_EQ(record.style, c.style) << c.justify;
        EXPECT_EQ(record.checkState, 1);
        EXPECT_EQ(record.caption, "Sell");
        EXPECT_TRUE(record.visible);
        EXPECT_TRUE(record.enabled);
    }
    EXPECT_EQ(factory.kinds, (std::vector<std::string>{"check", "check", "check", "check"}));
}

TEST_F(CheckStateFieldTest, TheRadioButtonPutsItsCaptionLeftOnlyForJustifyMinusOne) {
    for (int justify : {-1, 0, 1}) {
        // The ids come out as 29, 30 and 31, one for each field in the list.
        RadioButtonField* radio = MakeRadio(30 + justify);
        radio->SetJustify(justify);
        ASSERT_TRUE(radio->CreateControl(false));
        EXPECT_EQ(factory.Last().style, justify == -1 ? RadioButtonField::kLeftText : 0u);
    }
    EXPECT_EQ(factory.kinds.front(), "radio");
}

TEST_F(CheckStateFieldTest, AnInvisibleCheckBoxStartsHiddenButARadioButtonStartsVisible) {
    CheckboxField* check = MakeCheck();
    RadioButtonField* radio = MakeRadio();
    check->SetVisible(false);
    radio->SetVisible(false);
    // Fields start disabled.
    ASSERT_TRUE(check->CreateControl(false));
    // The check box passes on both settings of its field: hidden and disabled.
    EXPECT_FALSE(factory.Last().visible);
    EXPECT_FALSE(factory.Last().enabled);
    ASSERT_TRUE(radio->CreateControl(false));
    // The radio button was created last, and nothing is created after it, so this reference stays
    // on its record for the rest of the test.
    auto& radioRecord = factory.Last();
    // The radio control ignores at creation that its field is invisible and disabled. Only a later
    // SetVisible(false), coming after a SetVisible(true), is seen to hide it.
    EXPECT_TRUE(radioRecord.visible);
    EXPECT_TRUE(radioRecord.enabled);
    radio->SetVisible(true);
    EXPECT_TRUE(radioRecord.visible);
    radio->SetVisible(false);
    EXPECT_FALSE(radioRecord.visible);
    radio->SetVisible(true);
    EXPECT_TRUE(radioRecord.visible);
}

TEST_F(CheckStateFieldTest, AnInertControlStaysAsCreated) {
    CheckboxField* check = MakeCheck();
    check->SetEnabled(true);
    // Passing true makes the control inert: it is created disabled although its field is enabled.
    ASSERT_TRUE(check->CreateControl(true));
    EXPECT_TRUE(check->IsControlInert());
    auto& record = factory.Last();
    EXPECT_TRUE(record.visible);
    EXPECT_FALSE(record.enabled);
    check->SetVisible(false);
    check->SetEnabled(false);
    check->SetEnabled(true);
    EXPECT_TRUE(record.visible);
    EXPECT_FALSE(record.enabled);
    // The field itself still takes the new setting. Only the control is cut off from it, so the
    // two differ from here on.
    EXPECT_FALSE(check->IsVisible());
}

TEST_F(CheckStateFieldTest, ValueAndTitleReachTheControlOnlyWhenTheyChange) {
    CheckboxField* check = MakeCheck();
    ASSERT_TRUE(check->CreateControl(false));
    auto& record = factory.Last();
    EXPECT_TRUE(check->SetIntValue(1));
    EXPECT_EQ(record.checkState, 1);
    EXPECT_TRUE(check->SetTitle("Buy"));
    EXPECT_EQ(record.caption, "Buy");
    EXPECT_EQ(check->GetText(), "Buy");
    // Writing a marker into the record exposes a needless update: if the second SetTitle with the
    // same text reached the control, the marker would be overwritten.
    record.caption = "untouched";
    EXPECT_FALSE(check->SetTitle("Buy"));
    EXPECT_EQ(record.caption, "untouched");
}

TEST_F(CheckStateFieldTest, GeometryMovesTheWindowUnzoomedAndOnlyOnChange) {
    RadioButtonField* radio = MakeRadio();
    radio->SetRect(10, 10, 75, 23);
    ASSERT_TRUE(radio->CreateControl(false));
    auto& record = factory.Last();
    // Setting the left edge to the 10 it already has returns true, yet the window is not moved.
    EXPECT_TRUE(radio->SetLeft(10));
    EXPECT_TRUE(record.bounds.empty());
    list.SetZoom(2.0);
    EXPECT_TRUE(radio->SetWidth(100));
    ASSERT_FALSE(record.bounds.empty());
    // The zoom of 2 is left out: 10 + 100 = 110 and 10 + 23 = 33, not the doubled edges.
    EXPECT_EQ(record.bounds.back(), (RECT{10, 10, 110, 33}));
    // The four arguments are edges, not a position with a size, and reach the window unchanged.
    radio->MoveControl(1, 2, 3, 4);
    EXPECT_EQ(record.bounds.back(), (RECT{1, 2, 3, 4}));
}

TEST_F(CheckStateFieldTest, TheCheckBoxReportsTheUsersStateToTheContainer) {
    CheckboxField* check = MakeCheck();
    ASSERT_TRUE(check->CreateControl(false));
    check->GetChangeFlags().Clear();
    // This is the way from the control back to the field: it stores the value, marks it and raises
    // one event.
    check->OnControlInt(1);
    EXPECT_EQ(check->GetIntValue(), 1);
    EXPECT_TRUE(check->GetChangeFlags().Test(FieldFlags::F_VALUE));
    EXPECT_EQ(container.events, std::vector<BaseField*>{check});
}

TEST_F(CheckStateFieldTest, ARadioClickOnACheckedButtonUnchecksIt) {
    RadioButtonField* radio = MakeRadio();
    RadioButtonField* other = MakeRadio(3);
    radio->SetIntValue(1);
    other->SetIntValue(1);
    ASSERT_TRUE(radio->CreateControl(false));
    // What the button does on a click: the opposite of its state, then the notification.
    radio->SetIntValue(factory.Last().checkState == 0 ? 1 : 0);
    // The value is already 0 when the notification arrives. The call leaves it so and adds the one
    // event; the SetIntValue calls above raise none. The other radio button keeps its 1, so a
    // click does not touch its neighbours.
    radio->OnControlClicked(0);
    EXPECT_EQ(radio->GetIntValue(), 0);
    EXPECT_EQ(factory.Last().checkState, 0);
    EXPECT_EQ(other->GetIntValue(), 1);
    EXPECT_EQ(container.events, std::vector<BaseField*>{radio});
}

TEST_F(CheckStateFieldTest, FocusGoesToTheWindowWithoutAMark) {
    CheckboxField* check = MakeCheck();
    // There is no control yet, so this call reaches no window. The count of 1 below comes from the
    // second call alone.
    check->SetFocusMark(true, nullptr);
    ASSERT_TRUE(check->CreateControl(false));
    check->SetFocusMark(true, nullptr);
    EXPECT_EQ(factory.Last().focusCount, 1);
    EXPECT_FALSE(check->HasFocusMark());
}

TEST_F(CheckStateFieldTest, AFailedCreationLeavesADataHolder) {
    // Must be set before CreateControl. The factory still keeps a record of the failed attempt,
    // which the last checks read to show that later changes do not reach it.
    factory.failCreate = true;
    CheckboxField* check = MakeCheck();
    EXPECT_FALSE(check->CreateControl(false));
    EXPECT_FALSE(check->HasControl());
    EXPECT_EQ(check->GetControlWindow(), nullptr);
    EXPECT_TRUE(check->SetIntValue(1));
    EXPECT_TRUE(check->SetTitle("Other"));
    check->SetWidth(99);
    EXPECT_TRUE(factory.Last().bounds.empty());
    EXPECT_EQ(factory.Last().checkState, 0);
}

TEST_F(CheckStateFieldTest, WithoutAFactoryNoWindowIsMade) {
    SetControlFactory(nullptr);
    RadioButtonField* radio = MakeRadio();
    EXPECT_FALSE(radio->CreateControl(false));
    EXPECT_FALSE(radio->HasControl());
    // The factory is set globally. The checks above do not stop the test on failure, so this line
    // is reached and the fixture's factory is back before teardown.
    SetControlFactory(&factory);
}

TEST_F(CheckStateFieldTest, AScreenPaintLeavesTheControlAlone) {
    CheckboxField* check = MakeCheck();
    ASSERT_TRUE(check->CreateControl(false));
    auto dc = container.CreateClientDC();
    check->Paint(*dc);
    container.ReleaseClientDC(std::move(dc));
    EXPECT_TRUE(factory.Last().brushes.empty());
    EXPECT_TRUE(factory.Last().bounds.empty());
}

TEST_F(CheckStateFieldTest, AClonesKeepsValueAndInertnessButHasNoWindow) {
    CheckboxField* check = MakeCheck();
    check->SetIntValue(1);
    ASSERT_TRUE(check->CreateControl(true));
    std::unique_ptr<BaseField> copy = check->Clone();
    auto* clone = dynamic_cast<CheckboxField*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetIntValue(), 1);
    EXPECT_TRUE(clone->IsControlInert());
    // The copy takes over the inert setting but not the control, so being inert does not imply
    // having a control.
    EXPECT_FALSE(clone->HasControl());
    EXPECT_EQ(clone->GetControlWindow(), nullptr);
    // The temporary copy lives until the end of this statement, so the cast result is only
    // compared and not kept.
    EXPECT_NE(dynamic_cast<RadioButtonField*>(MakeRadio()->Clone().get()), nullptr);
}

} // namespace
} // namespace TheTovrik
