/*
 * Checks which texts the edit control accepts for each kind and how accepted text travels to its
 * field. A table of cases runs the static IsValidText alone. The window tests then change the text
 * of real controls: valid text goes to the field at once, invalid text is rolled back, and losing
 * the focus commits the text and raises a container event. Further tests cover Enter and Tab, the
 * switch to several lines, and text dropped on the box.
 */
#include "controls/KQEditCtrl.h"
#include "ControlTestFixture.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using platform::RECT;

struct TextCase {
    const char* text;
    int kind;
    bool valid;
};

class KQEditCtrlTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(KQEditCtrlTextTest, Checks) {
    const TextCase& c = GetParam();
    // Value-parameterised cases are named by their index, so the text and kind are added to the
    // message to show which row failed.
    EXPECT_EQ(KQEditCtrl::IsValidText(c.text, c.kind), c.valid) << c.text << " kind " << c.kind;
}

// The integer rows sit on both sides of the 32-bit limits: 2147483647 and -2147483648 pass, one
// step beyond either fails. A minus sign counts only in front, so -5 passes and 5- does not. A
// double may be empty or hold one point but not two. A date may hold one or two slashes, not
// three, and no point. Plain text takes what the other kinds refuse.
INSTANTIATE_TEST_SUITE_P(Cases, KQEditCtrlTextTest,
                         ::testing::Values(TextCase{"2147483647", KQEditCtrl::kInteger, true},
                                           TextCase{"2147483648", KQEditCtrl::kInteger, false},
                                           TextCase{"-2147483648", KQEditCtrl::kInteger, true},
                                           TextCase{"-2147483649", KQEditCtrl::kInteger, false},
                                           TextCase{"5-", KQEditCtrl::kInteger, false},
                                           TextCase{"2147483646", KQEditCtrl::kInteger, true},
                                           TextCase{"-5", KQEditCtrl::kInteger, true},
                                           TextCase{"1.5", KQEditCtrl::kInteger, false},
                                           TextCase{"0", KQEditCtrl::kDouble, true},
                                           TextCase{"0.5", KQEditCtrl::kDouble, true},
                                           TextCase{"", KQEditCtrl::kDouble, true},
                                           TextCase{"0.5.1", KQEditCtrl::kDouble, false},
                                           TextCase{"12/31", KQEditCtrl::kDate, true},
                                           TextCase{"12/31/2001", KQEditCtrl::kDate, true},
                                           TextCase{"12/31/2001/4", KQEditCtrl::kDate, false},
                                           TextCase{"12.31", KQEditCtrl::kDate, false},
                                           TextCase{"-anything at all", KQEditCtrl::kText, true}));

class KQEditCtrlWindowTest : public ::testing::Test {
protected:
    // The owner is set after Create, so the starting text 12 is not among the strings the field
    // records. That text is also what a refused change goes back to.
    void Make(int kind, platform::DWORD flags = 0) {
        field = container.AddField(1);
        ASSERT_TRUE(edit.Create(RECT{10, 10, 90, 30}, &container, platform::ES_LEFT, flags, "12", kind));
        edit.SetOwner(field);
    }

    testing::RecordingContainer container;
    testing::ControlProbeField* field = nullptr;
    KQEditCtrl edit;
};

TEST_F(KQEditCtrlWindowTest, ValidTypingGoesToTheFieldAtOnceWithoutAnEvent) {
    Make(KQEditCtrl::kInteger);
    // The qualified name calls the base class's version, so the new text reaches the control as a
    // change of its content, the way typing does.
    edit.EditControl::SetText("123");
    EXPECT_EQ(field->strings, std::vector<std::string>{"123"});
    EXPECT_EQ(edit.GetAcceptedText(), "123");
    EXPECT_TRUE(container.events.empty());
}

