/*
 * Checks that a modal dialog holds back the user's input to the window behind it without changing
 * how that window looks. The main window is painted before the dialog and again from a script run
 * inside the modal loop, and the same click is tried during and after the dialog.
 */
#include "../../common/ReferencePicture.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/ButtonControl.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/ScriptedInput.h"
#include "platform/gui/Window.h"

#include <gtest/gtest.h>

#include <memory>

namespace TheTovrik::platform {
namespace {

// A dialog that ends when its script says so.
class HoldingDialog : public Window {
public:
    bool ended = false;

protected:
    void OnClose() override { ended = true; }
};

class InputHoldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(main_.Create(nullptr, RECT{0, 0, 200, 100}, "main", true));
        ModalLoop::SetMainWindow(&main_);
    }
    void TearDown() override {
        // The script refers to locals of the test and the loop was given the address of main_, so
        // both are cleared before the fixture goes.
        ModalLoop::SetScript(nullptr);
        ModalLoop::SetMainWindow(nullptr);
    }

    Window main_;
};

// Behind a dialog a window's controls look as they are; only the user's input is held, and given
// back with the window.
TEST_F(InputHoldTest, ControlsBehindADialogLookAsTheyAreAndTakeNoInput) {
    ButtonControl send;
    ASSERT_TRUE(send.CreateButton(&main_, RECT{10, 10, 150, 34}, 1, ButtonControl::Kind::PushButton, "Send"));
    ButtonControl live;
    ASSERT_TRUE(live.CreateButton(&main_, RECT{10, 44, 150, 66}, 2, ButtonControl::Kind::AutoCheckBox, "Live"));
    main_.ShowWindow(true);
    // Inside the check box, which spans 10 to 150 across and 44 to 66 down.
    const POINT onTheBox{20, 55};
    auto painted = [&] {
        auto picture = Bitmap::CreateCompatible(200, 100);
        EXPECT_TRUE(main_.PrintWindow(*picture));
        return picture;
    };
    const std::unique_ptr<Bitmap> before = painted();

    HoldingDialog dialog;
    std::unique_ptr<Bitmap> behind;
    // No check state is -1, so this value left over would show that the script never ran.
    int checkAfterClick = -1;
    ModalLoop::SetScript([&](Window&) {
        behind = painted();
        ScriptedInput::ClickAsWindowSystem(main_, onTheBox);
        checkAfterClick = live.GetCheck();
        // Without this the condition given to the modal loop would stay false and the loop would
        // not end.
        dialog.ended = true;
    });
    dialog.SetOwner(&main_);
    ASSERT_TRUE(dialog.Create(nullptr, RECT{0, 0, 40, 40}, "dialog", false));
    ModalLoop::Run(dialog, [&] { return dialog.ended; });
    ASSERT_TRUE(behind);
    EXPECT_TRUE(behind->SamePixels(*before));
    EXPECT_TRUE(TheTovrik::testing::MatchesReferencePicture(*behind, "gui/window-behind-a-dialog.png"));
    EXPECT_EQ(checkAfterClick, 0);
    // The same click now ticks the box, which proves that the earlier one was aimed right and was
    // held back rather than missed.
    ScriptedInput::ClickAsWindowSystem(main_, onTheBox);
    EXPECT_EQ(live.GetCheck(), 1);
}

} // namespace
} // namespace TheTovrik::platform
