/*
 * Runs several of the program's dialogs through their modal loop with a script in the user's
 * place. A test sets the script first and then calls DoModal; the loop hands the script the open
 * dialog's window, and the script clicks and types until the dialog ends. What the dialog returned
 * or stored is checked after that. The fixture registers a probe as the main window, so scripts
 * can show that it takes no input while a dialog is up, and tests can show that it is enabled
 * again afterwards.
 */
#include "dialogs/DialogServices.h"

#include "../platform/SettingsTestFolder.h"
#include "controls/FieldInfoDialog.h"
#include "dialogs/AboutDialog.h"
#include "fields/FieldList.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/ScriptedInput.h"
#include "platform/gui/TemplateDialog.h"
#include "platform/gui/Window.h"
#include "views/DefaultSpacing.h"
#include "views/DefaultSpacingDialog.h"
#include "views/MoveSelDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using platform::ModalLoop;
using platform::POINT;
using platform::RECT;
using platform::ScriptedInput;
using platform::TemplateDialog;

// The program's main window as far as input goes: it notes every click and key it is given.
class MainFrameProbe : public platform::Window {
public:
    // Grows in the order of arrival: a left click adds "click", a key press adds "key " and the
    // key's code in decimal.
    std::vector<std::string> input;

protected:
    void OnLButtonDown(platform::UINT, POINT) override { input.push_back("click"); }
    void OnKeyDown(platform::UINT key, platform::UINT, platform::UINT) override {
        input.push_back("key " + std::to_string(key));
    }
};

