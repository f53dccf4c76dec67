/*
 * Runs the zoom, status bar and workstation preference dialogs as a user would and checks what
 * they leave in the settings owner, the profile and the live status bar. Modal dialogs are driven
 * by a script given to ModalLoop before DoModal, which receives the window being shown and clicks
 * its fields; the status bar dialog is clicked directly, without a modal loop. One fixture
 * isolates the shared state, and a second one derived from it starts the whole application, so
 * that the restart question and keyboard focus can be tested. Scripts, handlers and the status bar
 * are process-wide, so they are put back after use.
 */
#include "app/StatusBarConfigDlg.h"
#include "app/WorkstationConfigDlg.h"
#include "app/WorkstationSettingsOwner.h"
#include "app/ZoomConfigDialog.h"

#include "app/BaseStatusBar.h"
#include "app/MainFrame.h"
#include "app/OfflineServerHost.h"
#include "app/TovrikApp.h"
#include "../common/BoundedWait.h"
#include "../common/ReferencePicture.h"
#include "../dialogs/DialogFields.h"
#include "../dialogs/DialogPicture.h"
#include "../dialogs/ServerBankTestFolder.h"
#include "controls/KQFieldControlFactory.h"
#include "dialogs/ApplDefaultsDlg.h"
#include "dialogs/KQ_MsgBox.h"
#include "dialogs/MessageBoxLayout.h"
#include "dialogs/PreferenceLayouts.h"
#include "dialogs/WidgetConfigDlg.h"
#include "fields/BaseField.h"
#include "fields/ControlFactory.h"
#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "lists/StringMapping.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/ScriptedInput.h"
#include "platform/gui/WindowStacking.h"
#include "util/Profile.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace TheTovrik {
namespace {

using platform::ModalLoop;

BaseField& FieldIn(const BaseDialog& dialog, int32_t id) {
    return ::TheTovrik::testing::FieldOf(dialog, id);
}

void Click(const BaseDialog& dialog, int32_t id) {
    ::TheTovrik::testing::ClickField(dialog, id);
}

// Presses the message box's button that answers with the result.
void Answer(KQ_MsgBox& box, int result) {
    // A button counts only if it is visible as well as tied to the result, so a test cannot press
    // something the user would not see. The first match from left to right wins.
    for (int32_t id : {MessageBoxLayout::kLeftButton, MessageBoxLayout::kMiddleButton, MessageBoxLayout::kRightButton})
        if (box.ResultOfButton(id) == result && FieldIn(box, id).IsVisible()) {
            box.OnFieldEvent(&FieldIn(box, id));
            return;
        }
    // This failure does not stop the test; it is recorded and the box is left unanswered.
    ADD_FAILURE() << "no button answers " << result;
}

// Keeps the tests independent of one another. The status bar is a single shared instance, so its
// settings are copied before a test and written back afterwards.
class PreferenceDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { savedBar_ = BaseStatusBar::GetInstance().GetDisplaySettings(); }
    void TearDown() override {
        // Scripts capture the locals of their test by reference, so none may stay installed once
        // the test body has returned.
        ModalLoop::SetScript(nullptr);
        WorkstationConfigDlg::SetWorkspaceSaver(nullptr);
        ApplDefaultsDlg::SetDefaultsText("");
        uint32_t w1 = 0, w2 = 0, w3 = 0;
        // SetDisplaySettings takes the flags packed into three words, so the saved structure has
        // to be packed before it can be restored.
        savedBar_.ToWords(w1, w2, w3);
        BaseStatusBar::GetInstance().SetDisplaySettings(savedBar_.BackColor, savedBar_.ForeColor,
                                                        savedBar_.ScrollDelay, w1, w2, w3);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the profile calls of
    // the test body and of the clean-up fall within its lifetime.
    testing::ServerBankTestFolder settings_;
    StatusBarDisplaySettings savedBar_;
};

// List values are percentages, except 1 and 0, which stand for the negative factors -1 and -2.
// Those two are codes, not sizes, so they must not go through the multiplication by 100.
TEST_F(PreferenceDialogsTest, ZoomFactorsMapToListValues) {
    const struct {
        int32_t value;
        double factor;
    } cases[] = {{1, -1.0}, {0, -2.0}, {50, 0.5}, {150, 1.5}};
    for (const auto& c : cases) {
        EXPECT_EQ(ZoomConfigDialog::FactorOfListValue(c.value), c.factor) << c.value;
        EXPECT_EQ(ZoomConfigDialog::ListValueOfFactor(c.factor), c.value) << c.factor;
    }
    // Factor times 100, truncated.
    EXPECT_EQ(ZoomConfigDialog::ListValueOfFactor(0.75), 75);
    // 1.239 times 100 is 123.9; rounding would give 124, truncation gives 123.
    EXPECT_EQ(ZoomConfigDialog::ListValueOfFactor(1.239), 123);
}

TEST_F(PreferenceDialogsTest, ZoomWithoutMaximizedViewsShowsStoredFactorsAndStoresTheChoice) {
    namespace L = ZoomLayout;
    // The profile is filled before the owner and the dialog exist, so both start from these
    // values. MaxOnViews is not set here, which is what removes the "Maximized" row.
    WriteProfileString("WorkspaceSettings", "ZoomDefault", "0.75");
    WriteProfileString("WorkspaceSettings", "ZoomFactor1", "-1");
    WriteProfileString("WorkspaceSettings", "ZoomFactor2", "1.2");
    OwnedWorkstationSettings owner;
    ZoomConfigDialog dialog(&owner, nullptr);
    ModalLoop::SetScript([&](platform::Window&) {
        auto& first = dynamic_cast<ListField&>(FieldIn(dialog, L::kFactor1));
        // "Maximized" is gone, so the stored -1 shows the first row.
        EXPECT_EQ(first.GetStringMapping()->GetRowCount(), 13);
        EXPECT_EQ(first.GetSelectedIndex(), 0);
        EXPECT_EQ(first.GetIntValue(), 0);
        // The stored 1.2 has a row of its own, 120, so it survives the round trip unchanged.
        EXPECT_EQ(FieldIn(dialog, L::kFactor2).GetIntValue(), 120);
        // No row is worth 75: the first row, 50, shows.
        EXPECT_EQ(FieldIn(dialog, L::kDefault).GetIntValue(), 50);
        // OK stores what the lists show, even though nothing was selected: the default goes from
        // 0.75 to 0.5 and the first factor from -1 to -2.
        Click(dialog, L::kOk);
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(owner.GetSettings().ZoomDefault, 0.5);
    EXPECT_EQ(owner.GetSettings().ZoomFactor1, -2.0);
    EXPECT_EQ(owner.GetSettings().ZoomFactor2, 1.2);
    // The profile text is written with two decimals, so 0.5 becomes "0.50".
    EXPECT_EQ(GetProfileString("WorkspaceSettings", "ZoomDefault", ""), "0.50");
    EXPECT_EQ(GetProfileString("WorkspaceSettings", "ZoomFactor1", ""), "-2.00");
}

TEST_F(PreferenceDialogsTest, ZoomWithMaximizedViewsOffersItAndCancelKeepsEverything) {
    namespace L = ZoomLayout;
    // With this setting on, the list has a row of value 1, so the stored -1 can be shown as it is
    // instead of falling back to the first row.
    WriteProfileInt("WorkspaceSettings", "MaxOnViews", 1);
    WriteProfileString("WorkspaceSettings", "ZoomFactor1", "-1");
    OwnedWorkstationSettings owner;
    ZoomConfigDialog dialog(&owner, nullptr);
    ModalLoop::SetScript([&](platform::Window&) {
        EXPECT_EQ(FieldIn(dialog, L::kFactor1).GetIntValue(), 1);
        // Another row is chosen first, so that Cancel really has a change to discard.
        dynamic_cast<ListField&>(FieldIn(dialog, L::kFactor1)).SelectIndex(3);
        Click(dialog, L::kCancel);
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(owner.GetSettings().ZoomFactor1, -1.0);
    // The text is still "-1" and not "-1.00", which shows that the value was not even rewritten.
    EXPECT_EQ(GetProfileString("WorkspaceSettings", "ZoomFactor1", ""), "-1");
}

TEST_F(PreferenceDialogsTest, StatusBarChoicesAreStoredAndShownAtOnce) {
    namespace L = StatusBarLayout;
    OwnedWorkstationSettings owner;
    StatusBarConfigDlg dialog(&owner, nullptr);
    // With an empty profile the delay starts at 30 and is disabled, because scrolling is off;
    // clicking the scroll box enables it.
    EXPECT_EQ(FieldIn(dialog, L::kScrollDelay).GetIntValue(), 30);
    EXPECT_FALSE(FieldIn(dialog, L::kScrollDelay).IsEnabled());
    EXPECT_EQ(FieldIn(dialog, L::kFont).GetIntValue(), 1);
    Click(dialog, L::kScroll);
    EXPECT_TRUE(FieldIn(dialog, L::kScrollDelay).IsEnabled());
    // Two clicks step the background colour on to 2, the value expected in the bar and in the
    // profile below.
    Click(dialog, L::kBackColor);
    Click(dialog, L::kBackColor);
    Click(dialog, L::kDateTime);
    Click(dialog, L::kMinRespTime);
    FieldIn(dialog, L::kScrollDelay).SetIntValue(12);
    Click(dialog, L::kOk);
    EXPECT_EQ(dialog.GetResult(), 1);

    // This refers to the shared bar itself, so the checks see what OK applied to it and not a copy
    // held by the dialog.
    const StatusBarDisplaySettings& bar = BaseStatusBar::GetInstance().GetDisplaySettings();
    EXPECT_EQ(bar.BackColor, 2);
    EXPECT_EQ(bar.ScrollDelay, 12);
    EXPECT_FALSE(bar.ShowDateTime);
    EXPECT_TRUE(bar.ShowMinRespTime);
    EXPECT_TRUE(bar.Scroll);
    // One flag a byte, the first lowest: font, date, current rate, maximum rate; average rate,
    // average, current and maximum response; minimum response, lost connection, windows, scroll.
    uint32_t w1 = 0, w2 = 0, w3 = 0;
    bar.ToWords(w1, w2, w3);
    // Read from the lowest byte: font 1, date 0 after the click, current rate 1, maximum rate 0.
    EXPECT_EQ(w1, 0x00010001u);
    // Only the third byte, the current response, is set.
    EXPECT_EQ(w2, 0x00010000u);
    // Minimum response 1, lost connection 0, windows 1 and scroll 1, the first and last switched
    // on by the clicks above.
    EXPECT_EQ(w3, 0x01010001u);
    EXPECT_TRUE(owner.GetSettings().StatusBarScroll);
    // The default of -1 tells a missing entry from a stored one; this matters most for the date
    // flag, whose stored value is 0.
    EXPECT_EQ(GetProfileInt("WorkspaceSettings", "StatusBarBackColor", -1), 2);
    EXPECT_EQ(GetProfileInt("WorkspaceSettings", "StatusBarShowDateTime", -1), 0);
}

TEST_F(PreferenceDialogsTest, StatusBarCancelChangesNothing) {
    namespace L = StatusBarLayout;
    OwnedWorkstationSettings owner;
    StatusBarConfigDlg dialog(&owner, nullptr);
    Click(dialog, L::kDateTime);
    Click(dialog, L::kCancel);
    EXPECT_EQ(dialog.GetResult(), 2);
    EXPECT_TRUE(BaseStatusBar::GetInstance().GetDisplaySettings().ShowDateTime);
    // Getting the default back means that Cancel wrote no entry at all.
    EXPECT_EQ(GetProfileInt("WorkspaceSettings", "StatusBarShowDateTime", -1), -1);
}

// Each dialog is painted at a fixed size and compared with its stored picture. The inner scopes
// destroy one dialog before the next is built.
TEST_F(PreferenceDialogsTest, LookAsTheyShould) {
    OwnedWorkstationSettings owner;
    {
        ZoomConfigDialog dialog(&owner, nullptr);
        EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(
            *::TheTovrik::testing::PaintedDialog(dialog, 340, 232), "gui/zoom-config-dialog.png"));
    }
    {
        StatusBarConfigDlg dialog(&owner, nullptr);
        EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(
            *::TheTovrik::testing::PaintedDialog(dialog, 350, 502), "gui/status-bar-config-dialog.png"));
    }
    {
        WorkstationConfigDlg dialog(nullptr);
        EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(
            *::TheTovrik::testing::PaintedDialog(dialog, 245, 104), "gui/workstation-config-dialog.png"));
    }
}

// The window manager shows the whole caption: the dialog is as wide as its caption needs.
TEST_F(PreferenceDialogsTest, TheWorkstationDialogIsWideEnoughForItsCaption) {
    // A fixed desktop keeps the layout independent of the machine's screen. The rectangle is a
    // local passed by address, so the desktop is reset before the test returns.
    const platform::RECT screen{0, 0, 1280, 1024};
    platform::SetDesktopRectForTesting(&screen);
    // The check box is a window control, as in the program.
    KQFieldControlFactory controls;
    // The factory in use is global. It is remembered here and put back after DoModal, before the
    // local factory goes out of scope.
    ControlFactory* const previous = GetControlFactory();
    SetControlFactory(&controls);
    WorkstationConfigDlg dialog(nullptr);
    ModalLoop::SetScript([&](platform::Window& window) {
        // The script may be called for other modal windows too; only the dialog under test is
        // measured.
        if (&window != &dialog)
            return;
        // Shown as the window system shows it, its check box included.
        platform::GuiApplication::ProcessPendingMessages();
        const platform::RECT client = dialog.GetClientRect();
        // The client width plus the frame gives the outer width, which must be at least what the
        // caption takes.
        EXPECT_GE(client.Width() + dialog.GetFrameSize().cx, platform::CaptionWidth(dialog.GetWindowText()));
        auto shown = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
        ASSERT_TRUE(dialog.PrintWindow(*shown));
        EXPECT_TRUE(
            ::TheTovrik::testing::MatchesReferencePicture(*shown, "gui/workstation-config-dialog-shown.png"));
        dialog.EndDialog(2);
    });
    dialog.DoModal();
    SetControlFactory(previous);
    platform::SetDesktopRectForTesting(nullptr);
}

// Starts the application against an offline server host and records, in order, when the restart
// question appears and when the workspace is saved.
class RunningProgramTest : public PreferenceDialogsTest {
protected:
    void SetUp() override {
        PreferenceDialogsTest::SetUp();
        // Message boxes sent through the platform are answered with OK at once, so none can hold
        // up a test.
        platform::SetMessageBoxHandler(
            [](platform::Window*, std::string_view, std::string_view, platform::UINT) { return platform::IDOK; });
        // This must be in the profile before InitInstance, which reads the defaults text at
        // start-up.
        WriteProfileString("", ApplDefaultsDlg::kProfileValue, "21=0|IBM=200");
        static int run = 0;
        // The process id separates test processes running side by side, and the counter separates
        // the tests within one process, so no two instances share a name.
        app_.SetInstanceName("preference-test-" + std::to_string(::getpid()) + "-" + std::to_string(++run));
        app_.SetServerHost(std::make_unique<OfflineServerHost>());
        ASSERT_TRUE(app_.InitInstance());
        platform::GuiApplication::ProcessPendingMessages();
        // The saver notes whether the frame is still open at that moment, which lets a test prove
        // that saving comes before closing. It captures this fixture, so the base TearDown removes
        // it.
        WorkstationConfigDlg::SetWorkspaceSaver([this](const std::string& name) {
            events_.push_back("save " + name + (FrameOpen() ? " open" : " closed"));
        });
    }
    void TearDown() override {
        platform::SetMessageBoxHandler(nullptr);
        PreferenceDialogsTest::TearDown();
    }

    // Plays the user: the dialog takes the check box's new state and OK, the restart question
    // the answer.
    void Run(int floating, int answer, int expectedResult) {
        WorkstationConfigDlg dialog(nullptr);
        ModalLoop::SetScript([&](platform::Window& window) {
            // The same script serves both windows: the restart question is known by its type, and
            // anything else is taken to be the workstation dialog.
            if (auto* box = dynamic_cast<KQ_MsgBox*>(&window)) {
                events_.push_back("question");
                Answer(*box, answer);
                return;
            }
            FieldIn(dialog, WorkstationLayout::kFloatingMode).SetIntValue(floating);
            Click(dialog, WorkstationLayout::kOk);
        });
        EXPECT_EQ(dialog.DoModal(), expectedResult);
        ModalLoop::SetScript(nullptr);
    }

    // Asks about the window handle, so it turns false once the window is destroyed while the
    // application still returns its frame object.
    bool FrameOpen() const { return platform::Window::IsWindow(app_.GetFrame()->GetSafeHwnd()); }

    // Built after the base fixture's settings folder and destroyed before it, so the folder is
    // there for the application's whole life.
    TovrikApp app_{{"TovrikWorkstation"}};
    std::vector<std::string> events_;
};

TEST_F(RunningProgramTest, TheDefaultsTextIsReadBackAtStartUp) {
    EXPECT_EQ(ApplDefaultsDlg::GetDefaultsText(), "21=0|IBM=200");
}

TEST_F(RunningProgramTest, WorkstationFloatingModeUnchangedClosesSilently) {
    Run(0, platform::IDOK, 1);
    EXPECT_TRUE(events_.empty());
    // An entry of 0 rather than the default -1 shows that OK stores the mode even when nothing
    // changed.
    EXPECT_EQ(GetProfileInt("", "FloatingMode", -1), 0);
    EXPECT_TRUE(FrameOpen());
}

TEST_F(RunningProgramTest, WorkstationChangeIsStoredAndRestartSavesLastBeforeClosing) {
    // Declining the restart keeps the stored value and the program running; the dialog stays
    // open until it is closed.
    Run(1, platform::IDCANCEL, 2);
    EXPECT_EQ(events_, std::vector<std::string>{"question"});
    EXPECT_EQ(GetProfileInt("", "FloatingMode", -1), 1);

    events_.clear();
    // The profile already holds 1 from the declined attempt, yet the same choice raises the
    // question again, so a change is not judged by the stored value.
    Run(1, platform::IDOK, 1);
    EXPECT_EQ(events_, (std::vector<std::string>{"question", "save Last open"}));
    // Closing is deferred: the frame is still open when DoModal returns and goes only when the
    // pending messages are processed.
    EXPECT_TRUE(FrameOpen());
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_FALSE(FrameOpen());
}

// With Interface Configuration open, a click on the main frame beside it leaves the keyboard with
// the dialog, which then takes Escape typed where the keyboard is.
TEST_F(RunningProgramTest, AClickOnTheMainFrameBesideInterfaceConfigurationLeavesItTheKeyboard) {
    MainFrame& main = *app_.GetFrame();
    main.ShowWindow(true);
    WidgetConfigDlg dialog;
    bool endedByEscape = false;
    ModalLoop::SetScript([&](platform::Window& window) {
        if (&window != &dialog)
            return;
        // Messages have to be processed before each look, since activation arrives through them.
        // SpinUntil repeats this check until it holds or the wait runs out.
        const auto dialogActive = [&] {
            platform::GuiApplication::ProcessPendingMessages();
            return platform::IsActiveWindow(dialog);
        };
        ASSERT_TRUE(SpinUntil(dialogActive, "Interface Configuration to become the active window"));
        // A click-to-focus window manager activates the window under the pointer first.
        main.SetActiveWindow();
        const platform::RECT client = main.GetClientRect();
        platform::ScriptedInput::ClickAsWindowSystem(main, platform::POINT{client.right / 2, client.bottom - 60});
        ASSERT_TRUE(SpinUntil(dialogActive, "the keyboard to come back to Interface Configuration"));
        // The key goes to whichever window holds the focus, which may be a control inside the
        // dialog, so this also checks that Escape reaches the dialog from there.
        platform::Window* focus = platform::Window::GetFocus();
        ASSERT_NE(focus, nullptr);
        platform::ScriptedInput::TypeAhead(*focus, "\x1b");
        platform::GuiApplication::ProcessPendingMessages();
        // Read inside the script, because once DoModal has returned the dialog has ended whatever
        // the cause.
        endedByEscape = dialog.IsEnded();
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_TRUE(endedByEscape);
}

} // namespace
} // namespace TheTovrik
