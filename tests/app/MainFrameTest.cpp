/*
 * Starts the whole program inside the test process, without a server, and drives its main frame
 * through window messages, scripted clicks and direct calls. The shared fixture puts manual
 * clocks, a settings folder and an offline server host in place before InitInstance, so timers,
 * the clock pane and pictures do not depend on the machine. Questions to the user are answered by
 * a message box handler and a modal loop script, which record the text in asked and askedCount and
 * reply with answer. Tests that need another dialog set a script of their own, and TearDown
 * removes it. Much of what the tests touch belongs to the process (status bar, profile, shortcut
 * map, environment variables), so a test that changes it puts it back for the next one.
 */
#include "app/MainFrame.h"
#include "app/BaseStatusBar.h"
#include "app/CScalableToolBar.h"
#include "app/ImageChildFrame.h"
#include "app/MailManager.h"
#include "app/MainFrameMessage.h"
#include "app/OfflineServerHost.h"
#include "app/OptionsDialog.h"
#include "app/TovrikApp.h"
#include "app/TovrikDocTemplate.h"
#include "app/TovrikImageView.h"
#include "app/WorkspaceCommands.h"
#include "app/WorkspaceManager.h"
#include "app/WorkspaceSite.h"
#include "app/WorkstationSettings.h"
#include "app/ZoomConfigDialog.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/KQ_MsgBox.h"
#include "dialogs/MessageBoxLayout.h"
#include "dialogs/PreferenceLayouts.h"
#include "dialogs/ProxyCredentialsDlg.h"
#include "dialogs/ShortcutMap.h"
#include "dialogs/WorkspaceDialogs.h"
#include "fields/BaseField.h"
#include "fields/BasisField.h"
#include "fields/CurveField.h"
#include "fields/FieldList.h"
#include "fields/FieldSelection.h"
#include "fields/FieldType.h"
#include "fields/FrameField.h"
#include "fields/ListField.h"
#include "fields/PreferredCurrencies.h"
#include "interface/KQInterface.h"
#include "lists/StringMapping.h"
#include "lists/StringMappingRegistry.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldPeerRegistration.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "session/BaseViewManager.h"
#include "session/ProgressCtlDlg.h"
#include "session/SessionMessageWindow.h"
#include "util/Profile.h"
#include "views/BaseDoc.h"
#include "views/BaseView.h"
#include "views/ImageViewServices.h"
#include "views/PropertiesDialogBar.h"
#include "views/SelectionProperties.h"
#include "views/ViewActionList.h"

#include "WorkspaceTestSupport.h"

#include "../dialogs/ServerBankTestFolder.h"
#include "../common/BoundedWait.h"
#include "../common/GuiBoundedWait.h"
#include "../common/ReferencePicture.h"
#include "platform/Clock.h"
#include "platform/WallClock.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/DesktopOpener.h"
#include "platform/gui/FrameWnd.h"
#include "platform/gui/GuiTimerQueue.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/ScriptedInput.h"
#include "platform/gui/TemplateDialog.h"
#include "platform/gui/ToolBarControl.h"
#include "platform/gui/TrayIcon.h"


#include "platform/gui/Desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include "util/ValueFormat.h"
#include "../common/BuildPaths.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace TheTovrik {
namespace {

// Never destroyed: the log's thread may still read the clock while a test ends.
platform::ManualClock& FrameClock() {
    // The one clock serves each test in turn and is not set back between them, so a test may rely
    // only on the time it adds with Advance, not on the absolute value.
    static auto* clock = new platform::ManualClock{1000};
    return *clock;
}

// 2026-03-05 14:07:09 UTC; never destroyed, for the same reason.
platform::ManualWallClock& SharedWallClock() {
    static auto* clock = new platform::ManualWallClock{1772719629000};
    return *clock;
}

// These three live at namespace scope so that the handlers, which capture nothing, can reach them.
// SetUp does not reset them: a test sets answer before it provokes a question, and clears or
// remembers askedCount before it counts.
std::string asked;
int askedCount = 0;
// Cancel is the harmless start value: a quit question that a test did not expect leaves the frame
// open. The value carries over from test to test in one process.
int answer = platform::IDCANCEL;

class MainFrameTest : public ::testing::Test {
protected:
    // The order matters: clock, box handlers, instance name, server host and a fresh status bar
    // are all in place before InitInstance, because the start already creates windows and timers
    // that use them. The messages the start left in the queue are handled last, so a test begins
    // with a settled frame.
    void SetUp() override {
        platform::SetClock(&clock_);
        platform::SetMessageBoxHandler(
            [](platform::Window*, std::string_view text, std::string_view, platform::UINT) {
                asked = std::string(text);
                ++askedCount;
                return answer;
            });
        // The program's own box asks the quit question: it answers the same way.
        platform::ModalLoop::SetScript([](platform::Window& window) {
            // The script is called for whichever window runs a modal loop. Only a KQ_MsgBox is
            // answered here, so a test that opens another kind of dialog has to set its own script
            // to end it.
            if (auto* box = dynamic_cast<KQ_MsgBox*>(&window)) {
                if (BaseField* field = box->GetFieldList()->FindField(MessageBoxLayout::kText))
                    asked = field->GetTitle();
                // Counted in the same variable as the platform's boxes, so a test can ask how
                // often the user was asked without knowing which kind of box did it.
                ++askedCount;
                box->EndDialog(answer);
            }
        });
        // A name of its own per test: a server of an earlier test still closing would otherwise
        // answer as a running instance.
        static int run = 0;
        app_.SetInstanceName("frame-test-" + std::to_string(::getpid()) + "-" + std::to_string(++run));
        app_.SetServerHost(std::make_unique<OfflineServerHost>());
        // The status bar is the process's one: the server clock offset and the activity cycle that
        // an earlier test's session left in it (a heartbeat answered there, on a busy machine, a
        // second behind) showed in this frame's clock and pictures.
        BaseStatusBar::ResetInstanceForTesting();
        ASSERT_TRUE(app_.InitInstance());
        frame_ = app_.GetFrame();
        ASSERT_NE(frame_, nullptr);
        platform::GuiApplication::ProcessPendingMessages();
    }
    // Runs before the members are destroyed, so app_ goes down with no script, handler or test
    // clock installed. It also removes a script a test left behind, whose captured locals no
    // longer exist by now.
    void TearDown() override {
        platform::ModalLoop::SetScript(nullptr);
        platform::SetMessageBoxHandler(nullptr);
        platform::SetClock(nullptr);
    }

