/*
 * Exercises the combo box, tab and timer controls with a recording container and a probe field.
 * Combo tests store a list text for the field before Create, then look at what selecting, typing
 * and Enter hand on. Tab tests give the control the same kind of text=value list after creation.
 * Timer tests move a simulated clock one tick at a time and pump messages, so a countdown runs
 * without real waiting.
 */
#include "ControlTestFixture.h"
#include "controls/KQComboBoxCtrl.h"
#include "controls/KQTabCtrl.h"
#include "controls/KQTimerCtrl.h"
#include "lists/StringMapping.h"
#include "lists/StringMappingCell.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using platform::RECT;

class KQComboBoxCtrlTest : public ::testing::Test {
protected:
    // The mapping is stored and the owner set before Create, the reverse of the order used for the
    // tab and timer controls, because the items are to come from the field's list. Key 1 in the
    // mappings matches the id given to AddField. A failed ASSERT_TRUE leaves only this helper, so
    // the calling test body would still go on.
    void Make(const char* listText, int32_t value) {
        field = container.AddField(1);
        field->intValue = value;
        container.GetFieldList()->GetStringMappings().SetAt(
            1, MakeStringMappingCell(std::make_unique<StringMapping>(listText)));
        combo.SetOwner(field);
        ASSERT_TRUE(combo.Create(RECT{10, 10, 110, 30}, &container, 0));
    }

    testing::RecordingContainer container;
    testing::ControlProbeField* field = nullptr;
    KQComboBoxCtrl combo;
};

TEST_F(KQComboBoxCtrlTest, ItemsAreTheRowsOfTheFieldsList) {
    Make("A=1|B=2|C=3", 2);
    EXPECT_EQ(combo.GetDlgCtrlID(), 14);
    ASSERT_EQ(combo.GetCount(), 3);
    EXPECT_EQ(combo.GetLBText(1), "B");
    EXPECT_EQ(combo.GetItemData(2), 3);
    // Creation ends on the first item whatever the value.
    EXPECT_EQ(combo.GetCurSel(), 0);
    // Only now does the field's value count: 2 belongs to B, which is row 1. Rows count from zero
    // while the values in this list count from one.
    combo.RebuildItems();
    EXPECT_EQ(combo.GetCurSel(), 1);
    combo.SelectByValue(3);
    EXPECT_EQ(combo.GetCurSel(), 2);
    // No row has the value 9, so the selection stays on row 2 instead of being cleared.
    combo.SelectByValue(9);
    EXPECT_EQ(combo.GetCurSel(), 2);
}

TEST_F(KQComboBoxCtrlTest, AChosenItemGivesItsValueOnlyWhenItDiffers) {
    Make("A=1|B=2|C=3", 2);
    // Creation left row 0 selected, so this does change the row, but row 1 holds 2, which the
    // field already has, and nothing is sent. Row 2 holds 3 and is sent. What counts is the value,
    // not the move to another row.
    combo.ChooseItem(1);
    EXPECT_TRUE(field->ints.empty());
    combo.ChooseItem(2);
    EXPECT_EQ(field->ints, std::vector<int32_t>{3});
    EXPECT_EQ(container.events.size(), 1u);
}

TEST_F(KQComboBoxCtrlTest, TypingGoesToTheFieldAndEnterSendsOnlyFreeText) {
    Make("A=1|B=2", 1);
    combo.TypeText("B");
    EXPECT_EQ(field->strings, std::vector<std::string>{"B"});
    // Enter is consumed in both cases. B is the text of a row, so no event follows; Other matches
    // no row and raises one.
    EXPECT_TRUE(combo.PreTranslateKeyDown(platform::VK_RETURN));
    EXPECT_TRUE(container.events.empty());
    combo.TypeText("Other");
    EXPECT_TRUE(combo.PreTranslateKeyDown(platform::VK_RETURN));
    EXPECT_EQ(field->strings.back(), "Other");
    EXPECT_EQ(container.events.size(), 1u);
}

