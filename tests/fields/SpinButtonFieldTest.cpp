/*
 * Tests a numeric field that works as integer or double and mirrors its value, range, step and
 * geometry into a spin control. The data type decides which value, range and step setters act;
 * those of the other type leave the field alone. A fake factory stands in for the real control and
 * records what a created one receives, while a fake container collects change events. Data reaches
 * a control in two ways, at CreateControl and through later setters, and the tests cover both.
 */
#include "fields/SpinButtonField.h"
#include "FakeControlFactory.h"
#include "FieldTestSupport.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace TheTovrik {
namespace {

using platform::RECT;
using testing::FakeContainer;
using testing::FakeControlFactory;

class SpinButtonFieldTest : public ::testing::Test {
protected:
    SpinButtonFieldTest() { list.SetContainer(&container); }
    ~SpinButtonFieldTest() override { list.SetContainer(nullptr); }

    SpinButtonField* Make(int32_t id = 1) {
        return dynamic_cast<SpinButtonField*>(BaseField::Create(FT_SPINCONTROL, id, &list));
    }
    SpinButtonField* MakeDouble(int32_t id = 1) {
        SpinButtonField* spin = Make(id);
        spin->SetDataType(SpinButtonField::kDouble);
        // SetDataType raises its own change bit, which would spoil later checks that no flag is
        // set.
        spin->GetChangeFlags().Clear();
        return spin;
    }

    FakeControlFactory factory;
    FakeContainer container;
    FieldList list{1};
};

TEST_F(SpinButtonFieldTest, ANewFieldIsAnIntegerFieldFromZeroToAThousand) {
    SpinButtonField* spin = Make();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetIntValue(), 0);
    EXPECT_EQ(spin->GetMinDouble(), 0.0);
    EXPECT_EQ(spin->GetMaxDouble(), 1000.0);
    EXPECT_EQ(spin->GetStepDouble(), 0.0);
    EXPECT_EQ(spin->GetDataType(), 10);
    EXPECT_EQ(spin->GetText(), "0");
    EXPECT_EQ(spin->GetWidth(), 75);
    EXPECT_EQ(spin->GetHeight(), 23);
    EXPECT_EQ(spin->GetValueType(), BaseField::kValueNone);
    EXPECT_TRUE(spin->GetChangeFlags().IsEmpty());
}

TEST_F(SpinButtonFieldTest, ValueSettersActOnlyForTheirDataType) {
    SpinButtonField* spin = MakeDouble();
    EXPECT_FALSE(spin->SetIntValue(5));
    EXPECT_EQ(spin->GetDoubleValue(), 0.0);
    EXPECT_TRUE(spin->GetChangeFlags().IsEmpty());
    EXPECT_TRUE(spin->SetDoubleValue(2.5));
    // A double is shown with two decimals, while reading it as an integer truncates: 2.5 gives 2.
    EXPECT_EQ(spin->GetText(), "2.50");
    EXPECT_EQ(spin->GetIntValue(), 2);
    EXPECT_TRUE(spin->GetChangeFlags().Test(FieldFlags::F_VALUE));

    SpinButtonField* integer = Make(2);
    EXPECT_FALSE(integer->SetDoubleValue(1.5));
    EXPECT_TRUE(integer->SetIntValue(-12));
    EXPECT_EQ(integer->GetText(), "-12");
    EXPECT_EQ(integer->GetDoubleValue(), -12.0);
}

TEST_F(SpinButtonFieldTest, TheSameValueOnlyResetsTheState) {
    SpinButtonField* spin = Make();
    spin->SetIntValue(4);
    spin->SetState(BaseField::kStateNotAvailable);
    spin->GetChangeFlags().Clear();
    // An equal value counts as no change, but the state still returns to normal.
    EXPECT_FALSE(spin->SetIntValue(4));
    EXPECT_FALSE(spin->GetChangeFlags().Test(FieldFlags::F_VALUE));
    EXPECT_EQ(spin->GetState(), BaseField::kStateNormal);
    spin->SetTrackAllChanges(true);
    EXPECT_FALSE(spin->SetIntValue(4));
    // Tracking all changes raises the flag even though the setter still returns false.
    EXPECT_TRUE(spin->GetChangeFlags().Test(FieldFlags::F_VALUE));
}