    // The order of the members is part of the set-up. They are built from top to bottom and
    // destroyed in reverse, so the settings folder and the wall clock exist before app_ is
    // constructed and are still there while it is destroyed.
    testing::ServerBankTestFolder settings_;
    platform::ManualClock& clock_ = FrameClock();
    platform::ManualWallClock& wall_ = SharedWallClock();
    platform::ScopedWallClock scopedWall_{wall_};
    TovrikApp app_{{"TovrikWorkstation"}};
    // Null until SetUp has started the program. Tests that close the frame take its window handle
    // first and ask IsWindow about that copy afterwards.
    MainFrame* frame_ = nullptr;
};

TEST_F(MainFrameTest, StartUpShowsTheFrameWithItsBarsAndWithoutItsMenu) {
    EXPECT_TRUE(frame_->IsWindowVisible());
    // The version macro is joined to the text as an adjacent literal, so the build has to define
    // it as a quoted string.
    EXPECT_EQ(frame_->GetWindowText(), "The Tovrik Apps Desktop v" TOVRIK_TEST_VERSION);
    EXPECT_EQ(frame_->GetMenu(), nullptr);
    ASSERT_NE(frame_->GetToolBar(), nullptr);
    EXPECT_EQ(frame_->GetToolBar()->GetButtonCount(), 16);
    ASSERT_NE(BaseStatusBar::GetInstance().GetWindow(), nullptr);
    EXPECT_EQ(BaseStatusBar::GetInstance().GetWindow()->GetParent(), frame_);
    EXPECT_EQ(BaseStatusBar::GetInstance().GetPaneIcon(BaseStatusBar::kConnectionPane),
              BaseStatusBar::kIconNotConnected);
    EXPECT_FALSE(app_.IsServerConnected());

    // The size is asserted before the entries are indexed: with fewer than four entries tray[3]
    // would read past the end.
    const std::vector<platform::MenuItem>& tray = MainFrame::TrayMenu();
    ASSERT_EQ(tray.size(), 4u);
    EXPECT_EQ(tray[1].text, "Show ToollBar");
    EXPECT_EQ(tray[3].id, MainFrame::ID_TRAY_EXIT);
    EXPECT_FALSE(MainFrame::FrameMenu().empty());
    // This is the table as written, with Ctrl+O in it twice. The frame installs 21 of the 22
    // entries, as the accelerator test further down shows.
    EXPECT_EQ(MainFrame::Accelerators().size(), 22u);
}

// Passing "absent" as the default tells a value that was stored empty from one that was never
// written: a missing value would come back as "absent", not as an empty string.
TEST_F(MainFrameTest, StartUpReadsTheUsersListsAndExitWritesTheCurrenciesBack) {
    // Both stored lists are created empty when a new user starts.
    EXPECT_EQ(GetProfileString("Keyboard Dialog", "Shortcut List", "absent"), "");
    EXPECT_EQ(GetProfileString("WorkspaceSettings", "Preferred Currencies", "absent"), "");
    // Changed in memory only; the profile is expected to show the new list after ExitInstance has
    // run. The list is not a member of app_, so the test empties it again at the end for the tests
    // that follow.
    SetPreferredCurrencyList({21, 5}, 1);
    app_.ExitInstance();
    EXPECT_EQ(GetProfileString("WorkspaceSettings", "Preferred Currencies"), "@21|5|@@@");
    SetPreferredCurrencyList({}, 1);
}

TEST_F(MainFrameTest, StartUpRegistersTheProgramsGlobalLists) {
    FieldList screen(1);
    auto* curve = new CurveField(1, &screen);
    EXPECT_EQ(curve->GetText(), "Random");
    ASSERT_NE(curve->GetStringMapping(), nullptr);
    EXPECT_EQ(curve->GetStringMapping()->GetRowCount(), 5);
    // Rows count from zero, so with five rows index 4 is the last one.
    EXPECT_EQ(*curve->GetStringMapping()->GetLongName(4), "Stub+6 futures mid+Swaps mid 2-30 yrs");
    // Weeks and ActAct have no names of the basis field's own.
    auto* basis = new BasisField(2, &screen);
    // Both values fit a packing of count * 1000 + unit * 100 + day count. 1203 is count 1, unit 2
    // and day count 3, shown as 1W/AA; 6005 is count 6, unit 0 and day count 5, shown as 6D/B. Row
    // 3 of the long day counts below is ActAct, which agrees with the AA.
    basis->SetIntValue(1203);
    EXPECT_EQ(basis->GetText(), "1W/AA");
    basis->SetIntValue(6005);
    EXPECT_EQ(basis->GetText(), "6D/B");
    StringMapping* longUnits = StringMappingRegistry::Global().Lookup(3);
    ASSERT_NE(longUnits, nullptr);
    EXPECT_EQ(*longUnits->GetLongName(1), "Business Days");
    StringMapping* longDayCounts = StringMappingRegistry::Global().Lookup(5);
    ASSERT_NE(longDayCounts, nullptr);
    EXPECT_EQ(*longDayCounts->GetLongName(3), "ActAct");
}

// Builds a small screen definition from a field list, loads it into a real image view and provokes
// its boxes. The local script replaces the fixture's, so boxes of the program's own kind land in
// shown, while a plain platform box would still raise askedCount.
TEST_F(MainFrameTest, AViewsCopyAndPasteWarningsAndQuestionsAreTheProgramsOwnBox) {
    FieldList screen(1);
    screen.GetRootField().SetRect(0, 0, 200, 100);
    BaseField::Create(FT_INTEGER, 1, &screen)->SetRect(10, 10, 100, 16);
    std::unique_ptr<FieldInterfaceIOPeerList> peers = InterfaceIOPeerCreator().CreateInterfacePeerList(&screen, false);
    std::unique_ptr<KQInterface> definition = peers->BuildInterface(false);
    peers->StoreAllTo(definition.get(), nullptr);
    platform::FrameWnd viewFrame;
    ASSERT_TRUE(viewFrame.Create(nullptr, platform::RECT{0, 0, 300, 200}, "frame", false));
    auto view = std::make_unique<TovrikImageView>();
    ASSERT_TRUE(view->Create(&viewFrame, platform::RECT{0, 0, 300, 200}, "view", true));
    viewFrame.SetActiveView(view.get());
    view->SetScreenDefinition(definition.get(), nullptr);

    std::vector<std::string> shown;
    int result = platform::IDOK;
    platform::ModalLoop::SetScript([&](platform::Window& window) {
        // The cast is to a reference, so a window of another type throws std::bad_cast instead of
        // being passed over.
        auto& box = dynamic_cast<KQ_MsgBox&>(window);
        const BaseField* text = box.GetFieldList()->FindField(MessageBoxLayout::kText);
        shown.push_back(box.GetFieldList()->GetTitle() + ": " + (text ? text->GetTitle() : std::string()));
        box.EndDialog(result);
    });
    // Remembered as a baseline, since askedCount is not reset per test. With the fixture's script
    // replaced, only the platform handler can still raise it, so an equal count at the end proves
    // that no platform box appeared.
    const int platformBoxes = askedCount;
    // The root field is 200 x 100, so the point 250, 150 lies outside the screen, and copying
    // there has no field to work on and ends in the warning.
    view->SetContextPoint(platform::POINT{250, 150});
    view->OnCopyField();
    ASSERT_EQ(shown.size(), 1u);
    // rfind with position 0 tests for a prefix: it looks at the start of the text only, so
    // whatever follows the warning does not matter. A longer or different opening gives npos.
    EXPECT_EQ(shown[0].rfind("Warning: Please select valid area.", 0), 0u) << shown[0];

    ImageViewServices* services = ImageViewServices::Get();
    ASSERT_NE(services, nullptr);
    result = platform::IDYES;
    EXPECT_TRUE(services->AskYesNo("Skip the field?", "Warning", view.get()));
    result = platform::IDNO;
    EXPECT_FALSE(services->AskYesNo("Skip the field?", "Warning", view.get()));
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(askedCount, platformBoxes);
    // The script holds references to shown and result, so it is removed while both still exist.
    platform::ModalLoop::SetScript(nullptr);
    view.reset();
}

TEST_F(MainFrameTest, TheProgramsMessageBoxIsBuiltFromItsLayoutAndRunsOverTheMainFrame) {
    // The start values are the wrong answers on purpose: if the script never ran, frameEnabled
    // would stay true, owner null and text empty, and the checks below would fail.
    bool frameEnabled = true;
    platform::Window* owner = nullptr;
    std::string text;
    platform::ModalLoop::SetScript([&](platform::Window& window) {
        // Read from inside the modal loop, the one moment at which the frame should be disabled.
        // After DoModal returns the test checks that the frame is enabled again.
        frameEnabled = frame_->IsWindowEnabled();
        owner = window.GetOwner();
        auto& box = dynamic_cast<KQ_MsgBox&>(window);
        if (BaseField* field = box.GetFieldList()->FindField(MessageBoxLayout::kText))
            text = field->GetTitle();
        // Escape ends the box by the key a user would press, and DoModal has to translate it to
        // IDCANCEL. The box gets no owner in its constructor, yet its owner is expected to be the
        // main frame.
        platform::ScriptedInput::PressKey(window, platform::VK_ESCAPE);
    });
    KQ_MsgBox box("Save the workspace?", "Workspace", true, true, true, false, nullptr);
    EXPECT_EQ(box.DoModal(), platform::IDCANCEL);
    platform::ModalLoop::SetScript(nullptr);
    EXPECT_FALSE(frameEnabled);
    EXPECT_EQ(owner, frame_);
    EXPECT_EQ(text, "Save the workspace?");
    EXPECT_TRUE(frame_->IsWindowEnabled());
}

TEST_F(MainFrameTest, PrivateMessagesReachTheStatusBarAndTheProbe) {
    // The notice goes straight to the frame's handler and names the pane it is meant for; the
    // connection indicator below travels as a window message with the state in its first parameter
    // instead.
    frame_->OnSessionNotice({SessionNotice::kStatusText, BaseStatusBar::kSessionPane, 0,
                             "Verifying user name and password..."});
    EXPECT_EQ(BaseStatusBar::GetInstance().GetPaneText(BaseStatusBar::kSessionPane),
              "Verifying user name and password...");
    frame_->SendMessage(MainFrameMessage::ConnectionIndicator, BaseStatusBar::Negotiating);
    EXPECT_EQ(BaseStatusBar::GetInstance().GetPaneIcon(BaseStatusBar::kConnectionPane),
              BaseStatusBar::kIconNegotiating);
    EXPECT_EQ(frame_->SendMessage(MainFrameMessage::InstanceProbe), 0);
}

// A workspace save's word stays in the bar past the clock's next tick, which writes its own pane anew.
TEST_F(MainFrameTest, AWorkspaceSavesWordOutlastsTheClocksTick) {
    WorkspaceSite* site = WorkspaceSite::Get();
    ASSERT_NE(site, nullptr);
    for (const char* text : {SaveWorkspaceCommandChain::kSavingText, SaveWorkspaceCommandChain::kSavedText}) {
        SCOPED_TRACE(text);
        site->SetStatusText(text);
        // Does the work of a clock tick directly, so neither the clock nor the timer queue has to
        // move.
        BaseStatusBar::GetInstance().RefreshText();
        std::vector<std::string> panes;
        // The word may stand in whichever pane the site chose: the test collects them all and asks
        // only that one still holds it. On failure the collected panes are printed.
        for (int pane = 0; pane < BaseStatusBar::kPaneCount; ++pane)
            panes.push_back(BaseStatusBar::GetInstance().GetPaneText(pane));
        EXPECT_TRUE(std::find(panes.begin(), panes.end(), text) != panes.end()) << ::testing::PrintToString(panes);
    }
}

// The first message parameter is what has been received and the second the total. The reply tells
// the sender whether to go on: 1 to continue, 0 to stop.
TEST_F(MainFrameTest, TheDownloadProgressWindowCountsAndCancelStopsTheDownload) {
    using M = platform::UINT;
    const M progress = MainFrameMessage::DownloadProgress;
    // The first report, 0 of 30, makes the window and disables the frame beneath it.
    EXPECT_EQ(frame_->SendMessage(progress, 0, 30), 1);
    ProgressCtlDlg* window = frame_->GetDownloadProgress();
    ASSERT_NE(window, nullptr);
    platform::TemplateDialog& dialog = window->GetDialog();
    EXPECT_FALSE(frame_->IsWindowEnabled());
    EXPECT_EQ(dialog.GetItemText(ProgressCtlDlg::kTitleText), "Downloading Client Version ");
    // The opening text has no space before its colon, while the estimate is written with one. The
    // check after the next report therefore shows that the line was really rewritten.
    EXPECT_EQ(dialog.GetItemText(ProgressCtlDlg::kStatusText), "Estimated Time Left: ");

    EXPECT_EQ(frame_->SendMessage(progress, 10, 30), 1);
    EXPECT_EQ(dialog.GetProgressPos(ProgressCtlDlg::kProgress), 10);
    EXPECT_EQ(dialog.GetItemText(ProgressCtlDlg::kStatusText).rfind("Estimated Time Left : ", 0), 0u);
    // A fixed text replaces the computed estimate before the picture is taken, so the reference
    // does not depend on how the time left was worked out.
    dialog.SetItemText(ProgressCtlDlg::kStatusText, "Estimated Time Left : 1 minutes and 30 seconds");
    const platform::RECT client = dialog.GetClientRect();
    auto painted = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    ASSERT_TRUE(dialog.PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/download-progress.png"));

    const platform::RECT cancel = dialog.GetItemRect(ProgressCtlDlg::kCancel);
    platform::ScriptedInput::Click(dialog, platform::POINT{(cancel.left + cancel.right) / 2,
                                                           (cancel.top + cancel.bottom) / 2});
    // The next report finds the user's cancel: the sender stops, the frame is the user's again.
    EXPECT_EQ(frame_->SendMessage(progress, 20, 30), 0);
    EXPECT_EQ(frame_->GetDownloadProgress(), nullptr);
    EXPECT_TRUE(frame_->IsWindowEnabled());
    // A closing report may still arrive after the cancel; with no window left it has to be
    // harmless, and it is answered with 0.
    EXPECT_EQ(frame_->SendMessage(progress, -1, -1), 0);
}

TEST_F(MainFrameTest, TheTrayCallbackOpensTheTrayMenu) {
    // The icon's id is the first parameter and the mouse message the second, which is how one
    // private message serves for whatever happens on the icon.
    frame_->SendMessage(MainFrameMessage::TrayNotify, MainFrame::kTrayIconId, platform::WM_CONTEXTMENU);
    EXPECT_EQ(platform::OpenPopupMenuTexts(),
              (std::vector<std::string>{"Open", "Show ToollBar", "Hide ToolBar", "Exit"}));
    // Closed here, because the check after the next message looks for an empty list and would
    // otherwise find this menu still open.
    platform::CloseOpenPopupMenu();
    // Other mouse messages of the icon do nothing.
    frame_->SendMessage(MainFrameMessage::TrayNotify, MainFrame::kTrayIconId, platform::WM_LBUTTONUP);
    EXPECT_TRUE(platform::OpenPopupMenuTexts().empty());
}

// Takes the two ways to quit, the close box and the Exit command, through the same question.
// Cancel must leave a working frame, shown by the probe still being answered; OK must destroy the
// window and detach the status bar from it.
TEST_F(MainFrameTest, TheCloseBoxAsksAndCancelKeepsTheFrame) {
    answer = platform::IDCANCEL;
    frame_->SendMessage(platform::WM_CLOSE);
    EXPECT_EQ(asked, "Do you really want to quit The TOVRIK?");
    EXPECT_TRUE(platform::Window::IsWindow(frame_->GetSafeHwnd()));
    EXPECT_EQ(frame_->SendMessage(MainFrameMessage::InstanceProbe), 0);

    answer = platform::IDOK;
    // Taken before the frame closes, because the check afterwards needs the handle the window had
    // while it lived.
    const platform::HWND hwnd = frame_->GetSafeHwnd();
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_APP_EXIT);
    EXPECT_FALSE(platform::Window::IsWindow(hwnd));
    EXPECT_EQ(BaseStatusBar::GetInstance().GetWindow(), nullptr);
}

TEST_F(MainFrameTest, ClosingStoresTheFramesRectangleOnlyWhenItIsNeitherMaximisedNorMinimised) {
    // Each WM_CLOSE below is cancelled at the question, so one frame can be closed three times. It
    // also shows that the rectangle is stored although the user decides to stay.
    answer = platform::IDCANCEL;
    auto stored = [] {
        return std::vector<int>{GetProfileInt("WindowPlacement", "WindowPosX", -1),
                                GetProfileInt("WindowPlacement", "WindowPosY", -1),
                                GetProfileInt("WindowPlacement", "WindowSizeX", -1),
                                GetProfileInt("WindowPlacement", "WindowSizeY", -1)};
    };
    // Marker values in the profile: if closing a maximised or minimised frame wrote anything, at
    // least one of them would change. They also differ from -1, which stored() returns for a
    // missing value.
    const std::vector<int> before{7, 8, 900, 700};
    WriteProfileInt("WindowPlacement", "WindowPosX", before[0]);
    WriteProfileInt("WindowPlacement", "WindowPosY", before[1]);
    WriteProfileInt("WindowPlacement", "WindowSizeX", before[2]);
    WriteProfileInt("WindowPlacement", "WindowSizeY", before[3]);
    // The frame starts maximised, so the first close needs no preparation; the assertion guards
    // that assumption.
    ASSERT_TRUE(frame_->IsZoomed());
    frame_->SendMessage(platform::WM_CLOSE);
    EXPECT_EQ(stored(), before);

    frame_->ShowMinimized();
    platform::GuiApplication::ProcessPendingMessages();
    ASSERT_TRUE(frame_->IsIconic());
    frame_->SendMessage(platform::WM_CLOSE);
    EXPECT_EQ(stored(), before);

    frame_->ShowRestored();
    frame_->MoveWindow(platform::RECT{40, 30, 840, 630});
    platform::GuiApplication::ProcessPendingMessages();
    ASSERT_FALSE(frame_->IsZoomed());
    // Read back from the window instead of taken from the request. If the move is carried out
    // exactly, 40, 30, 840, 630 is stored as position 40, 30 and size 800 x 600.
    const platform::RECT normal = frame_->GetWindowRect();
    frame_->SendMessage(platform::WM_CLOSE);
    EXPECT_EQ(stored(), (std::vector<int>{normal.left, normal.top, normal.Width(), normal.Height()}));
    EXPECT_TRUE(platform::Window::IsWindow(frame_->GetSafeHwnd()));
}

// A start with a stored status bar set-up: the bar shows it from the first moment.
class StoredStatusBarTest : public MainFrameTest {
protected:
    // The values are written before the base set-up because that starts the program, and the test
    // is about what the start reads. The settings folder is a member, so it already exists at this
    // point.
    void SetUp() override {
        WriteProfileInt("WorkspaceSettings", "StatusBarBackColor", 6);
        WriteProfileInt("WorkspaceSettings", "StatusBarShowNumWindows", 0);
        WriteProfileInt("WorkspaceSettings", "StatusBarShowAvgRate", 1);
        MainFrameTest::SetUp();
    }
    void TearDown() override {
        // The base goes first so that the handlers and the clock are gone. The profile can still
        // be written, since the settings folder is only destroyed together with the fixture's
        // members.
        MainFrameTest::TearDown();
        // The profile and the bar outlive the test: both go back to the defaults.
        const StatusBarDisplaySettings defaults;
        WriteProfileInt("WorkspaceSettings", "StatusBarBackColor", defaults.BackColor);
        WriteProfileInt("WorkspaceSettings", "StatusBarShowNumWindows", defaults.ShowNumWindows ? 1 : 0);
        WriteProfileInt("WorkspaceSettings", "StatusBarShowAvgRate", defaults.ShowAvgRate ? 1 : 0);
        BaseStatusBar::GetInstance().ApplySettings(defaults);
    }
};

TEST_F(StoredStatusBarTest, TheStoredChoicesShowAfterARestart) {
    // Nothing here calls ApplySettings: the values can only have come from the profile during
    // InitInstance.
    const StatusBarDisplaySettings& shown = BaseStatusBar::GetInstance().GetDisplaySettings();
    EXPECT_EQ(shown.BackColor, 6);
    EXPECT_FALSE(shown.ShowNumWindows);
    EXPECT_TRUE(shown.ShowAvgRate);
    const std::string& text = BaseStatusBar::GetInstance().GetPaneText(BaseStatusBar::kTextPane);
    EXPECT_EQ(text.find("Windows"), std::string::npos) << text;
}

TEST_F(MainFrameTest, WithoutATrayTheFloatingToolbarStaysReachable) {
    // The frame disappears and the toolbar's own window takes over. HasTrayIcon is false here, so
    // that window is the user's only way to the program and must be visible.
    frame_->EnterFloatingMode();
    EXPECT_TRUE(frame_->IsFloating());
    EXPECT_FALSE(frame_->IsWindowVisible());
    ASSERT_NE(frame_->GetToolBarFrame(), nullptr);
    EXPECT_TRUE(frame_->GetToolBarFrame()->IsWindowVisible());
    EXPECT_FALSE(frame_->HasTrayIcon());
    // Closing or minimising the frame hides it.
    frame_->ShowWindow(true);
    frame_->SendMessage(platform::WM_CLOSE);
    EXPECT_TRUE(platform::Window::IsWindow(frame_->GetSafeHwnd()));
    EXPECT_FALSE(frame_->IsWindowVisible());
    frame_->ShowWindow(true);
    frame_->SendMessage(platform::WM_SIZE, platform::SIZE_MINIMIZED);
    EXPECT_FALSE(frame_->IsWindowVisible());
    // The tray menu's command works when sent directly, so the toolbar can be hidden even though
    // there is no icon.
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_TRAY_HIDE_TOOLBAR);
    EXPECT_FALSE(frame_->GetToolBarFrame()->IsWindowVisible());
}