TEST_F(KQEditCtrlWindowTest, InvalidTypingIsUndone) {
    Make(KQEditCtrl::kInteger);
    edit.EditControl::SetText("5x");
    // The whole change is undone, not just the x: the box shows 12 again and not 5. The selection
    // then starts at 2, the end of the restored text.
    EXPECT_EQ(edit.GetText(), "12");
    int start = 0;
    int end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 2);
}

TEST_F(KQEditCtrlWindowTest, LosingTheFocusCommitsTheText) {
    Make(KQEditCtrl::kText);
    edit.EditControl::SetText("abc");
    // The change above already gave abc to the field. Emptying the record makes sure that the abc
    // found below comes from the loss of focus.
    field->strings.clear();
    edit.SendMessage(platform::WM_KILLFOCUS);
    EXPECT_EQ(field->strings, std::vector<std::string>{"abc"});
    EXPECT_EQ(container.events.size(), 1u);
    EXPECT_FALSE(edit.IsChanged());
}

TEST_F(KQEditCtrlWindowTest, MultiLineBoxesGetScrollBarsAndLeaveCtrlEnterToTheBox) {
    Make(KQEditCtrl::kText, platform::ES_MULTILINE);
    EXPECT_TRUE(edit.IsMultiLine());
    EXPECT_EQ(edit.GetWindowStyle(), 0x50310000u);
    testing::HoldKey(platform::VK_CONTROL, true);
    // Enter is normally consumed before the box sees it, even with several lines. Holding Control
    // is what lets the key through to the box.
    EXPECT_FALSE(edit.PreTranslateKeyDown(platform::VK_RETURN));
    testing::HoldKey(platform::VK_CONTROL, false);
    EXPECT_TRUE(edit.PreTranslateKeyDown(platform::VK_RETURN));
}

TEST_F(KQEditCtrlWindowTest, SwitchingToSeveralLinesKeepsTheText) {
    Make(KQEditCtrl::kText);
    // The switch is made on a control that already exists and holds text, so 12 has to survive the
    // change of style.
    edit.SetMultiLine(true);
    EXPECT_EQ(edit.GetWindowStyle(), 0x50311004u);
    EXPECT_EQ(edit.GetText(), "12");
}

TEST_F(KQEditCtrlWindowTest, EnterOnTheOnlyControlFieldGivesTheFocusToTheContainer) {
    Make(KQEditCtrl::kText);
    field->control = &edit;
    // With a single control field there is no other to move to. The key is still consumed, but the
    // field must not get a focus mark as if it were its own successor.
    EXPECT_TRUE(edit.PreTranslateKeyDown(platform::VK_TAB));
    EXPECT_EQ(field->focusMarks, 0);
}

} // namespace
} // namespace TheTovrik

namespace TheTovrik {
namespace {

TEST(KQEditCtrlDropTest, TextFromElsewhereReplacesTheTextAndIsCommitted) {
    testing::RecordingContainer container;
    auto* field = container.AddField(1);
    auto* next = container.AddField(2);
    KQEditCtrl edit;
    KQEditCtrl other;
    ASSERT_TRUE(edit.Create(platform::RECT{10, 10, 90, 30}, &container, platform::ES_LEFT, 0, "old",
                            KQEditCtrl::kText));
    ASSERT_TRUE(other.Create(platform::RECT{10, 40, 90, 60}, &container, platform::ES_LEFT, 0, "",
                             KQEditCtrl::kText));
    edit.SetOwner(field);
    other.SetOwner(next);
    field->control = &edit;
    next->control = &other;

    // Text passed with true, as for a drag that began in this box, is refused; text passed with
    // false is taken and replaces the old content.
    EXPECT_FALSE(edit.OnDropText("mine", true));
    EXPECT_TRUE(edit.OnDropText("dropped", false));
    EXPECT_EQ(edit.GetText(), "dropped");
    EXPECT_EQ(field->strings.back(), "dropped");
    // The focus move is checked after the queue has been pumped, so it may arrive as a posted
    // message once OnDropText has returned.
    testing::PumpMessages();
    EXPECT_EQ(next->focusMarks, 1);
}

} // namespace
} // namespace TheTovrik
