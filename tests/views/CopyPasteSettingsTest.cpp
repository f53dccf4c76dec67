/*
 * Tests the dialog that asks for the number of copies to paste, by scripting a user inside its
 * modal loop. Each test stores a script through Play and then calls AskCopyPasteCount, which opens
 * the window, runs the script and returns whether the user confirmed. The count is static and
 * survives between openings, so the fixture sets it to 0 before and after each test. Message boxes
 * are caught and their text kept for checking.
 */
#include "views/CCopyPasteSettingsDlg.h"

#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/TemplateDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace TheTovrik {
namespace {

using Dialog = CCopyPasteSettingsDlg;
using platform::ModalLoop;
using platform::TemplateDialog;

std::string shownMessage;

class CopyPasteSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dialog::SetCopyPasteCount(0);
        ModalDialog::SetRunner(&ModalDialog::RunInWindow);
        platform::SetMessageBoxHandler([](platform::Window*, std::string_view text, std::string_view, platform::UINT) {
            shownMessage = std::string(text);
            return platform::IDOK;
        });
        shownMessage.clear();
    }
    // The script, the runner and the message box handler are global hooks; left set, they would
    // act in later tests.
    void TearDown() override {
        ModalLoop::SetScript(nullptr);
        ModalDialog::SetRunner(nullptr);
        platform::SetMessageBoxHandler(nullptr);
        Dialog::SetCopyPasteCount(0);
    }

    // Plays the user in the dialog's window.
    static void Play(const std::function<void(TemplateDialog&)>& user) {
        // The script keeps its own copy of the function, so the temporary passed to Play may go
        // away.
        ModalLoop::SetScript([user](platform::Window& window) { user(dynamic_cast<TemplateDialog&>(window)); });
    }
    static void Press(TemplateDialog& window, platform::UINT key) {
        window.SendMessage(platform::WM_KEYDOWN, key, 1);
    }
};

// The arrows keep to 1 through 16960. The 0 shown at first lies below that, so even a step down
// brings it to 1; from 16959 the second step up has no effect.
TEST_F(CopyPasteSettingsTest, TheFirstOpeningShowsZeroAndTheArrowsStopAtTheirBounds) {
    Play([](TemplateDialog& window) {
        EXPECT_EQ(window.GetItemText(Dialog::IDC_CELLS), "0");
        window.StepSpin(Dialog::IDC_SPIN, -1);
        EXPECT_EQ(window.GetItemText(Dialog::IDC_CELLS), "1");
        window.StepSpin(Dialog::IDC_SPIN, 1);
        EXPECT_EQ(window.GetItemText(Dialog::IDC_CELLS), "2");
        window.SetItemText(Dialog::IDC_CELLS, "16959");
        window.StepSpin(Dialog::IDC_SPIN, 1);
        window.StepSpin(Dialog::IDC_SPIN, 1);
        EXPECT_EQ(window.GetItemText(Dialog::IDC_CELLS), "16960");
        // Typed, a larger number is taken as it stands.
        window.SetItemText(Dialog::IDC_CELLS, "20000");
        Press(window, platform::VK_RETURN);
    });
    EXPECT_TRUE(Dialog::AskCopyPasteCount());
    EXPECT_EQ(Dialog::GetCopyPasteCount(), 20000);
    EXPECT_TRUE(shownMessage.empty());

    Play([](TemplateDialog& window) {
        EXPECT_EQ(window.GetItemText(Dialog::IDC_CELLS), "20000");
        Press(window, platform::VK_ESCAPE);
    });
    EXPECT_FALSE(Dialog::AskCopyPasteCount());
    EXPECT_EQ(Dialog::GetCopyPasteCount(), 20000);
}

// Refused text stays in the field and the dialog stays open, so the user can correct it. Blanks
// around a number are accepted.
TEST_F(CopyPasteSettingsTest, TextThatIsNoIntegerKeepsTheDialogOpen) {
    bool stayedOpen = false;
    Play([&](TemplateDialog& window) {
        window.SetItemText(Dialog::IDC_CELLS, "12a");
        Press(window, platform::VK_RETURN);
        stayedOpen = window.IsWindowVisible();
        EXPECT_EQ(window.GetItemText(Dialog::IDC_CELLS), "12a");
        window.SetItemText(Dialog::IDC_CELLS, " 12 ");
        Press(window, platform::VK_RETURN);
    });
    EXPECT_TRUE(Dialog::AskCopyPasteCount());
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(shownMessage, Dialog::kNotAnInteger);
    EXPECT_EQ(Dialog::GetCopyPasteCount(), 12);
}

} // namespace
} // namespace TheTovrik
