/*
 * Checks ValueAccessor::CopyValue by copying between in-memory accessors and reading back what the
 * target holds afterwards. TestAccessor supplies the storage and the switches that make an
 * operation fail, while the copy logic, its settings and the changed flag come from the
 * ValueAccessor base. A test prepares a source and a target, calls CopyValue on the target, and
 * then looks at its value, state and manual code. The tests pin down an order: the state is
 * written before the value, and a failed copy normally leaves the failure state in the target.
 */
#include "util/ValueAccessor.h"

#include "util/KQException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace TheTovrik {
namespace {

// One value of any type, with switches to make each operation refuse or throw.
class TestAccessor : public ValueAccessor {
public:
    explicit TestAccessor(int32_t type) : type_(type) {}

    // The switches start where a copy between equal types succeeds, so a test sets just the one it
    // wants to go wrong.
    bool hasField = true;
    bool canChangeType = false;
    bool hasManual = true;
    bool refuseState = false;
    bool refuseValue = false;
    bool refuseManual = false;
    bool throwOnValue = false;
    // Counts attempts, refused ones included, so a test can tell a state that was not written from
    // one written with the same number.
    int32_t stateWrites = 0;

    int32_t type_;
    int32_t state = 0;
    int32_t manual = 0;
    int32_t intValue = 0;
    double doubleValue = 0.0;
    KQDate dateValue;
    // Borrowed pointer: it is copied and compared here, not dereferenced or freed.
    void* objectValue = nullptr;
    std::string stringValue;
    std::vector<uint8_t> binaryValue;

    bool HasField() const override { return hasField; }
    // Without a field the type is kNoValue whatever type_ holds, so a source without a field
    // offers no type to copy.
    int32_t GetValueType() const override { return hasField ? type_ : kNoValue; }
    bool CanChangeValueType() const override { return canChangeType; }
    // Changes the reported type alone. Values stored under the old type stay in their own members.
    bool SetValueType(int32_t type) override {
        type_ = type;
        return true;
    }
    bool HasManual() const override { return hasManual; }
    bool SetManual(int32_t code) override {
        if (refuseManual)
            return false;
        manual = code;
        return true;
    }
    int32_t GetManual() const override { return manual; }

    // The value setters all go through Take, so throwOnValue and refuseValue act on every value
    // type alike.
    bool SetIntValue(int32_t value) override { return Take(intValue, value); }
    bool SetDoubleValue(double value) override { return Take(doubleValue, value); }
    bool SetDateValue(const KQDate& value) override { return Take(dateValue, value); }
    bool SetObjectValue(void* value) override { return Take(objectValue, value); }
    // The view becomes a std::string first because Take deduces a single type T from both
    // arguments. The target then owns its text.
    bool SetStringValue(std::string_view value) override { return Take(stringValue, std::string(value)); }
    bool SetBinaryValue(const uint8_t* data, size_t length) override {
        // Copies the range into a vector of its own; a length of 0 gives an empty one.
        return Take(binaryValue, std::vector<uint8_t>(data, data + length));
    }
    bool SetState(int32_t value) override {
        ++stateWrites;
        if (refuseState)
            return false;
        state = value;
        return true;
    }