TEST_F(SpinButtonFieldTest, ChangingTheDataTypeKeepsValueAndText) {
    SpinButtonField* spin = Make();
    spin->SetIntValue(7);
    spin->GetChangeFlags().Clear();
    EXPECT_TRUE(spin->SetDataType(SpinButtonField::kDouble));
    EXPECT_TRUE(spin->GetChangeFlags().Test(SpinButtonField::kDataTypeBit));
    EXPECT_EQ(spin->GetDoubleValue(), 7.0);
    // The text is not rebuilt on a type change; formatted as a double, 7 would read 7.00.
    EXPECT_EQ(spin->GetText(), "7");
    EXPECT_FALSE(spin->SetDataType(SpinButtonField::kDouble));
    spin->SetTrackAllChanges(true);
    // Unlike the value setter, this one also returns true for an equal type while all changes are
    // tracked.
    EXPECT_TRUE(spin->SetDataType(SpinButtonField::kDouble));
}

TEST_F(SpinButtonFieldTest, RangeSettersPullTheValueIn) {
    SpinButtonField* spin = Make();
    spin->SetIntValue(3);
    spin->GetChangeFlags().Clear();
    // 3 lies below the new minimum, so the value, its text and the value flag all move with the
    // range.
    spin->SetMinInt(10);
    EXPECT_EQ(spin->GetIntValue(), 10);
    EXPECT_EQ(spin->GetText(), "10");
    EXPECT_TRUE(spin->GetChangeFlags().Test(FieldFlags::F_VALUE));

    SpinButtonField* other = Make(2);
    other->SetIntValue(3);
    other->SetMaxInt(2);
    EXPECT_EQ(other->GetIntValue(), 2);
    EXPECT_EQ(other->GetMaxInt(), 2);
    // Bounds are not kept ordered.
    other->SetMinInt(50);
    EXPECT_EQ(other->GetMinInt(), 50);
    EXPECT_EQ(other->GetMaxInt(), 2);
    // The bound set last decides: with minimum 50 above maximum 2, the value goes up from 2 to 50.
    EXPECT_EQ(other->GetIntValue(), 50);
}

TEST_F(SpinButtonFieldTest, RangeAndStepSettersOfTheOtherTypeDoNothing) {
    SpinButtonField* spin = Make();
    spin->SetMinDouble(5.5);
    spin->SetMaxDouble(6.5);
    EXPECT_FALSE(spin->SetStepDouble(0.5));
    EXPECT_EQ(spin->GetMinDouble(), 0.0);
    EXPECT_EQ(spin->GetMaxDouble(), 1000.0);
    EXPECT_EQ(spin->GetStepDouble(), 0.0);

    SpinButtonField* real = MakeDouble(2);
    real->SetMinInt(5);
    EXPECT_FALSE(real->SetStepInt(2));
    real->SetMinDouble(-1.5);
    real->SetMaxDouble(-0.5);
    // The start value 0 lies above the new maximum, so it drops to -0.5.
    EXPECT_EQ(real->GetDoubleValue(), -0.5);
    // Integer getters truncate toward zero: -1.5 reads as -1, and the step 0.25 below reads as 0.
    EXPECT_EQ(real->GetMinInt(), -1);
    EXPECT_TRUE(real->SetStepDouble(0.25));
    EXPECT_EQ(real->GetStepInt(), 0);
    EXPECT_TRUE(real->GetChangeFlags().Test(FieldFlags::F_CUSTOM3));
}

