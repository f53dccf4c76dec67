/*
 * Paints control fields in a real dialog and compares the result with stored pictures, then types
 * or drops text to see that windows and fields stay in step. A test fills a field list, hands it
 * to the dialog, and calls Show, which creates the windows, displays the dialog and prints it to a
 * bitmap. The windows come from a globally registered factory, so the fixture has to be in place
 * before any of them is created.
 */
#include "../common/ReferencePicture.h"
#include "controls/BaseDialog.h"
#include "controls/KQEditCtrl.h"
#include "controls/KQFieldControlFactory.h"
#include "fields/BaseField.h"
#include "fields/EditField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/ScriptedInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using platform::RECT;

// A dialog showing a field list of its own, as a screen shows its control fields.
class ControlsDialog : public BaseDialog {
public:
    // The dialog takes over the field list. The list is set before the window is created, and the
    // dialog is then moved to the size the picture needs.
    explicit ControlsDialog(std::unique_ptr<FieldList> fields, RECT size) : BaseDialog(nullptr) {
        SetFieldList(std::move(fields));
        CreateIndirect(nullptr);
        MoveWindow(size);
    }
    // Records the ids in the order they arrive, with 0 standing for an event that names no field.
    void OnFieldEvent(BaseField* field) override { events.push_back(field ? field->GetId() : 0); }

    std::vector<int32_t> events;
};

class ControlFieldPictureTest : public ::testing::Test {
protected:
    ControlFieldPictureTest() { SetControlFactory(&factory_); }
    // The registered pointer refers to a member of this fixture, so it is withdrawn before that
    // member is destroyed.
    ~ControlFieldPictureTest() override { SetControlFactory(nullptr); }

    // The rectangle is given by its edges and turned into a position and a size: 10, 10, 190, 33
    // becomes a field 180 wide and 23 high.
    static BaseField* Add(FieldList& list, int32_t type, int32_t id, RECT rect) {
        BaseField* field = BaseField::Create(type, id, &list);
        field->SetRect(rect.left, rect.top, rect.Width(), rect.Height());
        return field;
    }
    // Creates every field's window as an image view does once its list is shown, then paints.
    static std::unique_ptr<platform::Bitmap> Show(ControlsDialog& dialog) {
        FieldList& list = *dialog.GetFieldList();
        for (int i = 0; i < list.GetFieldCount(); ++i)
            EXPECT_TRUE(list.GetFieldAt(i)->CreateControl(false)) << list.GetFieldAt(i)->GetId();
        dialog.ShowWindow(true);
        // Messages queued by showing the dialog are handled first, so that the picture is taken of
        // the settled windows.
        platform::GuiApplication::ProcessPendingMessages();
        const RECT client = dialog.GetClientRect();
        auto painted = platform::Bitmap::CreateCompatible(client.right, client.bottom);
        EXPECT_TRUE(dialog.PrintWindow(*painted));
        return painted;
    }

    KQFieldControlFactory factory_;
};

TEST_F(ControlFieldPictureTest, EditBoxesFollowJustifyAndAHiddenOrDisabledOneTakesNoTyping) {
    auto list = std::make_unique<FieldList>(3);
    auto* right = dynamic_cast<EditField*>(Add(*list, FT_EDIT, 1, RECT{10, 10, 190, 33}));
    right->SetValueType(BaseField::kValueDouble);
    right->SetStringValue("1250.5");
    // The three visible texts cover the three settings: 1 for right, 0 for centre and -1 for left.
    right->SetJustify(1);
    auto* centre = dynamic_cast<EditField*>(Add(*list, FT_EDIT, 2, RECT{10, 40, 190, 63}));
    centre->SetStringValue("Desk A");
    centre->SetJustify(0);
    auto* left = dynamic_cast<EditField*>(Add(*list, FT_EDIT, 3, RECT{10, 70, 190, 93}));
    left->SetStringValue("Note");
    left->SetJustify(-1);
    auto* hidden = dynamic_cast<EditField*>(Add(*list, FT_EDIT, 4, RECT{10, 100, 190, 123}));
    hidden->SetStringValue("Hidden");
    // Hiding and disabling happen before the windows exist, so the state has to be carried over
    // when they are created.
    hidden->SetVisible(false);
    auto* disabled = dynamic_cast<EditField*>(Add(*list, FT_EDIT, 5, RECT{10, 130, 190, 153}));
    disabled->SetStringValue("Locked");
    disabled->SetEnabled(false);
    // Moving the list's pointer leaves the fields where they are, so the field pointers taken
    // above stay valid.
    ControlsDialog dialog(std::move(list), RECT{0, 0, 200, 165});

    std::unique_ptr<platform::Bitmap> painted = Show(dialog);
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/edit-fields-justify.png"));

    // The hidden box is not shown, so nothing can be typed into it; the disabled one takes no keys.
    auto* hiddenBox = dynamic_cast<KQEditCtrl*>(hidden->GetControlWindow());
    auto* disabledBox = dynamic_cast<KQEditCtrl*>(disabled->GetControlWindow());
    auto* box = dynamic_cast<KQEditCtrl*>(left->GetControlWindow());
    ASSERT_TRUE(hiddenBox && disabledBox && box);
    EXPECT_FALSE(hiddenBox->IsWindowVisible());
    EXPECT_FALSE(disabledBox->IsWindowEnabled());
    // Focus is first given to an ordinary box, which shows that focusing works here before the
    // disabled box is seen to refuse it.
    box->SetFocus();
    ASSERT_EQ(platform::Window::GetFocus(), box);
    disabledBox->SetFocus();
    EXPECT_NE(platform::Window::GetFocus(), disabledBox);
    // The keys are sent straight to the disabled box, so its refusal does not rest on the missing
    // focus alone.
    platform::ScriptedInput::TypeText(*disabledBox, "xyz");
    EXPECT_EQ(disabledBox->GetText(), "Locked");
    EXPECT_STREQ(disabled->GetStringValue(), "Locked");
    // The screen's later changes still reach the windows.
    hidden->SetVisible(true);
    EXPECT_TRUE(hiddenBox->IsWindowVisible());
    box->SetFocus();
    platform::ScriptedInput::TypeText(*box, "s");
    // The letter is added at the end of the text and reaches the field while the box still has the
    // focus.
    EXPECT_STREQ(left->GetStringValue(), "Notes");
}

