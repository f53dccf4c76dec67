/*
 * Exercises an accessor that selects one field and then reads, writes and copies its value for the
 * caller. Each test puts fields into a list through Add, builds an accessor over a list, selects
 * by id or by pointer, and checks both the accessor's answer and the field underneath. The copy
 * tests pair two accessors, popup as the source and screen as the target, and join them with
 * CopyValue.
 */
#include "fields/FieldListValueAccessor.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/ValueField.h"

#include <gtest/gtest.h>

#include <string>

namespace TheTovrik {
namespace {

class FieldListValueAccessorTest : public ::testing::Test {
protected:
    // The cast is unchecked, so type must be a code for which Create makes a ValueField; the tests
    // here pass integer, double, string and date codes. Passing the list registers the field
    // there, which is what lets SelectField find it by id.
    ValueField* Add(FieldList& list, int32_t type, int32_t id) {
        return static_cast<ValueField*>(BaseField::Create(type, id, &list));
    }

    FieldList screen{1};
    FieldList popup{2};
};

TEST_F(FieldListValueAccessorTest, AnIdNotInTheListSelectsNothing) {
    Add(screen, FT_INTEGER, 5);
    FieldListValueAccessor accessor(&screen);
    EXPECT_TRUE(accessor.SelectField(5));
    // A failed selection also drops the earlier one: field 5 was selected just before, yet nothing
    // is selected afterwards.
    EXPECT_FALSE(accessor.SelectField(6));
    EXPECT_FALSE(accessor.HasField());
    EXPECT_EQ(accessor.GetFieldId(), -1);
    EXPECT_EQ(accessor.GetValueType(), -1);
    // Without a field each getter hands back the caller's default, so the defaults are values that
    // an empty answer would not match.
    EXPECT_EQ(accessor.GetIntValue(17), 17);
    EXPECT_EQ(accessor.GetDoubleValue(2.5), 2.5);
    EXPECT_EQ(accessor.GetDateValue(KQDate(2020, 0, 2)), KQDate(2020, 0, 2));
    EXPECT_STREQ(accessor.GetStringValue("none"), "none");
    int length = 3;
    const uint8_t fallback[] = {1};
    // This compares addresses, so the accessor must return the caller's own array and not a copy
    // of it.
    EXPECT_EQ(accessor.GetBinaryValue(length, fallback), fallback);
    EXPECT_EQ(accessor.GetState(), 0);
    EXPECT_EQ(accessor.GetManual(), 0);
    EXPECT_FALSE(accessor.SetIntValue(1));
    EXPECT_FALSE(accessor.SetDoubleValue(1.0));
    EXPECT_FALSE(accessor.SetDateValue(KQDate()));
    EXPECT_FALSE(accessor.SetStringValue("x"));
    EXPECT_FALSE(accessor.SetBinaryValue(fallback, 1));
    EXPECT_FALSE(accessor.SetState(1));
    EXPECT_FALSE(accessor.SetManual(1));
    EXPECT_FALSE(accessor.SetObjectValue(nullptr));
}

TEST_F(FieldListValueAccessorTest, SettersAnswerTrueAndRecordOnlyRealChanges) {
    ValueField* field = Add(screen, FT_INTEGER, 5);
    // Written straight to the field, so the accessor has no part in it and its change mark starts
    // clear.
    field->SetIntValue(4);
    FieldListValueAccessor accessor(&screen);
    ASSERT_TRUE(accessor.SelectField(5));
    EXPECT_TRUE(accessor.IsValueTypeFixed());
    EXPECT_EQ(accessor.GetFieldId(), 5);
    EXPECT_EQ(accessor.GetValueType(), BaseField::kValueInteger);
    // True means that a field took the call, not that the value moved: 4 over 4 leaves the change
    // mark clear, while 9 over 4 sets it.
    EXPECT_TRUE(accessor.SetIntValue(4));
    EXPECT_FALSE(accessor.IsChanged());
    EXPECT_TRUE(accessor.SetIntValue(9));
    EXPECT_TRUE(accessor.IsChanged());
    EXPECT_EQ(accessor.GetIntValue(0), 9);
    // An equal value does not clear a mark that an earlier write has set.
    EXPECT_TRUE(accessor.SetIntValue(9));
    EXPECT_TRUE(accessor.IsChanged());
    // Turning tracking on also resets the mark left by the step from 4 to 9.
    accessor.SetTrackChanges(true);
    EXPECT_TRUE(accessor.IsTrackingChanges());
    EXPECT_FALSE(accessor.IsChanged());
    // Setters of another value type are taken by the field, which refuses them.
    EXPECT_TRUE(accessor.SetStringValue("text"));
    EXPECT_FALSE(accessor.IsChanged());
    EXPECT_EQ(accessor.GetStringValue(), "");
}

TEST_F(FieldListValueAccessorTest, SetFieldSelectsAFieldOfAnyList) {
    ValueField* field = Add(popup, FT_STRING, 8);
    FieldListValueAccessor accessor(&screen);
    // The accessor was built over screen while the field lives in popup; selection by pointer does
    // not ask which list holds the field.
    EXPECT_TRUE(accessor.SetField(field));
    EXPECT_TRUE(accessor.SetStringValue("abc"));
    EXPECT_STREQ(field->GetStringValue(), "abc");
    EXPECT_FALSE(accessor.SetField(nullptr));
    FieldListValueAccessor unlisted(nullptr);
    EXPECT_FALSE(unlisted.SelectField(8));
}

TEST_F(FieldListValueAccessorTest, ADoubleCopiedIntoAnIntegerIsTruncated) {
    Add(popup, FT_DOUBLE, 3)->SetDoubleValue(-7.9);
    ValueField* target = Add(screen, FT_INTEGER, 3);
    // The two fields get different manual marks, so the last checks can tell that the source's
    // mark replaced the target's.
    target->SetManual(BaseField::kManualLocal);
    popup.FindField(3)->SetManual(BaseField::kManualTemporaryGlobal);
    FieldListValueAccessor source(&popup);
    FieldListValueAccessor accessor(&screen);
    source.SelectField(3);
    accessor.SelectField(3);
    EXPECT_TRUE(accessor.CopyValue(source));
    // Conversion goes toward zero: -7.9 becomes -7, where rounding down would give -8.
    EXPECT_EQ(target->GetIntValue(), -7);
    EXPECT_EQ(target->GetManual(), BaseField::kManualTemporaryGlobal);
    EXPECT_TRUE(accessor.IsChanged());
}

TEST_F(FieldListValueAccessorTest, ABlankSourceGivesOnlyItsStateAndManual) {
    ValueField* from = Add(popup, FT_DOUBLE, 3);
    from->SetDoubleValue(4.0);
    from->SetState(BaseField::kStateBlank);
    from->SetManual(BaseField::kManualLocal);
    ValueField* target = Add(screen, FT_DOUBLE, 3);
    target->SetDoubleValue(1.5);
    FieldListValueAccessor source(&popup);
    FieldListValueAccessor accessor(&screen);
    source.SelectField(3);
    accessor.SelectField(3);
    // The copy counts as done although the value stays behind: 1.5 is kept rather than replaced by
    // 4.0, and only state and manual mark cross over.
    EXPECT_TRUE(accessor.CopyValue(source));
    EXPECT_EQ(target->GetDoubleValue(), 1.5);
    EXPECT_EQ(target->GetState(), BaseField::kStateBlank);
    EXPECT_EQ(target->GetManual(), BaseField::kManualLocal);
}

TEST_F(FieldListValueAccessorTest, AStringCannotBecomeAnInteger) {
    Add(popup, FT_STRING, 3)->SetStringValue("12");
    ValueField* target = Add(screen, FT_INTEGER, 3);
    target->SetIntValue(5);
    FieldListValueAccessor source(&popup);
    FieldListValueAccessor accessor(&screen);
    source.SelectField(3);
    accessor.SelectField(3);
    // The text is not parsed, even though "12" reads as a number. The target keeps its 5 but ends
    // in the not-available state, so a refused copy still touches the target.
    EXPECT_FALSE(accessor.CopyValue(source));
    EXPECT_EQ(target->GetIntValue(), 5);
    EXPECT_EQ(target->GetState(), BaseField::kStateNotAvailable);
}

TEST_F(FieldListValueAccessorTest, ADateCopiedIntoADoubleGivesItsSerial) {
    Add(popup, FT_DATE, 3)->SetDateValue(KQDate(2020, 2, 1));
    ValueField* target = Add(screen, FT_DOUBLE, 3);
    FieldListValueAccessor source(&popup);
    FieldListValueAccessor accessor(&screen);
    source.SelectField(3);
    accessor.SelectField(3);
    EXPECT_TRUE(accessor.CopyValue(source));
    // The expected serial comes from an equal date, so the test ties the copy to AsDouble and not
    // to a fixed number.
    EXPECT_EQ(target->GetDoubleValue(), KQDate(2020, 2, 1).AsDouble());
}

} // namespace
} // namespace TheTovrik