TEST_F(SpinButtonFieldTest, CreationHandsTheControlRangeValueTypeAndStep) {
    SpinButtonField* spin = MakeDouble();
    spin->SetRect(5, 6, 70, 20);
    spin->SetMinDouble(-2.0);
    spin->SetMaxDouble(9.0);
    spin->SetDoubleValue(1.25);
    spin->SetStepDouble(0.5);
    spin->SetJustify(0);
    ASSERT_TRUE(spin->CreateControl(false));
    const auto& record = factory.Last();
    EXPECT_EQ(factory.kinds, std::vector<std::string>{"spin"});
    EXPECT_EQ(record.owner, spin);
    // SetRect takes position and size, the control gets edges: 5 + 70 = 75 and 6 + 20 = 26.
    EXPECT_EQ(record.createRect, (RECT{5, 6, 75, 26}));
    EXPECT_EQ(record.lower, -2.0);
    EXPECT_EQ(record.upper, 9.0);
    EXPECT_EQ(record.value, 1.25);
    EXPECT_EQ(record.dataType, 11);
    EXPECT_EQ(record.style, 1u);
    EXPECT_EQ(record.steps, std::vector<double>{0.5});
    // Fields start disabled and hidden ones stay shown: flags are not applied at creation.
    EXPECT_TRUE(record.enabled);
    EXPECT_NE(spin->GetControlWindow(), nullptr);
}

TEST_F(SpinButtonFieldTest, JustifyGivesLeftCentreOrRight) {
    int id = 1;
    // The sign decides here: negative gives style 0, zero gives 1 and positive gives 2, so 3 acts
    // like 1.
    for (auto [justify, style] : {std::pair{-1, 0u}, std::pair{0, 1u}, std::pair{1, 2u}, std::pair{3, 2u}}) {
        SpinButtonField* spin = Make(id++);
        spin->SetJustify(justify);
        ASSERT_TRUE(spin->CreateControl(false));
        EXPECT_EQ(factory.Last().style, style) << justify;
    }
}

TEST_F(SpinButtonFieldTest, ValuesRangesAndStepsReachACreatedControl) {
    SpinButtonField* spin = Make();
    ASSERT_TRUE(spin->CreateControl(false));
    auto& record = factory.Last();
    spin->SetIntValue(8);
    spin->SetIntValue(8);
    EXPECT_EQ(record.values, std::vector<double>{8.0});
    spin->SetMaxInt(5);
    // The maximum 5 is below the current 8, so the control receives a corrected value as well as
    // the new range.
    EXPECT_EQ(record.values.back(), 5.0);
    EXPECT_EQ(record.ranges.back(), (std::pair{0.0, 5.0}));
    EXPECT_TRUE(spin->SetStepInt(2));
    EXPECT_FALSE(spin->SetStepInt(2));
    // The leading 0.0 is the step handed over at creation, and the repeated 2 adds nothing.
    EXPECT_EQ(record.steps, (std::vector<double>{0.0, 2.0}));
}

TEST_F(SpinButtonFieldTest, AWidthChangeMovesTheWindowUnzoomedAndAZoomMovesItZoomed) {
    SpinButtonField* spin = Make();
    spin->SetRect(10, 10, 75, 23);
    ASSERT_TRUE(spin->CreateControl(false));
    auto& record = factory.Last();
    list.SetZoom(2.0);
    ASSERT_FALSE(record.bounds.empty());
    // Edges scale by the zoom: (10 + 75) * 2 = 170 and (10 + 23) * 2 = 66.
    EXPECT_EQ(record.bounds.back(), (RECT{20, 20, 170, 66}));
    EXPECT_TRUE(spin->SetWidth(100));
    // With the zoom still at 2, a width change sends plain field units: 10 + 100 = 110.
    EXPECT_EQ(record.bounds.back(), (RECT{10, 10, 110, 33}));
    list.SetZoom(1.0);
    EXPECT_EQ(record.bounds.back(), (RECT{10, 10, 110, 33}));
}