    // The default is returned when there is no field. The other getters return their member
    // regardless of hasField.
    int32_t GetIntValue(int32_t defaultValue) const override { return hasField ? intValue : defaultValue; }
    double GetDoubleValue() const override { return doubleValue; }
    KQDate GetDateValue() const override { return dateValue; }
    void* GetObjectValue() const override { return objectValue; }
    std::string GetStringValue() const override { return stringValue; }
    std::vector<uint8_t> GetBinaryValue() const override { return binaryValue; }
    int32_t GetState() const override { return state; }

private:
    // Stores a value or fails as the switches say. Throwing is tested before refusing, and both
    // leave the slot as it was. MarkChanged must be called before the assignment, because
    // afterwards slot and value would compare equal. Writing 4 over 4 succeeds without marking a
    // change.
    template <typename T> bool Take(T& slot, const T& value) {
        if (throwOnValue)
            KQ_THROW_VALUE(2);
        if (refuseValue)
            return false;
        if (!(slot == value))
            MarkChanged();
        slot = value;
        return true;
    }
};

// Later tests depend on these defaults: they expect state 2 after a failure and a working
// conversion without setting either.
TEST(ValueAccessorTest, DefaultsOfTheSettings) {
    TestAccessor a(ValueAccessor::kIntValue);
    EXPECT_TRUE(a.GetCopyManual());
    EXPECT_TRUE(a.GetAllowConversion());
    EXPECT_FALSE(a.GetCopyAnyState());
    EXPECT_EQ(a.GetFailureState(), 2);
    EXPECT_FALSE(a.IsChanged());
}

TEST(ValueAccessorTest, DoublesAreTruncatedTowardZero) {
    // The last two values lie just outside the int32_t limits but truncate to the limits
    // themselves, so a range check has to allow for the fraction. The minimum is written as
    // -2147483647 - 1 because 2147483648 alone does not fit an int.
    for (const auto& [value, expected] : {std::pair{2.75, 2},
                                          {-2.75, -2},
                                          {0.999, 0},
                                          {2147483647.9, 2147483647},
                                          {-2147483648.5, -2147483647 - 1}}) {
        TestAccessor source(ValueAccessor::kDoubleValue);
        source.doubleValue = value;
        TestAccessor target(ValueAccessor::kIntValue);
        EXPECT_TRUE(target.CopyValue(source)) << value;
        EXPECT_EQ(target.intValue, expected) << value;
        EXPECT_EQ(target.state, 0);
    }
}

TEST(ValueAccessorTest, DoublesOutsideTheIntegerRangeFail) {
    // The first two values are the nearest whole numbers beyond each limit. NaN needs care because
    // every ordered comparison with it is false, so a check for "too small or too large" would let
    // it through.
    for (double value : {2147483648.0, -2147483649.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()}) {
        TestAccessor source(ValueAccessor::kDoubleValue);
        source.doubleValue = value;
        TestAccessor target(ValueAccessor::kIntValue);
        // A starting value other than 0 shows that the failed copy wrote nothing, rather than a
        // converted 0.
        target.intValue = 7;
        EXPECT_FALSE(target.CopyValue(source)) << value;
        EXPECT_EQ(target.intValue, 7);
        EXPECT_EQ(target.state, 2);
    }
}

TEST(ValueAccessorTest, DatesConvertThroughTheirSerial) {
    TestAccessor date(ValueAccessor::kDateValue);
    // KQDate counts months from 0, so this is 20 July 2018, whose serial is 43301.
    date.dateValue = KQDate(2018, 6, 20);
    TestAccessor asDouble(ValueAccessor::kDoubleValue);
    EXPECT_TRUE(asDouble.CopyValue(date));
    EXPECT_EQ(asDouble.doubleValue, 43301.0);
    TestAccessor asInt(ValueAccessor::kIntValue);
    EXPECT_TRUE(asInt.CopyValue(date));
    EXPECT_EQ(asInt.intValue, 43301);

    TestAccessor serial(ValueAccessor::kDoubleValue);
    // The fraction is the time of day and is dropped, not rounded: 43301.9 is still 20 July and
    // not the 21st.
    serial.doubleValue = 43301.9;
    TestAccessor target(ValueAccessor::kDateValue);
    EXPECT_TRUE(target.CopyValue(serial));
    EXPECT_EQ(target.dateValue, KQDate(2018, 6, 20));

    TestAccessor intSerial(ValueAccessor::kIntValue);
    // 367 is the lowest serial with a date, 1 January 1901.
    intSerial.intValue = 367;
    EXPECT_TRUE(target.CopyValue(intSerial));
    EXPECT_EQ(target.dateValue, KQDate(1901, 0, 1));

    TestAccessor sameType(ValueAccessor::kDateValue);
    sameType.dateValue = KQDate(2999, 11, 31);
    EXPECT_TRUE(target.CopyValue(sameType));
    EXPECT_EQ(target.dateValue, KQDate(2999, 11, 31));
}

TEST(ValueAccessorTest, SerialsWithoutADateFail) {
    // 366 is the day before 1 January 1901 and 401769 the day after 31 December 2999, so both ends
    // of the range are tested one step outside.
    for (double value : {366.0, 401769.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        TestAccessor serial(ValueAccessor::kDoubleValue);
        serial.doubleValue = value;
        TestAccessor target(ValueAccessor::kDateValue);
        EXPECT_FALSE(target.CopyValue(serial)) << value;
        EXPECT_EQ(target.state, 2);
        EXPECT_EQ(target.dateValue, KQDate());
    }
}

// Even a string of digits is not parsed. The failure also ends the copy before the manual code, so
// the source's 4 does not reach the target.
TEST(ValueAccessorTest, StringsDoNotConvertToNumbers) {
    TestAccessor source(ValueAccessor::kStringValue);
    source.stringValue = "12";
    source.manual = 4;
    TestAccessor target(ValueAccessor::kIntValue);
    EXPECT_FALSE(target.CopyValue(source));
    EXPECT_EQ(target.state, 2);
    EXPECT_EQ(target.intValue, 0);
    EXPECT_EQ(target.manual, 0);
}

TEST(ValueAccessorTest, ConversionCanBeSwitchedOff) {
    TestAccessor source(ValueAccessor::kDoubleValue);
    source.doubleValue = 1.5;
    TestAccessor target(ValueAccessor::kIntValue);
    // With conversion allowed, 1.5 would be stored as 1. Switched off, differing types are a
    // failure like any other.
    target.SetAllowConversion(false);
    EXPECT_FALSE(target.CopyValue(source));
    EXPECT_EQ(target.state, 2);
}

TEST(ValueAccessorTest, ATargetThatCanChangeItsTypeTakesTheSourceType) {
    TestAccessor source(ValueAccessor::kStringValue);
    source.stringValue = "EUR";
    TestAccessor target(ValueAccessor::kIntValue);
    // Taking over the type comes before any conversion. The same pair, string to int, fails when
    // the target cannot change its type.
    target.canChangeType = true;
    EXPECT_TRUE(target.CopyValue(source));
    EXPECT_EQ(target.GetValueType(), ValueAccessor::kStringValue);
    EXPECT_EQ(target.stringValue, "EUR");
    EXPECT_TRUE(target.IsChanged());
}

TEST(ValueAccessorTest, ObjectsStringsAndBinaryCopyAsTheyAre) {
    // Only the address matters, so any object will do.
    int anything = 0;
    TestAccessor object(ValueAccessor::kObjectValue);
    object.objectValue = &anything;
    TestAccessor objectTarget(ValueAccessor::kObjectValue);
    EXPECT_TRUE(objectTarget.CopyValue(object));
    EXPECT_EQ(objectTarget.objectValue, &anything);

    TestAccessor binary(ValueAccessor::kBinaryValue);
    binary.binaryValue = {0x00, 0xFF, 0x10};
    TestAccessor binaryTarget(ValueAccessor::kBinaryValue);
    EXPECT_TRUE(binaryTarget.CopyValue(binary));
    EXPECT_EQ(binaryTarget.binaryValue, (std::vector<uint8_t>{0x00, 0xFF, 0x10}));
}

// A source state other than 0 means its value is not taken over unless SetCopyAnyState allows it.
// The target therefore keeps 1.0 beside the new state 1 until the setting is turned on, and then
// receives 5.5.
TEST(ValueAccessorTest, ANonZeroStateCopiesOnlyStateAndManual) {
    TestAccessor source(ValueAccessor::kDoubleValue);
    source.doubleValue = 5.5;
    source.state = 1;
    source.manual = 3;
    TestAccessor target(ValueAccessor::kDoubleValue);
    target.doubleValue = 1.0;
    target.CopyValue(source);
    EXPECT_EQ(target.state, 1);
    EXPECT_EQ(target.manual, 3);
    EXPECT_EQ(target.doubleValue, 1.0);

    target.SetCopyAnyState(true);
    EXPECT_TRUE(target.CopyValue(source));
    EXPECT_EQ(target.doubleValue, 5.5);
}

// The manual code is copied when the setting allows it and the source has one; otherwise the
// target keeps its own, and the copy still succeeds.
TEST(ValueAccessorTest, ManualCodeFollowsTheSettingAndBothSides) {
    TestAccessor source(ValueAccessor::kIntValue);
    source.manual = 9;
    TestAccessor target(ValueAccessor::kIntValue);
    target.SetCopyManual(false);
    EXPECT_TRUE(target.CopyValue(source));
    EXPECT_EQ(target.manual, 0);

    target.SetCopyManual(true);
    source.hasManual = false;
    EXPECT_TRUE(target.CopyValue(source));
    EXPECT_EQ(target.manual, 0);

    source.hasManual = true;
    target.refuseManual = true;
    EXPECT_FALSE(target.CopyValue(source));
    // A refused manual code makes the copy return false, yet the state stays 0 and does not become
    // the failure state 2.
    EXPECT_EQ(target.state, 0);
}

TEST(ValueAccessorTest, WithoutFields) {
    TestAccessor source(ValueAccessor::kIntValue);
    TestAccessor target(ValueAccessor::kIntValue);
    target.hasField = false;
    EXPECT_FALSE(target.CopyValue(source));
    // A target without a field gets no state write at all, not even the failure state.
    EXPECT_EQ(target.stateWrites, 0);

    target.hasField = true;
    source.hasField = false;
    EXPECT_FALSE(target.CopyValue(source));
    // Here the target can still record the problem, so a missing source field ends in the failure
    // state.
    EXPECT_EQ(target.state, 2);
}

// Failure state 0 means "do not write one". The copy still returns false, and the target keeps its
// earlier state 1.
TEST(ValueAccessorTest, FailureStateZeroLeavesTheStateAlone) {
    TestAccessor source(ValueAccessor::kStringValue);
    TestAccessor target(ValueAccessor::kIntValue);
    target.state = 1;
    target.SetFailureState(0);
    EXPECT_FALSE(target.CopyValue(source));
    EXPECT_EQ(target.state, 1);
    EXPECT_EQ(target.stateWrites, 0);

    target.SetFailureState(5);
    EXPECT_FALSE(target.CopyValue(source));
    EXPECT_EQ(target.state, 5);
}

TEST(ValueAccessorTest, RefusedOrThrowingWritesFail) {
    TestAccessor source(ValueAccessor::kIntValue);
    source.intValue = 4;

    TestAccessor refusesState(ValueAccessor::kIntValue);
    refusesState.refuseState = true;
    EXPECT_FALSE(refusesState.CopyValue(source));
    // The value is still 0 because the state is written first and its refusal ends the copy.
    EXPECT_EQ(refusesState.intValue, 0);
    EXPECT_EQ(refusesState.stateWrites, 1); // no failure state after a refused state

    TestAccessor refusesValue(ValueAccessor::kIntValue);
    refusesValue.refuseValue = true;
    EXPECT_FALSE(refusesValue.CopyValue(source));
    // The state was already set to the source's 0 when the value was refused, so the failure state
    // has to overwrite it.
    EXPECT_EQ(refusesValue.state, 2);

    TestAccessor throws(ValueAccessor::kIntValue);
    throws.throwOnValue = true;
    // CopyValue turns the exception into a false result, so callers see a throwing setter as they
    // see a refusing one.
    EXPECT_FALSE(throws.CopyValue(source));
    EXPECT_EQ(throws.state, 2);
}

// The second copy writes 4 over 4, which does not call MarkChanged. The flag can read false only
// if CopyValue cleared the one left by the first copy.
TEST(ValueAccessorTest, ChangedIsClearedAtTheStartOfACopy) {
    TestAccessor source(ValueAccessor::kIntValue);
    source.intValue = 4;
    TestAccessor target(ValueAccessor::kIntValue);
    EXPECT_TRUE(target.CopyValue(source));
    EXPECT_TRUE(target.IsChanged());
    EXPECT_TRUE(target.CopyValue(source));
    EXPECT_FALSE(target.IsChanged());
}

} // namespace
} // namespace TheTovrik
