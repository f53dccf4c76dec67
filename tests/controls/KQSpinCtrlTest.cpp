/*
 * Covers the spin control from its static rules up to real arrows, keys and typed text. StepValue,
 * FormatValue and IsValidText are checked alone first. The window tests then create the edit box
 * with its arrows and drive it through OnDeltaPos, mouse messages, scripted keys and a simulated
 * clock. A step changes the text and gives the value to the field without a container event;
 * losing the focus after a change raises one.
 */
#include "controls/KQSpinCtrl.h"
#include "ControlTestFixture.h"
#include "ControlsTestSupport.h"
#include "platform/gui/ScriptedInput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace TheTovrik {
namespace {

using platform::RECT;

TEST(KQSpinCtrlTest, ArrowsStayInsideTheRange) {
    // A step that would leave the range is refused whole and not cut to the limit: 9 + 3 = 12 is
    // above 10 and 1 - 3 = -2 is below 0, so both give no value. The limit itself can be reached,
    // as 7 + 3 = 10 shows.
    EXPECT_FALSE(KQSpinCtrl::StepValue(9, 3, 1, 0, 10).has_value());
    EXPECT_EQ(KQSpinCtrl::StepValue(9, 3, -1, 0, 10), 6.0);
    EXPECT_EQ(KQSpinCtrl::StepValue(1, 3, -1, 0, 10), std::nullopt);
    EXPECT_EQ(KQSpinCtrl::StepValue(7, 3, 1, 0, 10), 10.0);
}

TEST(KQSpinCtrlTest, WholeValuesShowWithoutDecimals) {
    EXPECT_EQ(KQSpinCtrl::FormatValue(1.0), "1");
    EXPECT_EQ(KQSpinCtrl::FormatValue(0.25), "0.25");
    // A value with a fraction is written with two decimals, so 2.5 gets a trailing zero, while
    // whole values lose the point as well.
    EXPECT_EQ(KQSpinCtrl::FormatValue(2.5), "2.50");
    EXPECT_EQ(KQSpinCtrl::FormatValue(-3.0), "-3");
}

TEST(KQSpinCtrlTest, OnlyDigitsAndForDoublesOnePoint) {
    EXPECT_TRUE(KQSpinCtrl::IsValidText("123", KQSpinCtrl::kInteger));
    EXPECT_TRUE(KQSpinCtrl::IsValidText("", KQSpinCtrl::kInteger));
    EXPECT_FALSE(KQSpinCtrl::IsValidText("1.5", KQSpinCtrl::kInteger));
    EXPECT_TRUE(KQSpinCtrl::IsValidText("1.5", KQSpinCtrl::kDouble));
    EXPECT_FALSE(KQSpinCtrl::IsValidText("1.5.", KQSpinCtrl::kDouble));
    EXPECT_FALSE(KQSpinCtrl::IsValidText("-5", KQSpinCtrl::kInteger));
}

class KQSpinCtrlWindowTest : public ::testing::Test {
protected:
    void Make(double minimum, double maximum, double value, int type) {
        field = container.AddField(1);
        ASSERT_TRUE(spin.Create(RECT{10, 10, 90, 30}, &container, minimum, maximum, 0, value, type));
        spin.SetOwner(field);
    }