// On a screen too narrow for every button the floating toolbar shows whole labels and moves the
// rest into its extension menu.
TEST_F(MainFrameTest, TheFloatingToolbarFitsItsButtonsToTheScreen) {
    const platform::RECT narrow{0, 0, 600, 600};
    // The override covers just the call that sizes the toolbar to the screen, and it is taken back
    // before the local rectangle goes out of scope.
    platform::SetDesktopRectForTesting(&narrow);
    frame_->EnterFloatingMode();
    platform::SetDesktopRectForTesting(nullptr);
    platform::Window* window = frame_->GetToolBarFrame();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetClientRect().Width(), 600);
    platform::GuiApplication::ProcessPendingMessages();
    const platform::RECT client = window->GetClientRect();
    auto painted = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    ASSERT_TRUE(window->PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/floating-toolbar.png"));
}

// The floating toolbar window at each toolbar size: the size the docked toolbar had when the
// program went floating, under the document menu and above the status bar.
class FloatingToolbarSizeTest : public MainFrameTest, public ::testing::WithParamInterface<int> {};

TEST_P(FloatingToolbarSizeTest, TheFloatingToolbarWindowMatchesItsPicture) {
    const int id = GetParam();
    // A maximised frame would not take the sizes set below.
    frame_->ShowRestored();
    // The frame just tall enough for this size's docked toolbar above the status bar.
    frame_->MoveWindow(platform::RECT{0, 0, 1000, 600});
    // What the frame needs beyond its client area, measured at a provisional size. With a toolbar
    // length of 300, a status bar of 20 and edges of 40, the frame is made 360 high, which leaves
    // exactly 300 for the toolbar, so the wanted size is the largest that fits.
    const int frameEdges = frame_->GetWindowRect().Height() - frame_->GetClientRect().Height();
    const int height = frame_->GetToolbarInfo(id).verticalLength + BaseStatusBar::GetInstance().GetHeight();
    frame_->MoveWindow(platform::RECT{0, 0, 1000, height + frameEdges});
    // Checks the set-up before going floating; with another size docked, the picture compared
    // below would be the wrong one.
    ASSERT_EQ(frame_->GetToolbarId(), id);
    // Wide enough that the pictures do not depend on the screen of the machine that runs the test.
    const platform::RECT desktop{0, 0, 1600, 1200};
    platform::SetDesktopRectForTesting(&desktop);
    frame_->EnterFloatingMode();
    platform::SetDesktopRectForTesting(nullptr);
    platform::Window* window = frame_->GetToolBarFrame();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(frame_->GetToolbarId(), id);
    platform::GuiApplication::ProcessPendingMessages();
    const platform::RECT client = window->GetClientRect();
    auto painted = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    ASSERT_TRUE(window->PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/floating-toolbar-" + std::to_string(id) + ".png"));
}

// One run per entry of kToolbarIds. The id is also part of the picture's name, so a new size needs
// a reference picture of its own.
INSTANTIATE_TEST_SUITE_P(EachSize, FloatingToolbarSizeTest, ::testing::ValuesIn(MainFrame::kToolbarIds));

TEST_F(MainFrameTest, TheMainFrameMatchesItsPicture) {
    frame_->ShowRestored();
    // The main frame is placed by its outer rectangle; the picture is of a 1000 x 560 client.
    const platform::SIZE border = frame_->GetFrameSize();
    frame_->MoveWindow(platform::RECT{0, 0, 1000 + border.cx, 560 + border.cy});
    // Lets the timers that are due within a second run once, so the picture shows a bar that has
    // ticked. The wall clock stays at its fixed time, which keeps the displayed time the same in
    // each run.
    clock_.Advance(1000);
    platform::GuiTimerQueue::Instance().RunDue();
    platform::GuiApplication::ProcessPendingMessages();
    const platform::RECT client = frame_->GetClientRect();
    auto painted = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    ASSERT_TRUE(frame_->PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/main-frame.png"));
}

// Makes the room beside the status bar exactly that high.
void SetAvailableHeight(MainFrame& frame, int height) {
    const platform::RECT window = frame.GetWindowRect();
    // The room the toolbar has now. The window's bottom edge is moved by the difference: with 500
    // available and 420 wanted it goes up by 80. This needs a restored frame, so the callers use
    // ShowRestored first. The queue is emptied afterwards so that the new layout is in force when
    // the function returns.
    const int now = frame.GetClientRect().Height() - BaseStatusBar::GetInstance().GetHeight();
    frame.MoveWindow(platform::RECT{window.left, window.top, window.right, window.bottom + height - now});
    platform::GuiApplication::ProcessPendingMessages();
}

// Measures the length of each size, checks that the list runs from large to small, then tries
// heights at and around the limits and compares the chosen id.
TEST_F(MainFrameTest, TheToolbarSizeIsTheLargestThatFitsTheHeight) {
    frame_->ShowRestored();
    std::vector<int> lengths;
    for (int id : MainFrame::kToolbarIds)
        lengths.push_back(frame_->GetToolbarInfo(id).verticalLength);
    // 148, 145, 139, 128: each size is shorter than the one before.
    ASSERT_TRUE(std::is_sorted(lengths.rbegin(), lengths.rend())) << lengths[0] << " " << lengths[3];
    ASSERT_GT(lengths[3], 0);
    // Never shorter than its buttons stacked: a size taller than the room that way is passed over
    // unmeasured.
    for (size_t i = 0; i < lengths.size(); ++i) {
        platform::SIZE button;
        ASSERT_TRUE(CScalableToolBar::GetToolbarButtonSize(MainFrame::kToolbarIds[i], button));
        // The bound is the number of buttons times the height of one. If a size could be shorter
        // than this, a check by button height alone might reject a size that would fit.
        EXPECT_GE(lengths[i], static_cast<int>(MainFrame::ToolbarButtons().size()) * button.cy)
            << MainFrame::kToolbarIds[i];
    }
    // Each limit is tried from both sides. Exactly lengths[0] still takes 148, one less falls to
    // 145. Below the smallest length nothing fits and 128 stays in use; 80 more than the largest
    // changes nothing.
    const struct {
        int available;
        int id;
    } cases[] = {
        {lengths[0], 148},     {lengths[0] - 1, 145}, {lengths[1], 145},      {lengths[2], 139},
        {lengths[2] - 1, 128}, {lengths[3], 128},     {lengths[3] - 50, 128}, {lengths[0] + 80, 148},
    };
    // The cases run one after another on the same frame, so growing and shrinking are both
    // covered. The last case ends at 148, which the button height check after the loop relies on.
    for (const auto& c : cases) {
        SetAvailableHeight(*frame_, c.available);
        EXPECT_EQ(frame_->GetToolbarId(), c.id) << c.available;
    }
    platform::SIZE button;
    ASSERT_TRUE(CScalableToolBar::GetToolbarButtonSize(148, button));
    EXPECT_EQ(frame_->GetScalableToolBar()->GetButtonRect(MainFrame::ID_HELP).Height(), button.cy);
}

TEST_F(MainFrameTest, BlinkingKeepsGoingAcrossASizeSwitch) {
    frame_->ShowRestored();
    // The reference is kept across the size switch, so the test also requires that the toolbar
    // object stays the same and only changes its size.
    CScalableToolBar& bar = *frame_->GetScalableToolBar();
    SetAvailableHeight(*frame_, frame_->GetToolbarInfo(139).verticalLength);
    ASSERT_EQ(frame_->GetToolbarId(), 139);
    bar.StartBlink(32788, 196, MainFrame::kBlinkPeriodMs);
    // Starting a button that already blinks must not add a second entry; two entries would switch
    // its look twice per period.
    bar.StartBlink(32788, 196, MainFrame::kBlinkPeriodMs);
    EXPECT_EQ(bar.GetBlinking().size(), 1u);
    clock_.Advance(MainFrame::kBlinkPeriodMs);
    platform::GuiTimerQueue::Instance().RunDue();
    // One period after the start the button shows its other look, which is reported both as the
    // alternate bitmap and as the inverted state.
    EXPECT_TRUE(bar.IsShowingAlternate(32788));
    EXPECT_TRUE(bar.IsButtonInverted(32788));

    SetAvailableHeight(*frame_, frame_->GetToolbarInfo(148).verticalLength);
    ASSERT_EQ(frame_->GetToolbarId(), 148);
    ASSERT_TRUE(bar.IsBlinking(32788));
    // The alternate bitmap belongs to a size: 196 was given while size 139 was in use, and after
    // the switch the same button must use 202.
    EXPECT_EQ(bar.GetBlinking()[0].alternateBitmap, 202);
    // The switch starts the blinking from the button's own look. It showed the alternate before,
    // so if the phase had been kept, the next period would bring the own look; instead it brings
    // the alternate, and the one after that the own look.
    clock_.Advance(MainFrame::kBlinkPeriodMs);
    platform::GuiTimerQueue::Instance().RunDue();
    EXPECT_TRUE(bar.IsShowingAlternate(32788));
    clock_.Advance(MainFrame::kBlinkPeriodMs);
    platform::GuiTimerQueue::Instance().RunDue();
    EXPECT_FALSE(bar.IsShowingAlternate(32788));
    EXPECT_FALSE(bar.IsButtonInverted(32788));

    // Stopping the only blinking button while it shows the other look leaves its own look, and
    // the timer stops.
    clock_.Advance(MainFrame::kBlinkPeriodMs);
    platform::GuiTimerQueue::Instance().RunDue();
    ASSERT_TRUE(bar.IsButtonInverted(32788));
    // Stopped in the middle of the alternate phase, the case in which a button could be left
    // inverted. One more period is then run to show that no late tick inverts it again.
    bar.StopBlink(32788, true);
    EXPECT_FALSE(bar.IsBlinking(32788));
    EXPECT_FALSE(bar.IsButtonInverted(32788));
    clock_.Advance(MainFrame::kBlinkPeriodMs);
    platform::GuiTimerQueue::Instance().RunDue();
    EXPECT_FALSE(bar.IsButtonInverted(32788));
}

platform::POINT Centre(const platform::RECT& r) {
    // Whole-number midpoint, so an odd width rounds down: a button from 10 to 21 gives 15, still
    // inside it.
    return platform::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Follows the pointer from one button to another with the mouse held. The pressed look goes with
// the pointer, and the release decides which command runs, not the press.
TEST_F(MainFrameTest, PressingOneButtonAndReleasingOnAnotherRunsTheOtherOnce) {
    frame_->ShowRestored();
    SetAvailableHeight(*frame_, frame_->GetToolbarInfo(139).verticalLength);
    CScalableToolBar& bar = *frame_->GetScalableToolBar();
    const platform::POINT help = Centre(bar.GetButtonRect(MainFrame::ID_HELP));
    const platform::POINT exit = Centre(bar.GetButtonRect(MainFrame::ID_APP_EXIT));
    // Confirms that the computed point really hits the Exit button; otherwise the checks that
    // follow would say nothing.
    ASSERT_EQ(bar.HitTest(exit), static_cast<int>(MainFrame::ID_APP_EXIT));
    answer = platform::IDCANCEL;
    askedCount = 0;
    bar.PressMouse(help);
    bar.MoveMouse(exit);
    EXPECT_TRUE(bar.IsButtonPressed(MainFrame::ID_APP_EXIT));
    // Leaves Exit and comes back to it, so that crossing the button twice can be shown to run its
    // command once.
    bar.MoveMouse(help);
    EXPECT_FALSE(bar.IsButtonPressed(MainFrame::ID_APP_EXIT));
    bar.MoveMouse(exit);
    bar.ReleaseMouse(exit);
    EXPECT_FALSE(bar.IsButtonPressed(MainFrame::ID_APP_EXIT));
    // The command is carried out while the queue is handled, so the question is counted only after
    // this.
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(askedCount, 1);
    EXPECT_EQ(asked, "Do you really want to quit The TOVRIK?");

    // A plain click on the button runs it once too.
    askedCount = 0;
    bar.PressMouse(exit);
    bar.ReleaseMouse(exit);
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(askedCount, 1);
}

// A document whose designer list is the one its view shows.
class DesignDocument : public BaseDoc {
public:
    explicit DesignDocument(BaseView& view) : view_(view) {}
    // Asks the view on each call and keeps no list of its own, so a list the view takes on later
    // is found too.
    FieldList* GetFieldList() override { return view_.GetDisplayFieldList(); }

private:
    BaseView& view_;
};

TEST_F(MainFrameTest, EditModeMakesThePropertiesBarWhenItFirstShowsItWithTheDesignerMenu) {
    // Nothing of it is made at start-up: most sessions never design.
    EXPECT_EQ(frame_->GetPropertiesBar(), nullptr);
    // The images' area without the bar, the measure against which docking and hiding are compared.
    const platform::RECT area = frame_->GetMDIClientRect();

    frame_->ShowPropertiesBar(true);
    PropertiesDialogBar* bar = frame_->GetPropertiesBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsBarVisible());
    EXPECT_TRUE(bar->IsFloating());
    // Below the menu's row, whose designer menu it would hide.
    const platform::POINT below = frame_->ClientToScreen(platform::POINT{0, platform::MenuBar::GetRowHeight()});
    EXPECT_GE(bar->GetBarRect().top, below.y);
    EXPECT_LE(bar->GetBarRect().left, below.x + 4);
    EXPECT_EQ(bar->GetPropertyList().GetColumnHeading(1), "PropertyValue");
    EXPECT_EQ(bar->GetFieldList().GetColumnCount(), 4);
    EXPECT_EQ(frame_->GetMenu(), &MainFrame::DesignerMenu());
    ASSERT_FALSE(MainFrame::DesignerMenu().empty());
    EXPECT_EQ(MainFrame::DesignerMenu().front().text, "&General");
    // Docked at the left it takes its width from the images' area.
    bar->SetFloating(false);
    // The bar's own fixed layout gives the width, and the images' area must begin exactly that
    // much further right: with a left edge of 0 and a width of 250 it starts at 250.
    const int width = bar->CalcFixedLayout(false, false).cx;
    EXPECT_EQ(frame_->GetMDIClientRect().left, area.left + width);
    EXPECT_EQ(bar->GetBarRect().left, 0);
    // It reaches down to the status bar, past the workspace tabs.
    EXPECT_EQ(bar->GetBarRect().bottom, frame_->GetClientRect().bottom - BaseStatusBar::GetInstance().GetHeight());

    frame_->ShowPropertiesBar(false);
    EXPECT_FALSE(bar->IsBarVisible());
    EXPECT_EQ(frame_->GetMenu(), nullptr);
    EXPECT_EQ(frame_->GetMDIClientRect().left, area.left);
    // Made once, it waits hidden for the next time.
    frame_->ShowPropertiesBar(true);
    // The same pointer, not just another bar: hiding keeps the object, so pointers to it stay
    // valid between showings.
    EXPECT_EQ(frame_->GetPropertiesBar(), bar);
    EXPECT_TRUE(bar->IsBarVisible());
    frame_->ShowPropertiesBar(false);
}

// The rows of a list control as "name=value" lines.
std::vector<std::string> ListRows(const platform::ListControl& list) {
    std::vector<std::string> rows;
    for (int item = 0; item < list.GetItemCount(); ++item)
        rows.push_back(list.GetItemText(item, 0) + "=" + list.GetItemText(item, 1));
    return rows;
}

// Covers the order in which the view learns of a selection before any bar exists. The bar made
// later must open on that selection, and a regular refresh afterwards must not change what it
// shows.
TEST_F(MainFrameTest, ThePropertiesBarMadeOnFirstShowOpensOnTheActiveViewsSelection) {
    // Registered by hand before the view is filled, so that the property rows of the fields can be
    // built.
    FieldPeerRegistration::RegisterPropertyPeers();
    auto view = std::make_unique<BaseView>();
    ASSERT_TRUE(view->Create(frame_, platform::RECT{0, 0, 300, 200}, "view", true));
    auto list = std::make_unique<FieldList>(31);
    list->GetRootField().SetRect(0, 0, 300, 200);
    auto* bid = new FrameField(11, list.get(), FT_FRAME);
    bid->SetRect(10, 10, 100, 30);
    auto* ask = new FrameField(12, list.get(), FT_FRAME);
    ask->SetRect(10, 50, 100, 30);
    // The list moves into the view, and bid and ask stay usable as plain pointers for as long as
    // the view keeps it.
    view->SetDisplayFieldList(std::move(list), nullptr);
    DesignDocument document(*view);
    view->SetDocument(&document);
    frame_->SetActiveView(view.get());
    document.GetSelection()->Add(bid);
    document.GetSelection()->Add(ask);
    // The view takes in the selection while there is no bar yet.
    view->RequestPropertiesRefresh(0);
    view->RequestFieldListRefresh();
    // The view's requests are served in idle time. With no bar to fill, they must pass without
    // making one.
    app_.OnIdle();
    ASSERT_EQ(frame_->GetPropertiesBar(), nullptr);

    frame_->ShowPropertiesBar(true);
    PropertiesDialogBar* bar = frame_->GetPropertiesBar();
    ASSERT_NE(bar, nullptr);
    const std::vector<std::string> opened = ListRows(bar->GetPropertyList());
    const std::vector<std::string> fieldRows = ListRows(bar->GetFieldList());
    // The two selected fields have the ids 11 and 12, so the shared id row cannot show a number
    // and shows the text for differing values instead.
    EXPECT_NE(std::find(opened.begin(), opened.end(), std::string(PropertiesDialogBar::kFieldIdName) + "=" +
                                                          kDiffValueText),
              opened.end());
    EXPECT_EQ(fieldRows.size(), 2u);
    // What a bar that was there all along shows once the view fills it again.
    view->RequestPropertiesRefresh(0);
    view->RequestFieldListRefresh();
    app_.OnIdle();
    EXPECT_EQ(ListRows(bar->GetPropertyList()), opened);
    EXPECT_EQ(ListRows(bar->GetFieldList()), fieldRows);

    frame_->ShowPropertiesBar(false);
    // The selection points at fields inside the view's list and the frame points at the view, so
    // both references are dropped before the view is destroyed.
    document.GetSelection()->Clear();
    frame_->SetActiveView(nullptr);
    view.reset();
}

TEST_F(MainFrameTest, IdleTimeBringsTheBarUpToDateFromTheActiveView) {
    // Once made, the bar is kept up to date while it is hidden.
    frame_->ShowPropertiesBar(true);
    frame_->ShowPropertiesBar(false);
    auto view = std::make_unique<BaseView>();
    ASSERT_TRUE(view->Create(frame_, platform::RECT{0, 0, 300, 200}, "view", true));
    auto list = std::make_unique<FieldList>(31);
    list->GetRootField().SetRect(0, 0, 300, 200);
    view->SetDisplayFieldList(std::move(list), nullptr);
    DesignDocument document(*view);
    view->SetDocument(&document);
    frame_->SetActiveView(view.get());
    EXPECT_EQ(view->GetPropertiesBar(), frame_->GetPropertiesBar());

    view->RequestPropertiesRefresh(0);
    app_.OnIdle();
    // The refresh is a flag that idle time clears after doing the work, so several requests before
    // one idle call need not fill the bar several times.
    EXPECT_FALSE(view->IsPropertiesDirty());
    platform::ListControl& rows = frame_->GetPropertiesBar()->GetPropertyList();
    ASSERT_GT(rows.GetItemCount(), 0);
    EXPECT_EQ(rows.GetItemText(0, 0), "Field List ID");
    // The 31 is the id given to the FieldList above, so the row can only come from this view.
    EXPECT_EQ(rows.GetItemText(0, 1), "31");
    frame_->SetActiveView(nullptr);
    view.reset();
}

TEST_F(MainFrameTest, TheOptionsCommandRunsTheHub) {
    std::string caption;
    // The command runs the hub in a modal loop, so SendMessage returns only when the hub has
    // ended. The script must press OK, or the call would not come back.
    platform::ModalLoop::SetScript([&](platform::Window& window) {
        auto& hub = dynamic_cast<OptionsDialog&>(window);
        caption = hub.GetWindowText();
        hub.OnFieldEvent(hub.GetFieldList()->FindField(OptionsDialog::kOk));
    });
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_OPTIONS, 0);
    platform::ModalLoop::SetScript(nullptr);
    EXPECT_EQ(caption, "Options Dialog");
}

// Records the screens it is asked to open.
class RecordingViewManager final : public BaseViewManager {
public:
    RecordingViewManager() : BaseViewManager(BaseApp::kDefaultServer) {}
    // Writes each request as one line instead of opening anything: screen 4711 in version 3 with
    // show set gives "4711 V3 0 0 shown". A name adds " named" without its text. The true makes
    // the caller believe that the screen opened.
    bool OpenStockImage(int screenId, int version, int firstParameter, int requestFlags, bool show, const char* name,
                        const std::string& values) override {
        opened.push_back(std::to_string(screenId) + " V" + std::to_string(version) + " " +
                         std::to_string(firstParameter) + " " + std::to_string(requestFlags) + (show ? " shown" : "") +
                         (name ? " named" : "") + values);
        return true;
    }
    // Goes into the same list as the opened screens, so a test can check the order of both kinds
    // of request.
    bool ActivateImageByGuid(const GuidString& image, bool show) override {
        opened.push_back("activate " + image.GetText() + (show ? " shown" : ""));
        return true;
    }
    std::vector<std::string> opened;
};

bool ControlHeld(platform::UINT key) {
    // Reports Control as held and Shift, Alt and the rest as up, so a key press is seen as exactly
    // Ctrl plus that key.
    return key == platform::VK_CONTROL;
}

// Five key presses, two of which may open a screen: F5 with its binding, and K while Control is
// held. F6 has no binding, K alone is no shortcut, and Ctrl+K with an open editor is held back.
TEST_F(MainFrameTest, ABoundShortcutKeyOpensItsScreenUnlessAPopupEditorIsOpen) {
    RecordingViewManager recorder;
    // The recorder is a local object, so the manager that was there is put back before the test
    // ends; the shortcut map and the key reader are restored in the same way, as they too outlast
    // the test.
    BaseViewManager* kept = app_.GetViewManager(BaseApp::kDefaultServer);
    app_.SetViewManager(&recorder, BaseApp::kDefaultServer);
    const ShortcutMap keptMap = GetShortcutMap();
    // The key is the shortcut's text as the map spells it, with spaces around the plus; the value
    // holds the screen and its version.
    GetShortcutMap() = {{"F5", {4711, 3}}, {"CTRL + K", {12, 0}}};
    platform::SetKeyStateReader([](platform::UINT) { return false; });

    platform::ScriptedInput::PressKey(*frame_, platform::VK_F1 + 4);
    // Unbound, and a plain letter is no shortcut.
    platform::ScriptedInput::PressKey(*frame_, platform::VK_F1 + 5);
    platform::ScriptedInput::PressKey(*frame_, 'K');
    platform::SetKeyStateReader(&ControlHeld);
    platform::ScriptedInput::PressKey(*frame_, 'K');
    // An open popup editor keeps the keys to itself.
    auto view = std::make_unique<TovrikImageView>();
    view->SetDisplayFieldList(std::make_unique<FieldList>(31), nullptr);
    // The view has no window and is not the frame's active view; a widget set in its list is
    // enough to keep the shortcut from running. It is cleared again before the view goes away.
    view->GetDisplayFieldList()->SetActiveWidget(frame_);
    platform::ScriptedInput::PressKey(*frame_, 'K');
    view->GetDisplayFieldList()->SetActiveWidget(nullptr);

    platform::SetKeyStateReader(nullptr);
    GetShortcutMap() = keptMap;
    app_.SetViewManager(kept, BaseApp::kDefaultServer);
    EXPECT_EQ(recorder.opened, (std::vector<std::string>{"4711 V3 0 0 shown", "12 V0 0 0 shown"}));
}

TEST_F(MainFrameTest, TheColourDialogsFollowTheActiveImageView) {
    EXPECT_EQ(GetActiveScreen(), nullptr);
    auto view = std::make_unique<TovrikImageView>();
    ASSERT_TRUE(view->Create(frame_, platform::RECT{0, 0, 300, 200}, "view", true));
    view->SetDisplayFieldList(std::make_unique<FieldList>(31), nullptr);
    frame_->SetActiveView(view.get());
    ScreenColors* screen = GetActiveScreen();
    // The view is cast to the interface first, so the comparison is between pointers of one type
    // even where the interface sits at another address inside the view.
    ASSERT_EQ(screen, static_cast<ScreenColors*>(view.get()));
    // The colour set through the interface must arrive in the list the view displays.
    screen->SetScreenBackgroundColor(74);
    EXPECT_EQ(view->GetDisplayFieldList()->GetBackgroundColorIndex(), 74);
    frame_->SetActiveView(nullptr);
    EXPECT_EQ(GetActiveScreen(), nullptr);
}

TEST_F(MainFrameTest, TheHubsWorkspaceConfigurationOpensTheWorkspaceDialog) {
    std::vector<std::string> seen;
    // Called once for the hub and again for the dialog that the hub's field leads to. The type of
    // the window tells the two calls apart.
    platform::ModalLoop::SetScript([&](platform::Window& window) {
        if (auto* hub = dynamic_cast<OptionsDialog*>(&window)) {
            hub->OnFieldEvent(hub->GetFieldList()->FindField(OptionsDialog::kWorkspaceConfiguration));
            return;
        }
        auto& dialog = dynamic_cast<WorkspaceConfigDlg&>(window);
        seen.push_back(dialog.GetWindowText());
        dialog.EndDialog(2);
    });
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_OPTIONS, 0);
    platform::ModalLoop::SetScript(nullptr);
    EXPECT_EQ(seen, std::vector<std::string>{"WorkSpace Configuration"});
}