TEST_F(ControlFieldPictureTest, CheckBoxesAndRadioButtonsSitOnTheListsBackground) {
    // List id 2 takes the third screen background of the colour table.
    auto list = std::make_unique<FieldList>(2);
    Add(*list, FT_CHECKBOX, 1, RECT{10, 10, 150, 33})->SetTitle("Hedge");
    // One check box and one radio button are set and their neighbours left alone, so the picture
    // shows both states of each kind.
    list->FindField(1)->SetIntValue(1);
    Add(*list, FT_CHECKBOX, 2, RECT{10, 40, 150, 63})->SetTitle("Confirm");
    Add(*list, FT_RADIOBUTTON, 3, RECT{10, 70, 150, 93})->SetTitle("Buy");
    list->FindField(3)->SetIntValue(1);
    Add(*list, FT_RADIOBUTTON, 4, RECT{10, 100, 150, 123})->SetTitle("Sell");
    for (int i = 0; i < list->GetFieldCount(); ++i)
        list->GetFieldAt(i)->SetEnabled(true);
    ControlsDialog dialog(std::move(list), RECT{0, 0, 160, 135});

    std::unique_ptr<platform::Bitmap> painted = Show(dialog);
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/check-and-radio-buttons.png"));
}

// Rows dragged from a grid onto a multi-line box, the way a user moves them between screens: the
// drop takes the box's whole text and is committed at once, as typing and leaving the box would.
TEST_F(ControlFieldPictureTest, TextDroppedOnAMultiLineBoxReplacesItsTextAndIsCommitted) {
    auto list = std::make_unique<FieldList>(1);
    auto* notes = dynamic_cast<EditField*>(Add(*list, FT_EDIT, 1, RECT{10, 10, 290, 80}));
    // The multi-line bit is added to the default style so that the other default bits are kept.
    notes->SetControlStyle(EditField::kDefaultStyle | EditField::ES_MULTILINE);
    notes->SetStringValue("Old note");
    notes->SetEnabled(true);
    ControlsDialog dialog(std::move(list), RECT{0, 0, 300, 90});
    // Only the windows are needed here; the picture that is compared is painted again after the
    // drop.
    Show(dialog);
    auto* box = dynamic_cast<KQEditCtrl*>(notes->GetControlWindow());
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->IsMultiLine());

    const std::string rows = "OAT\t40\t99.75\nBono\t30\t100.50";
    // The point lies inside the box, which spans 10 to 290 across and 10 to 80 down. The drop is
    // made on the dialog, so it must find the box by position.
    platform::ScriptedInput::DropText(dialog, platform::POINT{100, 40}, rows);
    platform::GuiApplication::ProcessPendingMessages();

    // Tabs and the line break arrive unchanged, and nothing of the old note remains before or
    // after the rows.
    EXPECT_EQ(box->GetText(), rows);
    EXPECT_EQ(std::string(notes->GetStringValue()), rows);
    EXPECT_EQ(dialog.events, std::vector<int32_t>{1}) << "the drop reaches the screen's container once";
    const RECT client = dialog.GetClientRect();
    auto painted = platform::Bitmap::CreateCompatible(client.right, client.bottom);
    ASSERT_TRUE(dialog.PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/edit-box-dropped-rows.png"));
}

} // namespace
} // namespace TheTovrik