    testing::RecordingContainer container;
    testing::ControlProbeField* field = nullptr;
    KQSpinCtrl spin;
};

TEST_F(KQSpinCtrlWindowTest, CreatesTheEditBoxAndTheArrowsBesideIt) {
    Make(0, 10, 9, KQSpinCtrl::kInteger);
    EXPECT_EQ(spin.GetText(), "9");
    EXPECT_EQ(spin.GetDlgCtrlID(), 11);
    EXPECT_EQ(spin.GetSpinButton().GetBuddy(), &spin);
    // Both start at -1, which is neither expected answer, so the checks below would fail if
    // GetRange32 wrote nothing.
    int low = -1;
    int high = -1;
    spin.GetSpinButton().GetRange32(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 10);
}

TEST_F(KQSpinCtrlWindowTest, UpIsRefusedAboveTheMaximumDownSteps) {
    Make(0, 10, 9, KQSpinCtrl::kInteger);
    spin.SetStep(3);
    spin.OnDeltaPos(1);
    EXPECT_EQ(spin.GetText(), "9");
    spin.OnDeltaPos(-1);
    EXPECT_EQ(spin.GetText(), "6");
    // The refused step from 9 to 12 sent nothing, so the 6 of the downward step is the only entry.
    EXPECT_EQ(field->ints, std::vector<int32_t>{6});
    EXPECT_TRUE(container.events.empty());
}

TEST_F(KQSpinCtrlWindowTest, FractionalStepsOnADoubleSpin) {
    Make(0, 10, 0, KQSpinCtrl::kDouble);
    spin.SetStep(0.25);
    // Accelerations are whole numbers, so a step of 0.25 is held there as 1 and 2. The value
    // itself still moves by 0.25, as the texts below show.
    EXPECT_EQ(spin.GetSpinButton().GetAcceleration(0), 1);
    EXPECT_EQ(spin.GetSpinButton().GetAcceleration(1), 2);
    spin.OnDeltaPos(1);
    EXPECT_EQ(spin.GetText(), "0.25");
    spin.OnDeltaPos(1);
    spin.OnDeltaPos(1);
    spin.OnDeltaPos(1);
    EXPECT_EQ(spin.GetText(), "1");
    // 0.25 is exact in binary, so four steps add up to 1.0 without rounding and the exact
    // comparison holds.
    EXPECT_EQ(field->doubles.back(), 1.0);
}

TEST_F(KQSpinCtrlWindowTest, ClicksOnTheArrowsStep) {
    Make(0, 10, 5, KQSpinCtrl::kInteger);
    KQSpinButton& arrows = spin.GetSpinButton();
    const int height = arrows.GetClientRect().Height();
    // The point is given as x, then y. One pixel from the top hits the up arrow and one from the
    // bottom the down arrow. No step has been set, and each click moves the value by one: 5, 6,
    // then 5 and 4.
    arrows.SendMessage(platform::WM_LBUTTONDOWN, 0, platform::MakeLParam(2, 1));
    EXPECT_EQ(spin.GetText(), "6");
    arrows.SendMessage(platform::WM_LBUTTONDOWN, 0, platform::MakeLParam(2, height - 1));
    arrows.SendMessage(platform::WM_LBUTTONDOWN, 0, platform::MakeLParam(2, height - 1));
    EXPECT_EQ(spin.GetText(), "4");
}

TEST_F(KQSpinCtrlWindowTest, TheUpAndDownKeysStepTheValue) {
    Make(0, 10, 5, KQSpinCtrl::kInteger);
    spin.SetStep(2);
    spin.SetFocus();
    platform::ScriptedInput::PressKey(spin, platform::VK_UP);
    EXPECT_EQ(spin.GetText(), "7");
    platform::ScriptedInput::PressKey(spin, platform::VK_DOWN);
    platform::ScriptedInput::PressKey(spin, platform::VK_DOWN);
    EXPECT_EQ(spin.GetText(), "3");
    EXPECT_EQ(field->ints.back(), 3);
    // Above the maximum the key is refused like the arrow.
    spin.SetText("9");
    platform::ScriptedInput::PressKey(spin, platform::VK_UP);
    EXPECT_EQ(spin.GetText(), "9");
    EXPECT_TRUE(container.events.empty());
}

TEST_F(KQSpinCtrlWindowTest, AHeldArrowRepeatsOneStepAtEachNotification) {
    Make(0, 100, 5, KQSpinCtrl::kInteger);
    spin.SetStep(1);
    KQSpinButton& arrows = spin.GetSpinButton();
    arrows.SendMessage(platform::WM_LBUTTONDOWN, 0, platform::MakeLParam(2, 1));
    EXPECT_EQ(spin.GetText(), "6");
    // The delay is tested at its edge: one millisecond short of it nothing more happens, and the
    // next millisecond brings the first repeat.
    testing::AdvanceClock(KQSpinButton::kRepeatDelayMs - 1);
    EXPECT_EQ(spin.GetText(), "6");
    testing::AdvanceClock(1);
    EXPECT_EQ(spin.GetText(), "7");
    // One step per interval until the arrow has been held for the second acceleration.
    int64_t held = KQSpinButton::kRepeatDelayMs;
    int expected = 7;
    // The strict comparison ends the loop before the hold time reaches the second acceleration, so
    // the steps checked here all belong to the first.
    while (held + KQSpinButton::kRepeatIntervalMs < KQSpinButton::kSecondAccelerationMs) {
        testing::AdvanceClock(KQSpinButton::kRepeatIntervalMs);
        held += KQSpinButton::kRepeatIntervalMs;
        EXPECT_EQ(spin.GetText(), std::to_string(++expected)) << held;
    }
    // Held longer, the notifications carry the second acceleration and still step once each.
    for (int repeat = 0; repeat < 3; ++repeat) {
        testing::AdvanceClock(KQSpinButton::kRepeatIntervalMs);
        EXPECT_EQ(spin.GetText(), std::to_string(++expected));
    }
    arrows.SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(2, 1));
    EXPECT_FALSE(arrows.IsRepeating());
    // The clock runs on after the release, so a repeat that had not been stopped would show up as
    // a higher number.
    testing::AdvanceClock(KQSpinButton::kSecondAccelerationMs);
    EXPECT_EQ(spin.GetText(), std::to_string(expected));
    EXPECT_EQ(field->ints.back(), expected);
}