TEST_F(MainFrameTest, TheHubsZoomDialogEditsTheWorkspaceManagersRecord) {
    // Zero marks that the zoom dialog was never reached; the assertion on it comes before the
    // comparison, so an untouched start value cannot pass for a choice.
    double chosen = 0;
    platform::ModalLoop::SetScript([&](platform::Window& window) {
        if (auto* hub = dynamic_cast<OptionsDialog*>(&window)) {
            hub->OnFieldEvent(hub->GetFieldList()->FindField(OptionsDialog::kZoomConfiguration));
            hub->OnFieldEvent(hub->GetFieldList()->FindField(OptionsDialog::kOk));
            return;
        }
        auto& zoom = dynamic_cast<ZoomConfigDialog&>(window);
        auto& second = dynamic_cast<ListField&>(*zoom.GetFieldList()->FindField(ZoomLayout::kFactor2));
        // The choice is made by list index, and the expected factor is converted from the list's
        // own value, so the test holds no factor of its own that could drift from the list.
        second.SelectIndex(3);
        chosen = ZoomConfigDialog::FactorOfListValue(second.GetIntValue());
        zoom.OnFieldEvent(zoom.GetFieldList()->FindField(ZoomLayout::kOk));
    });
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_OPTIONS, 0);
    platform::ModalLoop::SetScript(nullptr);
    ASSERT_GT(chosen, 0);
    EXPECT_EQ(WorkspaceSite::Get()->GetWorkspaceManager().GetSettings().ZoomFactor2, chosen);
}

} // namespace
} // namespace TheTovrik