TEST(KQComboBoxCtrlKindTest, ADropDownListTakesNoTypedText) {
    testing::RecordingContainer container;
    testing::ControlProbeField* field = container.AddField(1);
    container.GetFieldList()->GetStringMappings().SetAt(1, MakeStringMappingCell(std::make_unique<StringMapping>("A=1|B=2")));
    KQComboBoxCtrl list;
    list.SetOwner(field);
    ASSERT_TRUE(list.Create(RECT{10, 10, 110, 30}, &container, KQComboBoxCtrl::kDropDownList));
    list.TypeText("Other");
    EXPECT_TRUE(field->strings.empty());
    // The refused text neither reaches the field nor replaces A, the row selected at creation.
    // Choosing a row still works and sends its value, 2 for row 1.
    EXPECT_EQ(list.GetText(), "A");
    list.ChooseItem(1);
    EXPECT_EQ(field->ints, std::vector<int32_t>{2});
}

TEST_F(KQComboBoxCtrlTest, TheDropDownIsAsWideAsTheWidestItem) {
    Make("A=1|A much longer item=2", 1);
    combo.AdjustDropWidth();
    // The width of one digit is added to the widest text as a margin, so the expected width
    // follows the font instead of being a fixed number.
    EXPECT_EQ(combo.GetDroppedWidth(), combo.GetTextExtent("A much longer item") + combo.GetTextExtent("0"));
}

TEST_F(KQComboBoxCtrlTest, TheClosedBoxSitsAtTheTopOfItsListsRectangleAndScalesWithIt) {
    field = container.AddField(1);
    container.GetFieldList()->GetStringMappings().SetAt(1, MakeStringMappingCell(std::make_unique<StringMapping>("A=1")));
    combo.SetOwner(field);
    ASSERT_TRUE(combo.Create(RECT{10, 10, 110, 110}, &container, 0));
    const RECT closed = combo.GetWindowRect();
    EXPECT_EQ(closed.left, 10);
    EXPECT_EQ(closed.top, 10);
    EXPECT_EQ(closed.right, 110);
    EXPECT_LT(closed.Height(), 40);
    // Setting the creation rectangle again is a scale of one, so the closed box must come back
    // unchanged and not shrink or grow with repeated calls.
    combo.SetBounds(RECT{10, 10, 110, 110});
    EXPECT_EQ(combo.GetWindowRect(), closed);
    // Twice the zoom: twice the box.
    combo.SetBounds(RECT{20, 20, 220, 220});
    // Only the top edge and the width come straight from the new rectangle; the height is the
    // closed height scaled. A closed height of 24 would give 48 and a bottom edge of 68, not 220.
    EXPECT_EQ(combo.GetWindowRect(), (RECT{20, 20, 220, 20 + 2 * closed.Height()}));
}

TEST(KQComboBoxCtrlScaleTest, SelectionHeightFollowsTheZoom) {
    // These results fit first * third / second - 6: 40 * 100 / 20 - 6 = 194 and 20 * 21 / 20 - 6 =
    // 15. A zero second argument cannot be divided by, and the answer is then 0.
    EXPECT_EQ(KQComboBoxCtrl::ScaledItemHeight(40, 20, 100), 194);
    EXPECT_EQ(KQComboBoxCtrl::ScaledItemHeight(20, 20, 21), 15);
    EXPECT_EQ(KQComboBoxCtrl::ScaledItemHeight(20, 0, 21), 0);
}

TEST(KQTabCtrlTest, TabsFollowTheRowsOfTheListText) {
    testing::RecordingContainer container;
    auto* field = container.AddField(1);
    KQTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(RECT{0, 0, 300, 24}, &container));
    tabs.SetOwner(field);
    EXPECT_EQ(tabs.GetDlgCtrlID(), 14);
    tabs.SetTabList("One=1|Two=2|Three=3");
    ASSERT_EQ(tabs.GetItemCount(), 3);
    EXPECT_EQ(tabs.GetItemText(0), "One");
    EXPECT_EQ(tabs.GetItemText(2), "Three");
    // A second list replaces the tabs and is not added to them: three tabs become two.
    tabs.SetTabList("X=1|Y=2");
    ASSERT_EQ(tabs.GetItemCount(), 2);
    EXPECT_EQ(tabs.GetItemText(1), "Y");
}