TEST_F(KQSpinCtrlWindowTest, EachNotificationStepsOnceWhateverItsDelta) {
    Make(0, 100, 50, KQSpinCtrl::kInteger);
    spin.SetStep(3);
    ASSERT_EQ(spin.GetSpinButton().GetAcceleration(1), 6);
    // Only the sign of the delta matters, the size of the move is the step of 3: -6 gives 50 - 3 =
    // 47, 3 gives 50 and 40 gives 53.
    spin.OnDeltaPos(-6);
    EXPECT_EQ(spin.GetText(), "47");
    spin.OnDeltaPos(3);
    EXPECT_EQ(spin.GetText(), "50");
    spin.OnDeltaPos(40);
    EXPECT_EQ(spin.GetText(), "53");
}

TEST_F(KQSpinCtrlWindowTest, AMinusSignIsUndone) {
    Make(0, 100, 7, KQSpinCtrl::kInteger);
    spin.SetText("-5");
    EXPECT_EQ(spin.GetText(), "7");
}

TEST_F(KQSpinCtrlWindowTest, AValueOutOfRangeIsUndone) {
    Make(0, 100, 7, KQSpinCtrl::kInteger);
    spin.SetText("500");
    EXPECT_EQ(spin.GetText(), "7");
    // This number is far too large for a 32-bit integer. It has to count as out of range and must
    // not wrap round to a value between 0 and 100.
    spin.SetText("99999999999999999999999999");
    EXPECT_EQ(spin.GetText(), "7");
    spin.SetText("42");
    EXPECT_EQ(spin.GetText(), "42");
    // The arrows keep a value of their own, which has to follow the accepted text.
    EXPECT_EQ(spin.GetSpinButton().GetValue(), 42.0);
}

TEST_F(KQSpinCtrlWindowTest, ANegativeRangeStepsBelowZero) {
    Make(-5, 5, 0, KQSpinCtrl::kInteger);
    // A typed minus sign is refused, but a step may go below zero where the range allows it: 0 - 1
    // = -1 lies between -5 and 5, and the resulting text is not undone.
    spin.OnDeltaPos(-1);
    EXPECT_EQ(spin.GetText(), "-1");
    EXPECT_EQ(field->ints.back(), -1);
}

TEST_F(KQSpinCtrlWindowTest, LosingTheFocusAfterAChangeTellsTheField) {
    Make(0, 100, 7, KQSpinCtrl::kInteger);
    spin.SetText("12");
    // The record is emptied so that the 12 found below can only come from the loss of focus.
    field->ints.clear();
    spin.SendMessage(platform::WM_KILLFOCUS);
    EXPECT_EQ(field->ints, std::vector<int32_t>{12});
    EXPECT_EQ(container.events.size(), 1u);
    // Nothing has changed since the first loss of focus, so a second one raises no further event.
    spin.SendMessage(platform::WM_KILLFOCUS);
    EXPECT_EQ(container.events.size(), 1u);
}

TEST_F(KQSpinCtrlWindowTest, EnterMarksAChangeAndIsConsumed) {
    Make(0, 100, 7, KQSpinCtrl::kInteger);
    // Enter marks a change even though the text is still the 7 it was created with. Left is not
    // consumed and goes on as an ordinary key.
    EXPECT_TRUE(spin.PreTranslateKeyDown(platform::VK_RETURN));
    EXPECT_TRUE(spin.IsChanged());
    EXPECT_FALSE(spin.PreTranslateKeyDown(platform::VK_LEFT));
}

} // namespace
} // namespace TheTovrik