namespace TheTovrik {
namespace {

// The time left is elapsed * (total - received) / received, rounded up to whole seconds. 10 of 30
// after 4001 ms leaves 8002 ms, shown as 9 seconds. 10 of 20 after 59500 ms leaves 59.5 s, which
// becomes 60 and so 1 minute with no seconds part. With nothing left the text still says 0
// seconds.
TEST(EstimatedTimeLeftTest, WholeMinutesAndCeiledSeconds) {
    struct Case {
        int64_t received, total, elapsedMs;
        const char* text;
    };
    const Case cases[] = {
        {10, 30, 5000, "Estimated Time Left : 10 seconds"},
        {10, 30, 4001, "Estimated Time Left : 9 seconds"},
        {10, 20, 90000, "Estimated Time Left : 1 minutes and 30 seconds"},
        {10, 20, 120000, "Estimated Time Left : 2 minutes"},
        // 59.5 s left rounds up to a whole minute.
        {10, 20, 59500, "Estimated Time Left : 1 minutes"},
        {20, 20, 1000, "Estimated Time Left : 0 seconds"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BaseImageMainFrame::EstimatedTimeLeft(c.received, c.total, c.elapsedMs), c.text) << c.elapsedMs;
}

} // namespace
} // namespace TheTovrik

namespace TheTovrik {
namespace {

// A worker thread asks for the credentials and waits, while the test's thread pumps messages so
// the dialog can run there. The first round presses OK and must hand back what was typed; the
// second presses Cancel and must leave the caller's user name alone.
TEST_F(MainFrameTest, TheTunnelsProxyCredentialsAreAskedOnTheGuiThreadWithTheTypedPasswordHidden) {
    bool hidden = false;
    // Hides the string of the same name at namespace scope: here it counts the dialogs, and it
    // also tells the script which round it is in.
    int asked = 0;
    platform::ModalLoop::SetScript([&](platform::Window& window) {
        auto* dialog = dynamic_cast<platform::TemplateDialog*>(&window);
        // An assertion inside the script leaves the script only, not the test.
        ASSERT_NE(dialog, nullptr);
        ++asked;
        EXPECT_EQ(dialog->GetWindowText(), ProxyCredentialsDlg::kCaption);
        EXPECT_EQ(dialog->GetItemText(ProxyCredentialsDlg::kUserName), "old");
        hidden = dialog->IsPasswordItem(ProxyCredentialsDlg::kPassword);
        dialog->SetItemText(ProxyCredentialsDlg::kUserName, "proxyuser");
        dialog->SetItemText(ProxyCredentialsDlg::kPassword, "pa55");
        // The picture is taken once, after the fields are filled, because both rounds show the
        // same dialog.
        if (asked == 1) {
            const platform::RECT client = dialog->GetClientRect();
            auto painted = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
            ASSERT_TRUE(dialog->PrintWindow(*painted));
            EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/proxy-credentials.png"));
        }
        const platform::RECT button = dialog->GetItemRect(asked == 1 ? ModalDialog::IDOK : ModalDialog::IDCANCEL);
        platform::ScriptedInput::Click(*dialog, platform::POINT{(button.left + button.right) / 2,
                                                                (button.top + button.bottom) / 2});
    });
    SessionMessageWindow sessionWindow(*frame_);
    ASSERT_TRUE(sessionWindow.Create());
    for (int round = 1; round <= 2; ++round) {
        std::string user = "old";
        std::string password;
        // Minus one means no answer yet, 0 refused and 1 given. It is atomic because the worker
        // writes it while this thread polls it.
        std::atomic<int> answer{-1};
        std::thread relay([&] { answer = sessionWindow.AskTunnelCredentials(true, user, password) ? 1 : 0; });
        // This thread must keep handling messages: the worker is blocked until the dialog has run
        // here, so joining it at once would leave both waiting for each other.
        EXPECT_TRUE(PumpMessagesUntil([&] { return answer >= 0; }, "the credentials request to be answered"));
        // Joined before user and password are read, since the worker fills both strings through
        // references. The join also keeps the strings alive for as long as the worker may use
        // them.
        relay.join();
        if (round == 1) {
            EXPECT_EQ(answer, 1);
            EXPECT_EQ(user, "proxyuser");
            EXPECT_EQ(password, "pa55");
        } else {
            EXPECT_EQ(answer, 0);
            // The script typed another name in this round as well, so an unchanged "old" shows
            // that a cancelled dialog writes nothing back.
            EXPECT_EQ(user, "old");
        }
    }
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(hidden);
}

// A login the tunnel service itself wants (401) is asked for as the service's, not as a proxy's:
// the user may have no proxy at all.
TEST_F(MainFrameTest, TheTunnelServicesLoginIsAskedForAsTheServices) {
    std::string caption;
    std::string prompt;
    platform::ModalLoop::SetScript([&](platform::Window& window) {
        auto* dialog = dynamic_cast<platform::TemplateDialog*>(&window);
        ASSERT_NE(dialog, nullptr);
        caption = dialog->GetWindowText();
        prompt = dialog->GetItemText(ProxyCredentialsDlg::kPrompt);
        dialog->SetItemText(ProxyCredentialsDlg::kUserName, "tunneller");
        dialog->SetItemText(ProxyCredentialsDlg::kPassword, "pa55");
        const platform::RECT client = dialog->GetClientRect();
        auto painted = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
        ASSERT_TRUE(dialog->PrintWindow(*painted));
        EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/tunnel-service-credentials.png"));
        const platform::RECT button = dialog->GetItemRect(ModalDialog::IDOK);
        platform::ScriptedInput::Click(*dialog, platform::POINT{(button.left + button.right) / 2,
                                                                (button.top + button.bottom) / 2});
    });
    std::string user;
    std::string password;
    std::atomic<int> answer{-1};
    SessionMessageWindow sessionWindow(*frame_);
    ASSERT_TRUE(sessionWindow.Create());
    // The false marks the login as the service's own; the proxy test passes true. The caption and
    // the prompt are what must differ for the user.
    std::thread relay([&] { answer = sessionWindow.AskTunnelCredentials(false, user, password) ? 1 : 0; });
    SpinUntil(
        [&] {
            platform::GuiApplication::ProcessPendingMessages();
            return answer >= 0;
        },
        "the answer of the tunnel service's login dialog");
    relay.join();
    platform::ModalLoop::SetScript(nullptr);
    EXPECT_EQ(caption, ProxyCredentialsDlg::kServiceCaption);
    EXPECT_EQ(prompt, ProxyCredentialsDlg::kServicePromptText);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(user, "tunneller");
    EXPECT_EQ(password, "pa55");
}

// The web page of the Help menu is the administrator's setting, and only an http or https address
// of it opens; otherwise, or when the desktop cannot open it, the user is told.
TEST_F(MainFrameTest, TheWebPageOpensTheHttpAddressOfItsSettingOrSaysWhyNot) {
    struct Case {
        const char* setting;
        bool browserOpens;
        std::string box;
    };
    const std::string noPage = MainFrame::kNoWebPageText;
    // The first three addresses are handed to the desktop, and the third is refused by it, which
    // adds the address to the message so the user can open it by hand. The others never get that
    // far: another scheme, no scheme, empty, or no value at all.
    const Case cases[] = {
        {"https://www.tovrik.example/desk", true, ""},
        {"http://intranet.example.test/tovrik", true, ""},
        {"https://www.tovrik.example/desk", false,
         std::string(MainFrame::kWebPageFailedText) + "https://www.tovrik.example/desk"},
        {"file:///etc/passwd", true, noPage},
        {"javascript:alert(1)", true, noPage},
        {"www.tovrik.example", true, noPage},
        {"", true, noPage},
        {nullptr, true, noPage},
    };
    bool browserOpens = true;
    std::vector<std::string> opened;
    platform::SetWebOpenerForTesting([&](const std::string& address) {
        // Recorded before the result is given, so an attempt the desktop refuses counts as an
        // attempt too.
        opened.push_back(address);
        return browserOpens;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(no setting)");
        // A null setting deletes the value.
        WriteProfileString("", MainFrame::kWebPageUrlValue, c.setting);
        browserOpens = c.browserOpens;
        opened.clear();
        // A successful opening shows no box, so without this the text of the previous case would
        // still stand here.
        asked.clear();
        frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_WEB_PAGE, 0);
        EXPECT_EQ(asked, c.box);
        const bool valid = c.box != noPage;
        // The setting is turned into a string only for valid cases. The null setting expects the
        // no-page text, so a string is never built from a null pointer.
        EXPECT_EQ(opened, valid ? std::vector<std::string>{c.setting} : std::vector<std::string>{});
    }
    platform::SetWebOpenerForTesting({});
}

TEST_F(MainFrameTest, HelpOpensTheDataFoldersHelpFileOrSaysWhyNot) {
    const char* before = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the pointer from getenv may stop being valid when setenv changes the
    // variable. Afterwards before is used only to tell whether the variable was set.
    const std::string saved = before ? before : "";
    const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                       ("tovrik-help-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data / "TheTOVRIK");
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::filesystem::path help = data / "TheTOVRIK" / "TovrikHelp.chm";
    std::vector<std::string> opened;
    bool opens = false;
    platform::SetDesktopOpenerForTesting([&](const std::string& path) {
        opened.push_back(path);
        return opens;
    });
    struct Step {
        enum { Missing, Folder, File } file;
        bool opens;
        const char* box;
    };
    // A folder of the right name counts as missing, so the check is for a regular file and not
    // just for something at that path. The last two steps differ only in whether the desktop
    // manages to open the file.
    const Step steps[] = {
        {Step::Missing, true, "Tovrik Help file does not exist on path!"},
        {Step::Folder, true, "Tovrik Help file does not exist on path!"},
        {Step::File, false, "Html help Open Failed(HtmlHelp())! Error while Opening help File."},
        {Step::File, true, ""},
    };
    for (const Step& step : steps) {
        // Works for a file, a folder or nothing, so each step starts without what the step before
        // it left.
        std::filesystem::remove_all(help);
        if (step.file == Step::Folder)
            std::filesystem::create_directory(help);
        else if (step.file == Step::File)
            std::ofstream(help) << "help";
        opens = step.opens;
        asked.clear();
        frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_HELP, 0);
        EXPECT_EQ(asked, step.box) << step.file;
    }
    // Two entries for four steps: the missing file and the folder are turned away before the
    // desktop is asked.
    EXPECT_EQ(opened, (std::vector<std::string>{help.string(), help.string()}));
    platform::SetDesktopOpenerForTesting(nullptr);
    // A variable that was not set is removed again instead of being set to an empty text, since
    // the two are different to a program that reads it.
    if (before)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(data);
}

TEST_F(MainFrameTest, TheAboutCommandShowsTheAboutBox) {
    std::vector<int> shown;
    // Replaces the running of modal dialogs, so the About box is recorded by its template and
    // never appears. The runner is held outside the test and refers to a local, so the normal one
    // is put back right after the command.
    ModalDialog::SetRunner([&](ModalDialog& dialog) {
        shown.push_back(dialog.GetTemplateId());
        return ModalDialog::IDOK;
    });
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_APP_ABOUT, 0);
    ModalDialog::SetRunner(&ModalDialog::RunInWindow);
    EXPECT_EQ(shown, std::vector<int>{AboutDialog::IDD});
}

} // namespace
} // namespace TheTovrik

