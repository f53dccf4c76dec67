/*
 * Opens a PopupWidget from a PopupButtonField and checks how it lays out copies of the button's
 * field group and what it gives back. Each test first registers its fields with the button, then
 * opens the popup, because the copies are taken from the group at that point. Edits go to the
 * copies in the popup's own field list, and the screen's fields are checked separately to show
 * when they change. The OK and Cancel paths are driven through OnFieldEvent, and their outcome is
 * checked after the message queue has been pumped.
 */
#include "../common/ReferencePicture.h"
#include "EditorTestSupport.h"
#include "controls/PopupWidget.h"
#include "fields/FieldList.h"
#include "fields/PopupButtonField.h"
#include "fields/ValueField.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/DC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TheTovrik {
namespace {

class PopupWidgetTest : public ::testing::Test {
protected:
    // The rect's last two members are passed as width and height, not as edges: {100, 40, 100, 20}
    // becomes the field rectangle {100, 40, 200, 60}. Registering the id with the button is what
    // puts the field in the popup's group.
    ValueField* AddValue(int32_t id, platform::RECT rect) {
        auto* field = new ValueField(id, &screen_.List(), FT_INTEGER);
        field->SetRect(rect.left, rect.top, rect.right, rect.bottom);
        field->SetEnabled(true);
        screen_.field->AddPopupFieldId(id);
        return field;
    }
    static platform::RECT RectOf(PopupWidget& popup, int32_t id) {
        return popup.GetFieldList()->FindField(id)->GetRect();
    }

    testing::FieldScreen<PopupButtonField> screen_;
};

// The group's left top corner (100, 40) moves to (5, 5), so both fields shift by (-95, -35) and
// keep their distance. The keys take the two ids after the highest one in the group, 131 and 132.
TEST_F(PopupWidgetTest, CopiesTheGroupToTheCornerWithTheKeysCentredBelow) {
    ValueField* bid = AddValue(120, {100, 40, 100, 20});
    AddValue(130, {220, 40, 100, 20});
    // A field hidden on the screen must still appear in the popup, so the copy is expected visible
    // while the original stays hidden.
    bid->SetVisible(false);
    PopupWidget* popup = screen_.Open<PopupWidget>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetWindowText(), "Popup Widget");
    FieldList& list = *popup->GetFieldList();
    ASSERT_EQ(list.GetFieldCount(), 4);
    EXPECT_EQ(RectOf(*popup, 120), (platform::RECT{5, 5, 105, 25}));
    EXPECT_TRUE(list.FindField(120)->IsVisible());
    EXPECT_EQ(RectOf(*popup, 130), (platform::RECT{125, 5, 225, 25}));
    EXPECT_EQ(popup->GetOkId(), 131);
    EXPECT_EQ(popup->GetCancelId(), 132);
    // The extent is 230 wide, the right edge 225 plus a margin of 5. The two keys with their gap
    // take 105 + 5 + 105 = 215, so they start at (230 - 215) / 2 = 7 in whole pixels.
    EXPECT_EQ(RectOf(*popup, 131), (platform::RECT{7, 35, 112, 85}));
    EXPECT_EQ(RectOf(*popup, 132), (platform::RECT{117, 35, 222, 85}));
    EXPECT_EQ(list.FindField(131)->GetTitle(), "%OK");
    // Reading order: the group's row, then the keys.
    std::vector<int32_t> order;
    for (int i = 0; i < list.GetFieldCount(); ++i)
        order.push_back(list.GetFieldAt(i)->GetId());
    EXPECT_EQ(order, (std::vector<int32_t>{120, 130, 131, 132}));
    EXPECT_NE(popup->GetValueAccessor(), nullptr);
    // The screen's own fields stay where they were.
    EXPECT_FALSE(bid->IsVisible());
    EXPECT_EQ(bid->GetRect(), (platform::RECT{100, 40, 200, 60}));
}