// Aiming at the middle of an item keeps the clicks independent of where the layout puts it. Halves
// are cut off: a rectangle from 10, 20 to 110, 45 gives the point 60, 32.
POINT CentreOfRect(const RECT& rect) {
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

class DialogServicesTest : public ::testing::Test {
protected:
    // The frame has to exist before the modal loop is told of it; if Create fails, the assertion
    // leaves SetUp before the frame is registered.
    void SetUp() override {
        InstallDialogServices();
        platform::SetDesktopRectForTesting(&screen_);
        ASSERT_TRUE(frame_.Create(nullptr, RECT{0, 0, 400, 300}, "Tovrik", true));
        ModalLoop::SetMainWindow(&frame_);
    }
    // The loop and the desktop were given addresses of fixture members, and scripts capture locals
    // of their test by reference, so these are withdrawn before the next test starts.
    void TearDown() override {
        ModalLoop::SetMainWindow(nullptr);
        ModalLoop::SetScript(nullptr);
        platform::SetDesktopRectForTesting(nullptr);
    }

    // The user tries the main frame while the dialog is up; it must take nothing.
    void TryTheMainFrame() {
        EXPECT_FALSE(frame_.IsWindowEnabled());
        // These inputs are aimed at the frame itself rather than at the dialog, so the empty log
        // below rests on the frame being disabled.
        ScriptedInput::Click(frame_, POINT{20, 20});
        ScriptedInput::PressKey(frame_, platform::VK_RETURN);
        ScriptedInput::TypeText(frame_, "a");
        EXPECT_TRUE(frame_.input.empty());
    }

    platform::testing::SettingsTestFolder settings_;
    RECT screen_{0, 0, 1200, 900};
    MainFrameProbe frame_;
};

TEST_F(DialogServicesTest, TheAboutBoxShowsOverTheMainFrameAndEndsWithOk) {
    std::string version;
    platform::Window* owner = nullptr;
    ModalLoop::SetScript([&](platform::Window& window) {
        TryTheMainFrame();
        // The cast to a reference throws when the window is of another class, so a script cannot
        // go on with a null dialog.
        auto& dialog = dynamic_cast<TemplateDialog&>(window);
        owner = dialog.GetOwner();
        EXPECT_TRUE(dialog.IsWindowVisible());
        EXPECT_EQ(dialog.GetWindowText(), "About tovrik");
        ScriptedInput::Click(dialog, CentreOfRect(dialog.GetItemRect(ModalDialog::IDOK)));
    });
    AboutDialog about;
    EXPECT_EQ(about.DoModal(), ModalDialog::IDOK);
    EXPECT_EQ(owner, &frame_);
    EXPECT_TRUE(frame_.IsWindowEnabled());
    // The counter-check: the same click that was swallowed during the dialog now arrives. Exactly
    // one entry in the log also shows that nothing from the modal phase was delivered late.
    ScriptedInput::Click(frame_, POINT{20, 20});
    EXPECT_EQ(frame_.input, std::vector<std::string>{"click"});
}

TEST_F(DialogServicesTest, EscapeAndTheCloseBoxCancelTheAboutBox) {
    ModalLoop::SetScript(
        [](platform::Window& dialog) { ScriptedInput::PressKey(dialog, platform::VK_ESCAPE); });
    EXPECT_EQ(AboutDialog().DoModal(), ModalDialog::IDCANCEL);
    // The second script replaces the first, and a fresh dialog is run, because the first one has
    // already ended.
    ModalLoop::SetScript([](platform::Window& dialog) { ScriptedInput::CloseBox(dialog); });
    EXPECT_EQ(AboutDialog().DoModal(), ModalDialog::IDCANCEL);
    EXPECT_TRUE(frame_.IsWindowEnabled());
}

TEST_F(DialogServicesTest, DefaultValuesTakesTypedSpacingAndStoresItOnEnter) {
    ModalLoop::SetScript([&](platform::Window& window) {
        TryTheMainFrame();
        auto& dialog = dynamic_cast<TemplateDialog&>(window);
        EXPECT_EQ(dialog.GetItemText(DefaultSpacingDialog::IDC_XOFFSET), "132");
        ScriptedInput::Click(dialog, CentreOfRect(dialog.GetItemRect(DefaultSpacingDialog::IDC_XOFFSET)));
        // End puts the caret behind the last digit wherever the click set it. Three Backspaces
        // then remove "132" completely, so that the typed 40 stands alone and does not become part
        // of a longer number.
        ScriptedInput::PressKey(dialog, platform::VK_END);
        for (int i = 0; i < 3; ++i)
            ScriptedInput::PressKey(dialog, platform::VK_BACK);
        ScriptedInput::TypeText(dialog, "40");
        ScriptedInput::Click(dialog, CentreOfRect(dialog.GetItemRect(DefaultSpacingDialog::IDC_EQUALGAP)));
        ScriptedInput::PressKey(dialog, platform::VK_RETURN);
    });
    DefaultSpacingDialog dialog(false);
    EXPECT_EQ(dialog.DoModal(), ModalDialog::IDOK);
    // Read back from the profile instead of from the dialog, which shows that Enter wrote the
    // values. The script did not touch yOffset, so it still reads 21.
    const DefaultSpacing stored = DefaultSpacing::FromProfile();
    EXPECT_EQ(stored.xOffset, 40);
    EXPECT_TRUE(stored.equalGaps);
    EXPECT_EQ(stored.yOffset, 21);
}

TEST_F(DialogServicesTest, DefaultValuesCancelledStoresNothing) {
    ModalLoop::SetScript([](platform::Window& window) {
        auto& dialog = dynamic_cast<TemplateDialog&>(window);
        EXPECT_FALSE(dialog.IsItemEnabled(DefaultSpacingDialog::IDC_WIDTH));
        ScriptedInput::Click(dialog, CentreOfRect(dialog.GetItemRect(DefaultSpacingDialog::IDC_XGAP)));
        // Whether the 9 replaces the text or joins it, the field no longer says 2, so the 2 read
        // back at the end shows that Cancel dropped the change.
        ScriptedInput::TypeText(dialog, "9");
        ScriptedInput::Click(dialog, CentreOfRect(dialog.GetItemRect(ModalDialog::IDCANCEL)));
    });
    DefaultSpacingDialog dialog(true);
    EXPECT_EQ(dialog.DoModal(), ModalDialog::IDCANCEL);
    EXPECT_EQ(DefaultSpacing::FromProfile().xGap, 2);
}

TEST_F(DialogServicesTest, ShiftSelectionTakesDirectionAndCountAndRefusesANonNumber) {
    ModalLoop::SetScript([&](platform::Window& window) {
        TryTheMainFrame();
        auto& dialog = dynamic_cast<TemplateDialog&>(window);
        EXPECT_EQ(dialog.IsDlgButtonChecked(MoveSelDlg::IDC_UP), 1);
        ScriptedInput::Click(dialog, CentreOfRect(dialog.GetItemRect(MoveSelDlg::IDC_DOWN)));
        EXPECT_EQ(dialog.IsDlgButtonChecked(MoveSelDlg::IDC_UP), 0);
        ScriptedInput::Click(dialog, CentreOfRect(dialog.GetItemRect(MoveSelDlg::IDC_COUNT)));
        // One Backspace has to empty the count; a digit left in front would turn the final 2 into
        // something like 12.
        ScriptedInput::PressKey(dialog, platform::VK_BACK);
        ScriptedInput::TypeText(dialog, "2x");
        ScriptedInput::Click(dialog, CentreOfRect(dialog.GetItemRect(ModalDialog::IDOK)));
        EXPECT_TRUE(dialog.IsWindowVisible()) << "a count that is not a number keeps the dialog open";
        // The refused text is still in the field, so End and one Backspace turn "2x" into "2",
        // which the second OK accepts.
        ScriptedInput::Click(dialog, CentreOfRect(dialog.GetItemRect(MoveSelDlg::IDC_COUNT)));
        ScriptedInput::PressKey(dialog, platform::VK_END);
        ScriptedInput::PressKey(dialog, platform::VK_BACK);
        ScriptedInput::Click(dialog, CentreOfRect(dialog.GetItemRect(ModalDialog::IDOK)));
    });
    MoveSelDlg dialog;
    EXPECT_EQ(dialog.DoModal(), ModalDialog::IDOK);
    EXPECT_EQ(dialog.GetDirection(), MoveSelDlg::kDown);
    EXPECT_EQ(dialog.GetCount(), 2);
}

TEST_F(DialogServicesTest, TheFieldInformationDialogIsModalOverTheMainFrame) {
    // This is the list the dialog reports on, not the list of the dialog's own fields. It is
    // declared before the dialog and so outlives it.
    FieldList inspected(1);
    ModalLoop::SetScript([&](platform::Window& dialog) {
        TryTheMainFrame();
        EXPECT_EQ(dialog.GetOwner(), &frame_);
        EXPECT_EQ(dialog.GetWindowText(), "Field Information");
        ScriptedInput::PressKey(dialog, platform::VK_ESCAPE);
    });
    FieldInfoDialog dialog(&inspected, 0);
    // Escape ends this dialog with 2, its cancel result.
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_TRUE(frame_.IsWindowEnabled());
}

} // namespace
} // namespace TheTovrik