TEST_F(SpinButtonFieldTest, ShowingAndEnablingActUnlessInert) {
    SpinButtonField* spin = Make();
    ASSERT_TRUE(spin->CreateControl(false));
    auto& record = factory.Last();
    spin->SetVisible(false);
    EXPECT_FALSE(record.visible);
    // Fields start disabled although the new control is enabled, so switching on first makes the
    // following false a real change.
    spin->SetEnabled(true);
    spin->SetEnabled(false);
    EXPECT_FALSE(record.enabled);

    SpinButtonField* inert = Make(2);
    inert->SetEnabled(true);
    // An inert control comes up disabled even for an enabled field, and later enabling or hiding
    // does not reach it.
    ASSERT_TRUE(inert->CreateControl(true));
    auto& inertRecord = factory.Last();
    EXPECT_FALSE(inertRecord.enabled);
    inert->SetEnabled(false);
    inert->SetEnabled(true);
    inert->SetVisible(false);
    EXPECT_FALSE(inertRecord.enabled);
    EXPECT_TRUE(inertRecord.visible);
}

TEST_F(SpinButtonFieldTest, LosingTheFocusStoresTheTruncatedNumberAndTellsTheContainer) {
    SpinButtonField* spin = Make();
    // The handler is called directly instead of moving the focus; an integer field keeps 4 of 4.9.
    spin->OnSpinValue(4.9);
    EXPECT_EQ(spin->GetIntValue(), 4);
    EXPECT_EQ(spin->GetText(), "4");
    EXPECT_EQ(container.events, std::vector<BaseField*>{spin});

    SpinButtonField* real = MakeDouble(2);
    real->OnSpinValue(4.9);
    EXPECT_EQ(real->GetDoubleValue(), 4.9);
    EXPECT_EQ(container.events.size(), 2u);

    SpinButtonField* odd = Make(3);
    // 12 is neither the integer type (10) nor the double type (11), so the number is dropped and
    // the container hears nothing.
    odd->SetDataType(12);
    odd->OnSpinValue(1.0);
    EXPECT_EQ(odd->GetDoubleValue(), 0.0);
    EXPECT_EQ(container.events.size(), 2u);
}

TEST_F(SpinButtonFieldTest, HugeDoublesReadAsTheIntegerLimits) {
    SpinButtonField* spin = MakeDouble();
    spin->SetDoubleValue(1e20);
    // 1e20 does not fit into 32 bits, and a plain cast of such a double is undefined in C++, so
    // the read stops at the limit; NaN reads as 0.
    EXPECT_EQ(spin->GetIntValue(), std::numeric_limits<int32_t>::max());
    spin->SetDoubleValue(-1e20);
    EXPECT_EQ(spin->GetIntValue(), std::numeric_limits<int32_t>::min());
    spin->SetDoubleValue(std::nan(""));
    EXPECT_EQ(spin->GetIntValue(), 0);
    spin->SetDataType(SpinButtonField::kInteger);
    spin->OnSpinValue(1e30);
    EXPECT_EQ(spin->GetIntValue(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(spin->GetText(), "2147483647");
}

TEST_F(SpinButtonFieldTest, AClonesKeepsItsDataButHasNoWindow) {
    SpinButtonField* spin = MakeDouble();
    spin->SetMaxDouble(50.0);
    spin->SetDoubleValue(3.5);
    spin->SetStepDouble(0.5);
    ASSERT_TRUE(spin->CreateControl(false));
    std::unique_ptr<BaseField> copy = spin->Clone();
    auto* clone = dynamic_cast<SpinButtonField*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetDoubleValue(), 3.5);
    EXPECT_EQ(clone->GetMaxDouble(), 50.0);
    EXPECT_EQ(clone->GetStepDouble(), 0.5);
    EXPECT_EQ(clone->GetDataType(), 11);
    // The source has a control at this point; the copy takes over the data without it.
    EXPECT_FALSE(clone->HasControl());
    EXPECT_EQ(clone->GetControlWindow(), nullptr);
}

} // namespace
} // namespace TheTovrik
