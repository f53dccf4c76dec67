/*
 * Drives the options hub through its modal loop and checks which buttons end it, with which code,
 * and whether it is hidden while another dialog runs. A script installed in the modal loop is
 * called with the window being shown; it presses the hub's fields, and when a press opens another
 * dialog the script is entered again for that window before the press returns. The sub-dialogs are
 * registered per button in static state shared by all hubs, so the fixture saves the ones it
 * replaces and puts them back.
 */
#include "../common/ReferencePicture.h"
#include "../dialogs/DialogPicture.h"
#include "app/LogDialog.h"
#include "app/OptionsDialog.h"
#include "dialogs/DialogServices.h"
#include "dialogs/KeyboardDlg.h"
#include "dialogs/ServerConfigDlg.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "peers/FieldPeerRegistration.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/ScriptedInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// Sets up the field peers and dialog services before a test and undoes what the test changed in
// static state: the modal loop's script, the replaced sub-dialogs and the log window.
class OptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both calls come before the sub-dialogs are read, so what is kept is their state after
        // the installation.
        FieldPeerRegistration::RegisterAll();
        InstallDialogServices();
        for (int32_t button : kReplaced)
            kept_.push_back(OptionsDialog::GetSubDialog(button));
    }
    void TearDown() override {
        // The scripts capture locals of the test body by reference, so the script must be gone
        // once that body has returned.
        platform::ModalLoop::SetScript(nullptr);
        for (size_t i = 0; i < kept_.size(); ++i)
            OptionsDialog::SetSubDialog(kReplaced[i], kept_[i]);
        // The log window outlives the hub that opened it. It is closed here, and the pending
        // messages are processed so that none is left for the next test.
        LogDialog::CloseLog();
        platform::GuiApplication::ProcessPendingMessages();
    }

    // Raises the field's event directly instead of simulating a mouse click. A failed ASSERT
    // leaves only this helper; the caller goes on.
    static void Press(OptionsDialog& hub, int32_t id) {
        BaseField* field = hub.GetFieldList()->FindField(id);
        ASSERT_NE(field, nullptr) << id;
        hub.OnFieldEvent(field);
    }
    // Runs the hub, pressing the buttons in turn while it shows; its result.
    static int Run(const std::vector<int32_t>& presses) {
        OptionsDialog hub(nullptr, nullptr);
        // The script also runs for dialogs opened from the hub, and those are left alone here. If
        // it returns with the hub still open, as with an empty list, DoModal gives the cancel code
        // 2.
        platform::ModalLoop::SetScript([&](platform::Window& window) {
            if (&window != &hub)
                return;
            for (int32_t id : presses) {
                // A press may already have ended the hub. The later ones are then skipped, so the
                // result stays that of the button that ended it.
                if (!hub.IsEnded())
                    Press(hub, id);
            }
        });
        return hub.DoModal();
    }

private:
    // The buttons whose dialogs the tests replace, and the program's dialogs they put back.
    static constexpr int32_t kReplaced[] = {OptionsDialog::kWorkstationSettings, OptionsDialog::kCurrencyConfiguration,
                                            OptionsDialog::kZoomConfiguration, OptionsDialog::kColorManager};
    // Runs parallel to kReplaced: entry i belongs to button kReplaced[i].
    std::vector<OptionsDialog::SubDialog> kept_;
};

TEST_F(OptionsDialogTest, TheLayoutCarriesEveryButtonWithItsCaption) {
    OptionsDialog hub(nullptr, nullptr);
    FieldList* list = hub.GetFieldList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetRootField().GetTitle(), "Options Dialog");
    EXPECT_EQ(list->FindField(OptionsDialog::kVersion)->GetTitle(), "Version ");
    EXPECT_EQ(list->FindField(OptionsDialog::kWorkstationSettings)->GetType(), 37);
    EXPECT_EQ(list->FindField(OptionsDialog::kKeyboard)->GetType(), 25);
    EXPECT_EQ(list->FindField(100)->GetTitle(), "Desktop Settings");
}