namespace TheTovrik {
namespace {

TEST_F(MainFrameTest, TheEmailButtonIsEnabledOnlyWithAMailManagerAndAMailProgram) {
    // A manager left by an earlier test would make the first check meaningless, so the test starts
    // by removing it.
    MailManager::DeleteInstance();
    platform::ToolBarControl* bar = frame_->GetToolBar();
    ASSERT_NE(bar, nullptr);
    frame_->UpdateCommandStates();
    EXPECT_FALSE(bar->IsButtonEnabled(MainFrame::ID_EMAIL));

    // A mail program on the PATH and a mail manager: the button can be used.
    const std::filesystem::path bin = std::filesystem::temp_directory_path() /
                                      ("mail-button-" + std::to_string(::getpid()));
    std::filesystem::create_directories(bin);
    // The temporary stream is closed at the end of the statement, so the script is complete before
    // it is made executable. Without the execute permission it would not count as a program on the
    // PATH.
    std::ofstream((bin / "xdg-email").string()) << "#!/bin/sh\n";
    std::filesystem::permissions(bin / "xdg-email", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    WorkstationSettings settings;
    ASSERT_NE(MailManager::GetInstance(true, true, settings), nullptr);
    frame_->UpdateCommandStates();
    EXPECT_TRUE(bar->IsButtonEnabled(MainFrame::ID_EMAIL));

    // Without the program it is not, once idle time looks again.
    ::setenv("PATH", path.c_str(), 1);
    std::filesystem::remove_all(bin);
    // The search for a mail program is repeated only after this interval, so the clock has to pass
    // it before a removed program can be noticed.
    clock_.Advance(MainFrame::kMailProgramCheckMs);
    frame_->UpdateCommandStates();
    // The machine may have a mail program of its own on the restored PATH, so the expected state
    // is asked for and not fixed to false.
    EXPECT_EQ(bar->IsButtonEnabled(MainFrame::ID_EMAIL), MailManager::IsMailClientInstalled());
    MailManager::DeleteInstance();
}

// What an accelerator sends: the command with 1 in the high word.
constexpr platform::WPARAM Key(platform::UINT command) {
    // The 1 is widened to WPARAM before the shift. Command 32804 becomes 65536 + 32804 = 98340,
    // while the low word still reads as the command.
    return (platform::WPARAM{1} << 16) | command;
}

TEST_F(MainFrameTest, TheAcceleratorTableBindsEachKeyToItsCommand) {
    // In the order of the frame's table, since the whole vector is compared. It has 21 entries
    // against 22 in the table, because the repeated Ctrl+O is left out. The plus sign appears
    // twice, once for the number pad and once for the main keys, with the same command.
    const std::vector<std::pair<std::string, platform::WPARAM>> expected{
        {"Ctrl+C", Key(32803)}, {"Ctrl+E", Key(32782)},   {"Ctrl+L", Key(32783)}, {"Ctrl+M", Key(32795)},
        {"Ctrl+N", Key(32797)}, {"Ctrl+O", Key(57601)},   {"Ctrl+P", Key(32787)}, {"Ctrl+Q", Key(57665)},
        {"Ctrl+S", Key(32804)}, {"Ctrl+T", Key(32790)},   {"Ctrl+V", Key(32802)}, {"F1", Key(57670)},
        {"Shift+F1", Key(57669)}, {"Ctrl+W", Key(32777)}, {"Ctrl+Z", Key(32791)}, {"F3", Key(59160)},
        {"F7", Key(59161)},     {"F8", Key(59162)},       {"Num++", Key(59163)},  {"+", Key(59163)},
        {"Alt+X", Key(59164)},
    };
    // Ctrl+O is in the table twice; the first entry wins.
    EXPECT_EQ(platform::InstalledAccelerators(*frame_), expected);
}

TEST_F(MainFrameTest, DisabledCommandsGreyTheirButtonsAndMenuItemsAndTheirKeysDoNothing) {
    platform::ToolBarControl* bar = frame_->GetToolBar();
    ASSERT_NE(bar, nullptr);
    // Brings the states up to date before reading them and returns the texts in toolbar order, so
    // the expected lists have to be in that order too.
    auto enabledButtons = [&] {
        frame_->UpdateCommandStates();
        std::vector<std::string> names;
        for (const auto& [command, text] : MainFrame::ToolbarButtons()) {
            if (bar->IsButtonEnabled(command))
                names.push_back(text);
        }
        return names;
    };
    // Not connected, no window on the tab, no document, no mail: nothing to move, size, lock or
    // zoom.
    EXPECT_EQ(enabledButtons(), (std::vector<std::string>{"View Manager", "Options", "Exit", "Help"}));
    frame_->SendMessage(MainFrameMessage::TrayNotify, MainFrame::kTrayIconId, platform::WM_CONTEXTMENU);
    // With true the list leaves out greyed items. The tray menu has four, so Open is the one that
    // is disabled here.
    EXPECT_EQ(platform::OpenPopupMenuTexts(true), (std::vector<std::string>{"Show ToollBar", "Hide ToolBar", "Exit"}));
    platform::CloseOpenPopupMenu();

    WorkspaceManager& workspaces = *app_.GetWorkspaceManager();
    testing::FakeWorkspaceWindow window(nullptr, platform::RECT{0, 0, 10, 10}, 7, GuidString());
    ASSERT_TRUE(workspaces.AddImageWindow(&window, 1, nullptr));
    // The window was put on tab 1, and the commands that work on windows follow the tab in front,
    // so that tab has to be the current one.
    ASSERT_TRUE(workspaces.SwitchToTab(1));
    EXPECT_EQ(enabledButtons(),
              (std::vector<std::string>{"Close", "Move Images", "Size Images", "Tile Images", "Send", "Print",
                                        "View Manager", "Options", "Exit", "Help"}));
    // Another tab, another set of windows.
    ASSERT_TRUE(workspaces.SwitchToTab(2));
    // Asked directly, without an update of the toolbar first, since the answer is worked out for
    // the tab in front at this moment.
    EXPECT_FALSE(frame_->IsCommandEnabled(MainFrame::ID_SEND));
    // The window is a local object while the workspace manager belongs to the program, which
    // outlives the test body, so it is taken off the tabs here.
    workspaces.RemoveWindowFromTabs(&window);

    // Save Workspace needs an open document and the workspace commands; its key does nothing
    // without them.
    int saveDialogs = 0;
    platform::ModalLoop::SetScript([&](platform::Window& shown) {
        if (auto* dialog = dynamic_cast<SaveWorkspaceDlg*>(&shown)) {
            ++saveDialogs;
            dialog->EndDialog(platform::IDCANCEL);
        }
    });
    // Sent in the form an accelerator has. The command must be refused when it arrives and not
    // merely look grey in the toolbar.
    frame_->SendMessage(platform::WM_COMMAND, Key(MainFrame::ID_SAVE_WORKSPACE));
    EXPECT_EQ(saveDialogs, 0);
    ImageChildFrame* document = app_.GetImageTemplate().OpenImage(frame_, platform::RECT{0, 0, 200, 100}, "Doc");
    ASSERT_NE(document, nullptr);
    // An active image takes Toggle Zoom.
    frame_->UpdateCommandStates();
    EXPECT_TRUE(bar->IsButtonEnabled(TovrikView::ID_TOGGLE_ZOOM));
    EXPECT_TRUE(frame_->IsCommandEnabled(MainFrame::ID_SAVE_WORKSPACE));
    WorkspaceSite::Get()->EnableWorkspaceCommands(false);
    // No UpdateCommandStates in between: switching the workspace commands has to reach the toolbar
    // by itself, both off and on again.
    EXPECT_FALSE(bar->IsButtonEnabled(MainFrame::ID_SAVE_WORKSPACE));
    frame_->SendMessage(platform::WM_COMMAND, Key(MainFrame::ID_SAVE_WORKSPACE));
    EXPECT_EQ(saveDialogs, 0);
    WorkspaceSite::Get()->EnableWorkspaceCommands(true);
    EXPECT_TRUE(bar->IsButtonEnabled(MainFrame::ID_SAVE_WORKSPACE));
    frame_->SendMessage(platform::WM_COMMAND, Key(MainFrame::ID_SAVE_WORKSPACE));
    EXPECT_EQ(saveDialogs, 1);
    // Load Workspace stays off without a logged-on session.
    EXPECT_FALSE(bar->IsButtonEnabled(MainFrame::ID_LOAD_WORKSPACE));
    platform::ModalLoop::SetScript(nullptr);
    document->DestroyWindow();
    frame_->UpdateCommandStates();
    EXPECT_FALSE(bar->IsButtonEnabled(TovrikView::ID_TOGGLE_ZOOM));
}

// Six keys are sent and five requests expected. Screen 1304 is opened when it is not on the tab
// and activated by its guid when it is; the last key asks for an active image of screen 1301,
// finds none and does nothing.
TEST_F(MainFrameTest, TheScreenKeysBringUpTheScreenOnTheTabOrOpenIt) {
    RecordingViewManager recorder;
    BaseViewManager* kept = app_.GetViewManager(BaseApp::kDefaultServer);
    app_.SetViewManager(&recorder, BaseApp::kDefaultServer);
    GuidString guid;
    guid.SetFromString("13041304-0000-0000-0000-000000000001");
    testing::FakeWorkspaceWindow window(nullptr, platform::RECT{0, 0, 10, 10}, 1304, guid);
    WorkspaceManager& workspaces = *app_.GetWorkspaceManager();

    frame_->SendMessage(platform::WM_COMMAND, Key(MainFrame::ID_SCREEN_1304));
    // Added to the tab in front, because the key looks for the screen there. Its screen id is
    // 1304, the same as the key's, and its guid is what the recorder must receive.
    ASSERT_TRUE(workspaces.AddImageWindow(&window, workspaces.GetCurrentTabIndex(), nullptr));
    frame_->SendMessage(platform::WM_COMMAND, Key(MainFrame::ID_SCREEN_1304));
    workspaces.RemoveWindowFromTabs(&window);
    frame_->SendMessage(platform::WM_COMMAND, Key(MainFrame::ID_SCREEN_1301));
    // Without an image of screen 1301 there is no value to hand on: the screens open for none.
    frame_->SendMessage(platform::WM_COMMAND, Key(MainFrame::ID_SCREEN_2005));
    frame_->SendMessage(platform::WM_COMMAND, Key(MainFrame::ID_SCREEN_1302));
    // Alt+X needs the active image to be screen 1301.
    frame_->SendMessage(platform::WM_COMMAND, Key(MainFrame::ID_ACT_ON_SCREEN_1301));

    app_.SetViewManager(kept, BaseApp::kDefaultServer);
    EXPECT_EQ(recorder.opened,
              (std::vector<std::string>{"1304 V-1 0 0 shown", "activate " + guid.GetText() + " shown",
                                        "1301 V-1 0 0 shown", "2005 V-1 0 0 shown named", "1302 V-1 0 0 shown named"}));
}

TEST_F(MainFrameTest, WithoutASessionACloseAfterSavingClosesAtOnceWithoutAsking) {
    askedCount = 0;
    const platform::HWND hwnd = frame_->GetSafeHwnd();
    // The 1 in the first parameter marks a close that follows a save. The other tests leave it out
    // and get the quit question.
    frame_->SendMessage(platform::WM_CLOSE, 1, 0);
    EXPECT_EQ(askedCount, 0);
    EXPECT_FALSE(platform::Window::IsWindow(hwnd));
}

TEST_F(MainFrameTest, TheTrayExitClosesWithoutTheQuitQuestion) {
    // Floating mode is where the tray's menu is used; the Exit there closes the program at once,
    // while the toolbar's Exit asks first.
    frame_->EnterFloatingMode();
    askedCount = 0;
    const platform::HWND hwnd = frame_->GetSafeHwnd();
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_TRAY_EXIT);
    EXPECT_EQ(askedCount, 0);
    EXPECT_FALSE(platform::Window::IsWindow(hwnd));
    EXPECT_FALSE(frame_->HasTrayIcon());
}

// The program started by a user whose locale is the one named, taking its date order first as the
// program's start does, with the date order it had before the start the other way round.
template <const char* kLocale, bool kMonthFirstBefore> class StartedInLocaleTest : public MainFrameTest {
protected:
    // The date order is set to the opposite of what the locale should give, so the test can pass
    // only if the start changes it. The variables must be in place before the locale is read.
    void SetUp() override {
        ValueFormat::SetMonthFirst(kMonthFirstBefore);
        // LC_ALL and LC_MEASUREMENT take precedence over LANG, so both are removed after saving; a
        // value from the machine's own environment would otherwise decide the result.
        for (size_t i = 0; i < std::size(kVariables); ++i)
            if (const char* value = std::getenv(kVariables[i]))
                saved_[i] = value;
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MEASUREMENT");
        ::setenv("LANG", kLocale, 1);
        // Called before the base set-up, as in a real start, so that the frame is already built
        // with the new date order.
        TovrikApp::TakeDateOrderFromUserLocale();
        MainFrameTest::SetUp();
    }
    void TearDown() override {
        MainFrameTest::TearDown();
        for (size_t i = 0; i < std::size(kVariables); ++i) {
            // An empty optional means that the variable did not exist, which is not the same as an
            // empty value, so it is removed again and not set.
            if (saved_[i])
                ::setenv(kVariables[i], saved_[i]->c_str(), 1);
            else
                ::unsetenv(kVariables[i]);
        }
        // The order belongs to the process and not to the fixture. Month first is what the
        // remaining tests are left with, whichever locale was tried.
        ValueFormat::SetMonthFirst(true);
    }

    // saved_ holds one entry for each of these names at the same index, so both arrays must grow
    // together.
    static constexpr const char* kVariables[] = {"LC_ALL", "LC_MEASUREMENT", "LANG"};
    std::optional<std::string> saved_[3];
};

// A template argument of pointer type needs an object with static storage, so the names are arrays
// at namespace scope; a string literal could not be passed directly.
constexpr char kGerman[] = "de_DE.UTF-8";
constexpr char kAmerican[] = "en_US.UTF-8";
using StartedInGermanyTest = StartedInLocaleTest<kGerman, true>;
using StartedInTheUsTest = StartedInLocaleTest<kAmerican, false>;

// 2018-07-20.
constexpr double kJuly20 = 43301.0;

// The value counts days: 43101 is 2018-01-01, and 200 days later is 20 July. The fixture set month
// first beforehand, so 20/07 shows that the German locale changed it.
TEST_F(StartedInGermanyTest, DatesShowTheDayFirst) {
    EXPECT_FALSE(ValueFormat::IsMonthFirst());
    EXPECT_EQ(ValueFormat::Instance().FormatValue(kJuly20, 2003), "20/07/2018");
}

// The mirror case: the fixture began with the day first, so the same value shown as 07/20 proves
// that the American locale is really read and is not just the default.
TEST_F(StartedInTheUsTest, DatesShowTheMonthFirst) {
    EXPECT_TRUE(ValueFormat::IsMonthFirst());
    EXPECT_EQ(ValueFormat::Instance().FormatValue(kJuly20, 2003), "07/20/2018");
}

} // namespace
} // namespace TheTovrik
