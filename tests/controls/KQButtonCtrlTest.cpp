/*
 * Checks what a click on a check box or radio button hands to the owning field and the container,
 * and where Tab takes the focus from such a control. Each test adds fields to a
 * RecordingContainer, creates the control with Create and then joins it to its field with
 * SetOwner. Results are read back from the probe field's ints and focusMarks, from
 * container.events or from the list's focus field. Shift is a simulated key, so a test that holds
 * it releases it again.
 */
#include "ControlTestFixture.h"
#include "controls/KQCheckBoxCtrl.h"
#include "controls/KQRadioButtonCtrl.h"
#include "fields/FieldList.h"
#include "platform/gui/ColorManager.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using platform::RECT;

TEST(KQCheckBoxCtrlTest, CreatesCheckedWithItsLabelAndIdAndTheListBackground) {
    testing::RecordingContainer container;
    auto* field = container.AddField(1);
    KQCheckBoxCtrl box;
    ASSERT_TRUE(box.Create(RECT{10, 10, 90, 30}, &container, 0, 1, "Label"));
    box.SetOwner(field);
    EXPECT_EQ(box.GetDlgCtrlID(), 12);
    EXPECT_EQ(box.GetCheck(), 1);
    EXPECT_EQ(box.GetLabel(), "Label");
    EXPECT_EQ(box.GetBackColor(), ColorManager::Instance().GetColorOrDefault(
                                      container.GetFieldList()->GetBackgroundColorIndex()));
    box.SetBackColor(0xFFFFFF);
    EXPECT_EQ(box.GetBackColor(), 0xFFFFFFu);
}

TEST(KQCheckBoxCtrlTest, AClickGivesTheNewStateToTheFieldAndTellsTheContainer) {
    testing::RecordingContainer container;
    auto* field = container.AddField(1);
    KQCheckBoxCtrl box;
    ASSERT_TRUE(box.Create(RECT{10, 10, 90, 30}, &container, 0, 0, "Label"));
    box.SetOwner(field);
    box.Click();
    // The whole vector is compared, so this also proves that one click gives one value: a second
    // report would leave two entries.
    EXPECT_EQ(field->ints, std::vector<int32_t>{1});
    EXPECT_EQ(container.events, std::vector<BaseField*>{field});
}

TEST(KQRadioButtonCtrlTest, AClickWhileCheckedGivesZero) {
    testing::RecordingContainer container;
    auto* field = container.AddField(1);
    KQRadioButtonCtrl radio;
    ASSERT_TRUE(radio.Create(RECT{10, 10, 90, 30}, &container, 0, 1, "One"));
    radio.SetOwner(field);
    EXPECT_EQ(radio.GetDlgCtrlID(), 15);
    radio.Click();
    EXPECT_EQ(field->ints, std::vector<int32_t>{0});
    EXPECT_EQ(container.events.size(), 1u);
    // It never checks itself: the field does.
    EXPECT_EQ(radio.GetCheck(), 1);
}

TEST(KQCheckBoxCtrlTest, TabMovesTheFocusToTheNextControlField) {
    testing::RecordingContainer container;
    auto* first = container.AddField(1);
    auto* plain = container.AddField(2);
    auto* second = container.AddField(3);
    KQCheckBoxCtrl box;
    KQCheckBoxCtrl other;
    ASSERT_TRUE(box.Create(RECT{10, 10, 90, 30}, &container, 0, 0, "A"));
    ASSERT_TRUE(other.Create(RECT{10, 40, 90, 60}, &container, 0, 0, "B"));
    box.SetOwner(first);
    other.SetOwner(second);
    // The field's control pointer is set by hand here. Field 2 gets none, so Tab from field 1 has
    // to pass it over and mark field 3, and Shift+Tab from field 3 has to come back to field 1.
    first->control = &box;
    second->control = &other;
    EXPECT_TRUE(box.PreTranslateKeyDown(platform::VK_TAB));
    EXPECT_EQ(second->focusMarks, 1);
    EXPECT_EQ(plain->focusMarks, 0);
    testing::HoldKey(platform::VK_SHIFT, true);
    EXPECT_TRUE(other.PreTranslateKeyDown(platform::VK_TAB));
    testing::HoldKey(platform::VK_SHIFT, false);
    EXPECT_EQ(first->focusMarks, 1);
    EXPECT_FALSE(box.PreTranslateKeyDown(platform::VK_SPACE));
}

// Where the list shows the keyboard's mark (a dialog driven from the keyboard), Tab from a
// control goes on through the rows as it does from any field, to fields without a control too: a
// dialog whose only control was a check box kept the mark on the box.
TEST(KQCheckBoxCtrlTest, TabFromTheControlOfAMarkedListGoesOnThroughTheRows) {
    testing::RecordingContainer container;
    auto* first = container.AddField(1);
    auto* ok = container.AddField(2);
    auto* cancel = container.AddField(3);
    KQCheckBoxCtrl box;
    ASSERT_TRUE(box.Create(RECT{10, 10, 90, 30}, &container, 0, 0, "A"));
    box.SetOwner(first);
    first->control = &box;
    FieldList& list = *container.GetFieldList();
    list.BeginFocusMode(nullptr);
    ASSERT_EQ(list.GetFocusField(), first);
    EXPECT_TRUE(box.PreTranslateKeyDown(platform::VK_TAB));
    EXPECT_EQ(list.GetFocusField(), ok);
    testing::HoldKey(platform::VK_SHIFT, true);
    // The step back starts from the first row again. There is no row before it, so the mark wraps
    // round to the last one, from field 1 to field 3.
    list.SetFocusField(first);
    EXPECT_TRUE(box.PreTranslateKeyDown(platform::VK_TAB));
    testing::HoldKey(platform::VK_SHIFT, false);
    EXPECT_EQ(list.GetFocusField(), cancel);
}

} // namespace
} // namespace TheTovrik