TEST_F(OptionsDialogTest, ButtonsThatEndTheHubGiveTheirCodes) {
    struct Case {
        int32_t button;
        int result;
    };
    const Case cases[] = {
        {OptionsDialog::kOk, 1},
        {OptionsDialog::kVersion, 10},
        {OptionsDialog::kWorkspaceConfiguration, 20},
        {OptionsDialog::kLogViewer, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run({c.button}), c.result) << c.button;
    // "Log Viewer" leaves the log window open.
    EXPECT_NE(LogDialog::GetInstance(), nullptr);
    // Closed by its close box: the cancel code.
    EXPECT_EQ(Run({}), 2);
}

// The entries in the list prove the order: the nested dialog's entry comes first, since the press
// returns only after that dialog has ended.
TEST_F(OptionsDialogTest, TheHubHidesWhileTheConnectionSettingsRunAndComesBack) {
    OptionsDialog hub(nullptr, nullptr);
    std::vector<std::string> seen;
    platform::ModalLoop::SetScript([&](platform::Window& window) {
        if (&window == &hub) {
            Press(hub, OptionsDialog::kConnectionConfiguration);
            seen.push_back(std::string("back ") + (hub.IsWindowVisible() ? "shown" : "hidden"));
            Press(hub, OptionsDialog::kOk);
            return;
        }
        ASSERT_NE(dynamic_cast<ServerConfigDlg*>(&window), nullptr);
        seen.push_back(std::string("settings over a ") + (hub.IsWindowVisible() ? "shown" : "hidden") + " hub");
    });
    EXPECT_EQ(hub.DoModal(), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"settings over a hidden hub", "back shown"}));
}

TEST_F(OptionsDialogTest, KeyboardRunsTheShortcutDialogOverTheHiddenHub) {
    OptionsDialog hub(nullptr, nullptr);
    bool keyboardOverHiddenHub = false;
    platform::ModalLoop::SetScript([&](platform::Window& window) {
        if (&window == &hub) {
            Press(hub, OptionsDialog::kKeyboard);
            Press(hub, OptionsDialog::kOk);
            return;
        }
        auto* keyboard = dynamic_cast<KeyboardDlg*>(&window);
        ASSERT_NE(keyboard, nullptr);
        keyboardOverHiddenHub = !hub.IsWindowVisible();
        // Without this the nested dialog would not be ended by the script; Cancel closes it so
        // that the hub's press can return.
        keyboard->OnFieldEvent(keyboard->Field(KeyboardDlg::kCancel));
    });
    EXPECT_EQ(hub.DoModal(), 1);
    EXPECT_TRUE(keyboardOverHiddenHub);
}

// The hub has no default button: Enter alone leaves it open, and acts on the field the
// keyboard has chosen (Space, then Tab through the fields to "OK").
TEST_F(OptionsDialogTest, EnterEndsTheHubOnlyOnTheOkFieldTheKeyboardChose) {
    using platform::ScriptedInput;
    OptionsDialog hub(nullptr, nullptr);
    bool openAfterEnter = false;
    bool onOk = false;
    platform::ModalLoop::SetScript([&](platform::Window& window) {
        // ASSERT leaves only the script, not the test. It also catches a key press that would open
        // one of the sub-dialogs.
        ASSERT_EQ(&window, &hub) << "a key opened another dialog";
        ScriptedInput::PressKey(hub, platform::VK_RETURN);
        openAfterEnter = !hub.IsEnded();
        ScriptedInput::PressKey(hub, platform::VK_SPACE);
        FieldList& fields = *hub.GetFieldList();
        // No field has the focus until a key chooses one, so the null check comes first. The limit
        // of 40 steps keeps the loop from running forever if Tab never reaches OK; onOk then stays
        // false and the test fails.
        for (int step = 0; step < 40 && !(fields.GetFocusField() && fields.GetFocusField()->GetId() == OptionsDialog::kOk);
             ++step)
            ScriptedInput::PressKey(hub, platform::VK_TAB);
        onOk = fields.GetFocusField() && fields.GetFocusField()->GetId() == OptionsDialog::kOk;
        ScriptedInput::PressKey(hub, platform::VK_RETURN);
    });
    EXPECT_EQ(hub.DoModal(), 1);
    EXPECT_TRUE(openAfterEnter);
    EXPECT_TRUE(onOk);
}