TEST(KQTabCtrlTest, TheUsersTabGoesToTheField) {
    testing::RecordingContainer container;
    auto* field = container.AddField(1);
    KQTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(RECT{0, 0, 300, 24}, &container));
    tabs.SetOwner(field);
    tabs.SetTabList("One=1|Two=2|Three=3");
    // Selecting by program sends nothing. The user's click sends the tab's index counted from zero
    // and not the value in the list text: ClickTab(2) gives 2 although that row reads Three=3.
    tabs.SetCurSel(0);
    EXPECT_TRUE(field->ints.empty());
    tabs.ClickTab(2);
    EXPECT_EQ(field->ints, std::vector<int32_t>{2});
    EXPECT_EQ(container.events.size(), 1u);
}

TEST(KQTimerCtrlTest, RemainingTimeTexts) {
    // The minutes form starts above 60, so 60 itself still reads 60 Sec while 61 reads 1 Min 1
    // Sec. A full number of minutes drops the seconds part, as 120 shows. Zero and negative values
    // share one text.
    EXPECT_EQ(KQTimerCtrl::FormatRemaining(61), "1 Min 1 Sec");
    EXPECT_EQ(KQTimerCtrl::FormatRemaining(60), "60 Sec");
    EXPECT_EQ(KQTimerCtrl::FormatRemaining(59), "59 Sec");
    EXPECT_EQ(KQTimerCtrl::FormatRemaining(120), "2 Min");
    EXPECT_EQ(KQTimerCtrl::FormatRemaining(1), "1 Sec");
    EXPECT_EQ(KQTimerCtrl::FormatRemaining(0), "Time Out");
    EXPECT_EQ(KQTimerCtrl::FormatRemaining(-1), "Time Out");
}

class KQTimerCtrlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        field = container.AddField(1);
        ASSERT_TRUE(timer.Create(RECT{0, 0, 100, 20}, &container, 0));
        timer.SetOwner(field);
        // The change flags are cleared last, so that an F_VALUE flag found later comes from the
        // countdown and not from this set-up.
        field->GetChangeFlags().Clear();
    }
    // The clock moves by exactly one tick and the queue is then pumped, so a tick that arrives as
    // a message has been handled before the caller reads the text.
    void OneSecond() {
        testing::AdvanceClock(KQTimerCtrl::kTickMs);
        testing::PumpMessages();
    }

    testing::RecordingContainer container;
    testing::ControlProbeField* field = nullptr;
    KQTimerCtrl timer;
};

TEST_F(KQTimerCtrlWindowTest, CountsDownOnceASecond) {
    timer.Start(61);
    EXPECT_EQ(timer.GetWindowText(), "1 Min 1 Sec");
    OneSecond();
    EXPECT_EQ(timer.GetWindowText(), "60 Sec");
    OneSecond();
    EXPECT_EQ(timer.GetWindowText(), "59 Sec");
    // Starting again while a countdown runs replaces the 59 seconds left with the new time; no
    // running out is reported for the old one.
    timer.Start(120);
    EXPECT_EQ(timer.GetWindowText(), "2 Min");
    EXPECT_TRUE(container.events.empty());
}

TEST_F(KQTimerCtrlWindowTest, RunningOutTellsTheFieldOnce) {
    timer.Start(1);
    EXPECT_EQ(timer.GetWindowText(), "1 Sec");
    OneSecond();
    EXPECT_EQ(timer.GetWindowText(), "Time Out");
    EXPECT_EQ(container.events.size(), 1u);
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    // Running out resets the start value to -1. The two further seconds below must not report
    // again, so the event count stays at 1.
    EXPECT_EQ(timer.GetStartValue(), -1);
    OneSecond();
    OneSecond();
    EXPECT_EQ(container.events.size(), 1u);
}

TEST_F(KQTimerCtrlWindowTest, StartingWithNothingShowsTimeOutAtOnceAndTellsNobody) {
    // Starting at zero shows the same text as counting down to zero, but the timer does not run
    // and no event is raised, now or a second later.
    timer.Start(0);
    EXPECT_EQ(timer.GetWindowText(), "Time Out");
    EXPECT_FALSE(timer.IsRunning());
    OneSecond();
    EXPECT_TRUE(container.events.empty());
}

TEST_F(KQTimerCtrlWindowTest, ShowSecondsUsesTheSecondsFormWhateverTheirSize) {
    timer.Start(125);
    // 125 is above 60 and would otherwise be split into minutes and seconds.
    timer.ShowSeconds();
    EXPECT_EQ(timer.GetWindowText(), "125 Sec");
}

} // namespace
} // namespace TheTovrik