TEST_F(PopupWidgetTest, AGroupNarrowerThanTheKeysMovesOverThem) {
    AddValue(120, {300, 200, 60, 20});
    PopupWidget* popup = screen_.Open<PopupWidget>();
    ASSERT_NE(popup, nullptr);
    // Extent 70 wide: the keys sit side by side from the margin, the field moves right by (210 - 70 + 5) / 2.
    EXPECT_EQ(RectOf(*popup, 121), (platform::RECT{5, 35, 110, 85}));
    EXPECT_EQ(RectOf(*popup, 122), (platform::RECT{115, 35, 220, 85}));
    // The shift is 145 / 2 = 72 in whole numbers, which takes the field's left edge from 5 to 77.
    EXPECT_EQ(RectOf(*popup, 120), (platform::RECT{77, 5, 137, 25}));
}

TEST_F(PopupWidgetTest, OkSendsTheEditedValuesBackAsPending) {
    ValueField* quantity = AddValue(120, {100, 40, 100, 20});
    PopupWidget* popup = screen_.Open<PopupWidget>();
    ASSERT_NE(popup, nullptr);
    BaseField* copy = popup->GetFieldList()->FindField(120);
    copy->SetIntValue(25);
    // Setting the value alone does not stand for a user edit. The event is what the popup gets
    // when a field has been edited, and the copy is then expected to be marked as a local manual
    // value.
    popup->OnFieldEvent(copy);
    EXPECT_EQ(copy->GetManual(), BaseField::kManualLocal);
    // Nothing may reach the screen before OK.
    EXPECT_EQ(quantity->GetIntValue(), 0);
    popup->OnFieldEvent(popup->GetFieldList()->FindField(popup->GetOkId()));
    testing::PumpMessages();
    EXPECT_EQ(quantity->GetIntValue(), 25);
    EXPECT_EQ(quantity->GetManual(), BaseField::kManualLocal);
    EXPECT_EQ(screen_.List().GetActiveWidget(), nullptr);
}

TEST_F(PopupWidgetTest, CancelLeavesTheScreenAlone) {
    ValueField* quantity = AddValue(120, {100, 40, 100, 20});
    PopupWidget* popup = screen_.Open<PopupWidget>();
    ASSERT_NE(popup, nullptr);
    // The copy is changed before Cancel so that a value leaking back would show up as 25 instead
    // of 0.
    popup->GetFieldList()->FindField(120)->SetIntValue(25);
    popup->OnFieldEvent(popup->GetFieldList()->FindField(popup->GetCancelId()));
    testing::PumpMessages();
    EXPECT_EQ(quantity->GetIntValue(), 0);
    EXPECT_EQ(screen_.List().GetActiveWidget(), nullptr);
}

TEST_F(PopupWidgetTest, APopupOfOnePlainFieldMarksItsStateOnOk) {
    // A BaseField is used here instead of a ValueField, so OK has no edited number to bring back
    // and the effect shows in the state. The error state is not carried into the copy, which
    // starts normal, and OK turns the original from error to blank.
    auto* note = new BaseField(120, &screen_.List(), FT_CAPTION);
    note->SetRect(100, 40, 100, 20);
    note->SetState(BaseField::kStateError);
    screen_.field->AddPopupFieldId(120);
    PopupWidget* popup = screen_.Open<PopupWidget>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetFieldList()->FindField(120)->GetState(), BaseField::kStateNormal);
    popup->OnFieldEvent(popup->GetFieldList()->FindField(popup->GetOkId()));
    testing::PumpMessages();
    EXPECT_EQ(note->GetState(), BaseField::kStateBlank);
}

TEST_F(PopupWidgetTest, AnEmptyPopupStillOffersItsKeys) {
    PopupWidget* popup = screen_.Open<PopupWidget>();
    ASSERT_NE(popup, nullptr);
    // With no group ids to follow, the keys are numbered from 1.
    EXPECT_EQ(popup->GetOkId(), 1);
    EXPECT_EQ(popup->GetCancelId(), 2);
    EXPECT_EQ(popup->GetFieldList()->GetFieldCount(), 2);
}

} // namespace
} // namespace TheTovrik