TEST_F(OptionsDialogTest, WorkstationSettingsEndTheHubOnlyWhenTheyEndWithOk) {
    std::vector<bool> hubShown;
    // Captured by reference, so the one registered function first answers cancel and later OK.
    int answer = 2;
    OptionsDialog::SetSubDialog(OptionsDialog::kWorkstationSettings, [&](OptionsDialog& hub) {
        hubShown.push_back(hub.IsWindowVisible());
        return answer;
    });
    // Cancelled: the hub comes back and ends only by its own OK (code 1 either way).
    EXPECT_EQ(Run({OptionsDialog::kWorkstationSettings, OptionsDialog::kVersion}), 10);
    answer = 1;
    // With answer 1 the hub has ended before the Version press, which Run then skips: 1 comes back
    // instead of Version's 10.
    EXPECT_EQ(Run({OptionsDialog::kWorkstationSettings, OptionsDialog::kVersion}), 1);
    EXPECT_EQ(hubShown, (std::vector<bool>{false, false}));
}

TEST_F(OptionsDialogTest, TheCurrencyDialogOpensOverTheVisibleHubAndMissingDialogsDoNothing) {
    std::vector<bool> hubShown;
    OptionsDialog::SetSubDialog(OptionsDialog::kCurrencyConfiguration, [&](OptionsDialog& hub) {
        hubShown.push_back(hub.IsWindowVisible());
        return 1;
    });
    // An empty function removes the dialog for the button. Pressing it must leave the hub open,
    // which the final Version press shows by still giving 10.
    OptionsDialog::SetSubDialog(OptionsDialog::kZoomConfiguration, nullptr);
    OptionsDialog::SetSubDialog(OptionsDialog::kColorManager, nullptr);
    ASSERT_FALSE(OptionsDialog::HasSubDialog(OptionsDialog::kZoomConfiguration));
    EXPECT_EQ(Run({OptionsDialog::kCurrencyConfiguration, OptionsDialog::kZoomConfiguration,
                   OptionsDialog::kColorManager, OptionsDialog::kVersion}),
              10);
    EXPECT_EQ(hubShown, std::vector<bool>{true});
}

// Runs the installed dialogs themselves, not replacements, and tells them apart by their window
// text. Only the currency dialog leaves the hub visible.
TEST_F(OptionsDialogTest, EachConfigurationButtonOpensItsDialogOverTheHub) {
    struct Case {
        int32_t button;
        const char* caption;
        bool hubShown;
    };
    const Case cases[] = {
        {OptionsDialog::kZoomConfiguration, "Zoom Configuration", false},
        {OptionsDialog::kCurrencyConfiguration, "Currency Configuration", true},
        {OptionsDialog::kMonitorConfiguration, "Monitor Configuration", false},
        {OptionsDialog::kColorManager, "Color Manager", false},
        {OptionsDialog::kStatusBarConfiguration, "Status Bar Configuration", false},
        {OptionsDialog::kApplicationDefaults, "Application Defaults", false},
        {OptionsDialog::kWidgetConfiguration, "Interface Configuration", false},
        {OptionsDialog::kWorkstationSettings, "WorkSpace Configuration", false},
    };
    for (const Case& c : cases) {
        // A new hub for each case, since the previous one has ended.
        OptionsDialog hub(nullptr, nullptr);
        std::vector<std::string> seen;
        platform::ModalLoop::SetScript([&](platform::Window& window) {
            if (&window == &hub) {
                Press(hub, c.button);
                Press(hub, OptionsDialog::kVersion);
                return;
            }
            seen.push_back(window.GetWindowText() + (hub.IsWindowVisible() ? " over a shown hub" : ""));
            // The reference cast throws if the window is no BaseDialog, so a wrong window cannot
            // pass unnoticed. Code 2 cancels, which keeps the hub open for the Version press.
            dynamic_cast<BaseDialog&>(window).EndDialog(2);
        });
        // Cancelled, each dialog gives the hub back, which then ends by its own button.
        EXPECT_EQ(hub.DoModal(), 10) << c.caption;
        // Comparing the whole list also proves that the dialog was opened exactly once.
        EXPECT_EQ(seen, std::vector<std::string>{std::string(c.caption) + (c.hubShown ? " over a shown hub" : "")});
    }
}

TEST_F(OptionsDialogTest, TheHubIsPaintedAsDesigned) {
    OptionsDialog hub(nullptr, nullptr);
    // No modal loop runs here, so the initialisation is called by hand before painting.
    hub.OnInitDialog();
    EXPECT_TRUE(testing::MatchesReferencePicture(*testing::PaintedDialog(hub, 432, 428), "gui/options-dialog.png"));
}

} // namespace
} // namespace TheTovrik
