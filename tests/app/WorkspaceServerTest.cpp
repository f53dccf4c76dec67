#include "app/CustomMiniDockFrame.h"
#include "app/FrameMetrics.h"
#include "app/ImageChildFrame.h"
#include "app/MainFrame.h"
#include "app/TovrikApp.h"
#include "app/TovrikDocTemplate.h"
#include "app/TovrikImageView.h"
#include "app/TovrikViewManager.h"
#include "app/WorkspaceSite.h"
#include "app/WorkspaceWindow.h"
#include "../common/ReferencePicture.h"
#include "ScriptedDialogInput.h"
#include "WorkspaceTestSupport.h"
#include "../util/RecordingLogSink.h"

#include "../dialogs/ServerBankTestFolder.h"
#include "app/BaseStatusBar.h"
#include "app/MainFrameMessage.h"
#include "app/PersistentWorkspace.h"
#include "app/PersistentWorkspaceLinks.h"
#include "app/ServerHost.h"
#include "app/WorkspaceCommands.h"
#include "app/WorkspaceFlows.h"
#include "app/WorkspaceManager.h"
#include "app/clsWorkspaceConfiguration.h"
#include "app/clsWorkspaceImageConfiguration.h"
#include "controls/ComboWidget.h"
#include "controls/KQComboBoxCtrl.h"
#include "controls/KQEditCtrl.h"
#include "controls/KQSpinCtrl.h"
#include "controls/KQTabCtrl.h"
#include "controls/PopupWidget.h"
#include "dialogs/ChangePwdDlg.h"
#include "dialogs/KQ_MsgBox.h"
#include "dialogs/LogonDialog.h"
#include "dialogs/LogonLayouts.h"
#include "dialogs/OpenDialog.h"
#include "dialogs/ServerConfigDlg.h"
#include "dialogs/WorkspaceDialogs.h"
#include "dialogs/WorkspaceLayouts.h"
#include "controls/GridCtrl.h"
#include "controls/GridField.h"
#include "fields/BaseField.h"
#include "fields/CheckboxField.h"
#include "fields/ComboBoxField.h"
#include "fields/EditField.h"
#include "fields/RadioButtonField.h"
#include "fields/SpinButtonField.h"
#include "fields/TreeField.h"
#include "fields/ButtonField.h"
#include "fields/FieldType.h"
#include "fields/PopupButtonField.h"
#include "fields/ValueField.h"
#include "fields/FieldList.h"
#include "net/ImageClientRequestMessage.h"
#include "net/MessageTypes.h"
#include "net/PersistentObjectRequestMessage.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/GridView.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/ScriptedInput.h"
#include "platform/gui/TimerManagerWindow.h"
#include "platform/gui/ToolBarControl.h"
#include "lists/StringMapping.h"
#include "session/ActiveImages.h"
#include "session/AsyncCommandState.h"
#include "session/ImageHost.h"
#include "session/ServerConnection.h"
#include "session/ServerConversationRestore.h"
#include "session/StockImages.h"
#include "session/ViewRestoreManager.h"
#include "support/FixtureScreens.h"
#include "support/InputScreens.h"
#include "support/ScriptedServer.h"
#include "interface/KQInterface.h"
#include "peers/FieldViewActionPeerList.h"
#include "peers/PopupButtonFieldInterfaceIOPeer.h"
#include "peers/ViewActionKind.h"
#include "util/BufferStream.h"
#include "util/NetworkStream.h"
#include "session/UsedImages.h"
#include "util/Profile.h"
#include "views/BaseFrame.h"
#include "views/BaseImageView.h"
#include "views/ImageUI.h"
#include "views/TovrikView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace TheTovrik {
namespace {

using platform::ModalLoop;
using platform::ScriptedInput;
using testing::FakeWorkspaceWindow;
using testing::RecordingOpener;

constexpr uint32_t kWorkspaceType = 103;

using testing::CentreOf;
using testing::FieldOf;
using testing::Press;
using testing::Type;
using testing::WaitUntil;

// The image view on a workspace tab that has had its first update; null when none has.
TovrikView* LiveViewOnTab(WorkspaceManager& manager, int tab) {
    for (WorkspaceWindow* window : manager.GetTab(tab)->GetWindows()) {
        if (auto* view = dynamic_cast<TovrikView*>(window); view && view->GetUpdateSequence() > 0)
            return view;
    }
    return nullptr;
}

// The image views on a workspace tab that have had their first update.
std::vector<TovrikView*> LiveViewsOnTab(WorkspaceManager& manager, int tab) {
    std::vector<TovrikView*> views;
    for (WorkspaceWindow* window : manager.GetTab(tab)->GetWindows()) {
        if (auto* view = dynamic_cast<TovrikView*>(window); view && view->GetUpdateSequence() > 0)
            views.push_back(view);
    }
    return views;
}

ImageChildFrame* FrameOf(TovrikView* view) {
    return dynamic_cast<ImageChildFrame*>(dynamic_cast<WorkspaceWindow*>(view)->GetFrameWindow());
}

double BidOf(TovrikView& view) {
    const BaseField* bid = view.GetImageFields() ? view.GetImageFields()->FindField(testing::FixtureScreens::kBidField)
                                                 : nullptr;
    return bid ? bid->GetDoubleValue() : 0.0;
}

GuidString ServerGuid(const std::string& text) {
    GuidString guid;
    guid.SetFromString(text);
    return guid;
}

// A save or load that hands nothing on.
class NoLinks final : public PersistentWorkspaceLinks {
public:
    bool ExecuteSaveChain(clsWorkspaceConfiguration&, const GuidString&, std::unique_ptr<NetworkStream>) override {
        return false;
    }
    bool ApplyConfiguration(clsWorkspaceConfiguration&) override { return true; }
    void MarkSharedImageUsed() override {}
};

// A stored workspace as the program writes it.
std::vector<uint8_t> StoredWorkspace(const std::vector<std::string>& tabs) {
    NoLinks links;
    KQRef_Ptr<clsWorkspaceConfiguration> configuration(new clsWorkspaceConfiguration("stored"));
    for (const std::string& tab : tabs)
        configuration->AddSheet()->Name = tab;
    PersistentWorkspace workspace(links);
    workspace.Write(*configuration);
    NetworkStream stream;
    EXPECT_TRUE(workspace.GetInterface().SaveToStream(&stream));
    return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

// Reads a workspace the server holds.
KQRef_Ptr<clsWorkspaceConfiguration> ReadStored(const std::vector<uint8_t>& bytes) {
    NoLinks links;
    KQRef_Ptr<clsWorkspaceConfiguration> configuration(new clsWorkspaceConfiguration("read"));
    std::vector<uint8_t> copy = bytes;
    BufferStream stream(copy.data(), static_cast<int32_t>(copy.size()), true, false);
    PersistentWorkspace workspace(links);
    EXPECT_TRUE(workspace.Load(*configuration, stream));
    return configuration;
}

class WorkspaceServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDesktopRectForTesting(&screen_);
        platform::SetMessageBoxHandler([](platform::Window*, std::string_view, std::string_view, platform::UINT) {
            return platform::IDOK;
        });
        ASSERT_TRUE(server_.Start());
        WriteSettings("");
    }
    // The user's settings: the test server's bank, and the values given of the application key.
    void WriteSettings(const std::string& applicationValues) {
        settings_.WriteUser("\n[Software\\TheTOVRIK\\MorvelantDesktop]\n\"Server Bank\"=dword:00000000\n" +
                            applicationValues +
                            "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank0]\n\"Name\"=\"Test server\"\n"
                            "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank0\\Server0]\n"
                            "\"Name\"=\"127.0.0.1\"\n\"Port\"=\"" +
                            std::to_string(server_.GetPort()) + "\"\n");
    }
    void TearDown() override {
        frame_ = nullptr;
        program_.reset();
        EXPECT_TRUE(WaitUntil([&] { return server_.GetConnectionCount() == 0; }));
        ModalLoop::SetScript(nullptr);
        platform::SetMessageBoxHandler(nullptr);
        platform::SetDesktopRectForTesting(nullptr);
    }

    // Starts a program that logs on; the dialogs after the logon go to onDialog. The images of a
    // load go to the recording opener, or with realImages to the program's view manager.
    void Start(bool realImages = false) {
        Launch(realImages);
        ASSERT_TRUE(WaitUntil([&] { return frame_->IsWorkspaceListReceived(); }));
        // The first load runs on the next commands; the images are opened by then.
        ASSERT_TRUE(WaitUntil([&] { return frame_->AreWorkspaceCommandsEnabled() && loadSettled(); }));
    }
    // Starts the program as Start does, without waiting for what follows the logon.
    void Launch(bool realImages = false) {
        program_ = std::make_unique<TovrikApp>(std::vector<std::string>{"TovrikWorkstation"});
        program_->SetInstanceName("workspace-test-" + std::to_string(::getpid()));
        ModalLoop::SetScript([this](platform::Window& window) {
            if (auto* logon = dynamic_cast<LogonDialog*>(&window)) {
                Type(*logon, LogonLayout::kUserName, "trader");
                Type(*logon, LogonLayout::kPassword, "secret");
                Press(*logon, LogonLayout::kConnect);
                ASSERT_TRUE(WaitUntil([&] { return logon->IsEnded(); }));
                return;
            }
            if (auto* box = dynamic_cast<KQ_MsgBox*>(&window)) {
                boxes_.push_back(box->GetFieldList()->GetRootField().GetTitle() + ": " +
                                 box->GetFieldList()->FindField(4)->GetTitle());
                const platform::HWND handle = box->GetSafeHwnd();
                if (onBox_)
                    onBox_();
                if (platform::Window::IsWindow(handle))
                    box->EndDialog(answer_);
                return;
            }
            if (onDialog_)
                onDialog_(window);
        });
        ASSERT_TRUE(program_->InitInstance());
        frame_ = program_->GetFrame();
        ASSERT_NE(frame_, nullptr);
        if (!realImages)
            frame_->SetImageOpener(&opener_);
    }

    bool loadSettled() {
        platform::GuiApplication::ProcessPendingMessages();
        return true;
    }

    WorkspaceManager& Manager() { return *program_->GetWorkspaceManager(); }
    // Starts the program and opens a fixture screen (the quote screen unless named) through the
    // view manager on tab Two; the live view, or null (with a failure) when it did not come.
    TovrikView* OpenQuoteOnTabTwo(int32_t screenId = testing::FixtureScreens::kQuoteScreen) {
        if (server_.Screens().Empty())
            server_.Screens().AddFixtureScreens();
        return OpenLiveScreen(screenId, false, 1);
    }
    // Starts the program, in floating mode when asked, and opens the screen on the tab; the live
    // view, or null (with a failure) when it did not come.
    TovrikView* OpenLiveScreen(int32_t screenId, bool floating = false, int tab = 0) {
        if (floating)
            WriteSettings("\"FloatingMode\"=dword:00000001\n");
        Start(true);
        ImageHost* host = program_->GetImageHost(BaseApp::kDefaultServer)->GetImages();
        EXPECT_TRUE(WaitUntil([&] { return host->GetStockImages().GetRowCount() > 0; }));
        EXPECT_TRUE(Manager().SwitchToTab(tab));
        EXPECT_TRUE(program_->GetTovrikViewManager()->OpenStockImage(screenId, testing::FixtureScreens::kVersion, 0,
                                                                     0, true, nullptr, ""));
        TovrikView* view = nullptr;
        EXPECT_TRUE(WaitUntil([&] { return (view = LiveViewOnTab(Manager(), tab)) != nullptr; }));
        return view;
    }
    // Quits the program as its user does, which saves "Last", starts it again and logs on; the
    // screen restored on tab One once its first update came, or null (with a failure).
    TovrikView* QuitAndRestoreFromLast(bool floating) {
        // A floating main frame only hides on WM_CLOSE; the tray menu's exit asks the quit question.
        if (floating)
            frame_->QuitWithQuestion();
        else
            frame_->PostMessage(platform::WM_CLOSE, 0, 0);
        EXPECT_TRUE(WaitUntil([&] { return !frame_->GetSafeHwnd(); })) << "the quit";
        boxes_.clear();
        EXPECT_TRUE(WaitUntil([&] { return server_.GetConnectionCount() == 0; }));
        program_.reset();
        Start(true);
        TovrikView* view = nullptr;
        EXPECT_TRUE(WaitUntil([&] { return (view = LiveViewOnTab(Manager(), 0)) != nullptr; })) << "the restore";
        return view;
    }
    ActiveImages& Active() { return program_->GetImageHost(BaseApp::kDefaultServer)->GetImages()->GetActiveImages(); }

    void AddActiveRow(const GuidString& guid, int screenId, const char* information) {
        ActiveImages& list = Active();
        const int row = list.InsertRows(-1, 1);
        list.UpdateInt(screenId, row, list.ScreenIdColumn());
        list.UpdateInt(1, row, list.VersionColumn());
        list.UpdateString(information, row, list.InformationColumn());
        list.UpdateString(guid.GetText(), row, list.GlobalIdColumn());
        list.EndInsertRow(row);
    }

    // A load of the program's settles (and goes) before the program does, so that no later test
    // meets it.
    // The server settings' Apply & Reconnect, with the images revived.
    void ApplyAndReconnectRevivingTheImages() {
        onDialog_ = [](platform::Window& window) {
            auto* dialog = dynamic_cast<ServerConfigDlg*>(&window);
            ASSERT_NE(dialog, nullptr);
            FieldOf(*dialog, ServerConfigLayout::kReviveImages).SetIntValue(1);
            Press(*dialog, ServerConfigLayout::kApplyAndReconnect);
        };
        EXPECT_EQ(frame_->SendMessage(MainFrameMessage::ServerSettings), platform::IDOK);
    }

    static void SettleLoads() {
        for (int tick = 0; tick < LoadWorkspaceCommand::kSettleTicks; ++tick)
            TimerManagerWindow::Instance().OnTick();
    }

    // The workspace stored on the server under the name, as the program saves one.
    void PutWorkspace(clsWorkspaceConfiguration& configuration, const std::string& name) {
        NoLinks links;
        PersistentWorkspace writer(links);
        writer.Write(configuration);
        NetworkStream stream;
        ASSERT_TRUE(writer.GetInterface().SaveToStream(&stream));
        server_.PutObject(kWorkspaceType, ServerGuid("00000000-0000-0000-0000-000000000001"),
                          std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize()), name);
    }

    // A workspace of one tab holding one image of screen kOneImageScreen, stored under its name.
    void PutOneImageWorkspace(const std::string& name, const std::string& tab, const char* imageGuid) {
        KQRef_Ptr<clsWorkspaceConfiguration> configuration(new clsWorkspaceConfiguration(name));
        clsWorkspaceSheetConfiguration* sheet = configuration->AddSheet();
        sheet->Name = tab;
        clsWorkspaceImageConfiguration* image = sheet->AddImage();
        image->ScreenId = kOneImageScreen;
        image->ImageId = ServerGuid(imageGuid);
        PutWorkspace(*configuration, name);
    }
    static constexpr int32_t kOneImageScreen = 20;

    size_t ObjectRequests(int32_t command) {
        return server_.GetTranscript().Of(MessageType::kPersistentObjectRequest, command).size();
    }

    std::vector<std::string> TabNames() {
        std::vector<std::string> names;
        for (int i = 0; i < Manager().GetTabCount(); ++i)
            names.push_back(Manager().GetTabName(i));
        return names;
    }

    // Runs the Save Workspace command with the name typed into the dialog. The command needs an
    // open document: one without an image is opened first when there is none.
    void SaveThroughDialog(const std::string& name) {
        if (ImageChildFrame::AllFrames().empty()) {
            ASSERT_NE(program_->GetImageTemplate().OpenImage(frame_, platform::RECT{10, 10, 210, 110}, "Document"),
                      nullptr);
        }
        onDialog_ = [name](platform::Window& window) {
            auto* dialog = dynamic_cast<SaveWorkspaceDlg*>(&window);
            ASSERT_NE(dialog, nullptr);
            Type(*dialog, SaveWorkspaceLayout::kWorkspaceName, name);
            Press(*dialog, SaveWorkspaceLayout::kOk);
        };
        frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_SAVE_WORKSPACE, 0);
        onDialog_ = nullptr;
    }

    testing::ServerBankTestFolder settings_;
    platform::RECT screen_{0, 0, 1280, 1024};
    // A development server: no client version check comes before the workspace list.
    static testing::ScriptedServerOptions DevelopmentServer() {
        testing::ScriptedServerOptions options;
        options.environment = "Development";
        return options;
    }

    testing::ScriptedServer server_{DevelopmentServer()};
    std::unique_ptr<TovrikApp> program_;
    MainFrame* frame_ = nullptr;
    RecordingOpener opener_;
    std::vector<std::string> boxes_;
    int answer_ = platform::IDOK;
    std::function<void(platform::Window&)> onDialog_;
    // Runs while a box of the program is up, before it is answered.
    std::function<void()> onBox_;
};

TEST_F(WorkspaceServerTest, QuittingSavesLastBeforeTheConnectionGoesAndTheNextStartLoadsIt) {
    Start();
    ASSERT_TRUE(Manager().DeleteLastTab());
    Manager().RenameTab(2, "Bonds");
    const GuidString quotes = ServerGuid("22222222-0000-0000-0000-000000000001");
    const GuidString blotter = ServerGuid("22222222-0000-0000-0000-000000000002");
    const GuidString rates = ServerGuid("22222222-0000-0000-0000-000000000003");
    AddActiveRow(quotes, 10, "EUR/USD");
    AddActiveRow(blotter, 11, "Deals");
    AddActiveRow(rates, 12, "Rates");
    FakeWorkspaceWindow first(nullptr, platform::RECT{30, 40, 330, 240}, 10, quotes);
    FakeWorkspaceWindow second(nullptr, platform::RECT{50, 60, 250, 160}, 11, blotter);
    FakeWorkspaceWindow third(nullptr, platform::RECT{70, 80, 270, 180}, 12, rates);
    second.scale = true;
    ASSERT_TRUE(Manager().AddImageWindow(&first, 0, nullptr));
    ASSERT_TRUE(Manager().AddImageWindow(&second, 1, nullptr));
    ASSERT_TRUE(Manager().AddImageWindow(&third, 2, nullptr));
    third.Frame().ShowWindow(true);
    third.Frame().ShowMinimized();
    platform::GuiApplication::ProcessPendingMessages();

    // The quit question is answered with OK: "Last" goes out, and only its reply closes the frame.
    frame_->PostMessage(platform::WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !frame_->GetSafeHwnd(); }));
    EXPECT_EQ(boxes_, std::vector<std::string>{"Quit TOVRIK: Do you really want to quit The TOVRIK?"});
    boxes_.clear();
    EXPECT_EQ(ObjectRequests(PersistentObjectOp::UpdateObject), 1u);
    const std::optional<GuidString> last = server_.FindObjectByName(kWorkspaceType, "Last");
    ASSERT_TRUE(last.has_value());
    KQRef_Ptr<clsWorkspaceConfiguration> stored = ReadStored(*server_.GetObject(kWorkspaceType, *last));
    ASSERT_EQ(stored->Sheets.size(), 3u);
    EXPECT_EQ(stored->Sheets[2]->Name, "Bonds");
    ASSERT_TRUE(WaitUntil([&] { return server_.GetConnectionCount() == 0; }));
    Manager().RemoveWindowFromTabs(&first);
    Manager().RemoveWindowFromTabs(&second);
    Manager().RemoveWindowFromTabs(&third);

    program_.reset();
    Start();
    ASSERT_TRUE(WaitUntil([&] { return opener_.reports == 1; }));
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"One", "Two", "Bonds"}));
    ASSERT_EQ(opener_.opened.size(), 3u);
    const RecordingOpener::Opened& a = opener_.opened[0];
    EXPECT_EQ(a.screenId, 10);
    EXPECT_EQ(a.guid, quotes.GetText());
    EXPECT_EQ(a.tab, 0);
    EXPECT_EQ((std::vector<int>{a.left, a.top, a.width, a.height}), (std::vector<int>{30, 40, 300, 200}));
    EXPECT_FALSE(a.minimized);
    const RecordingOpener::Opened& b = opener_.opened[1];
    EXPECT_EQ(b.tab, 1);
    EXPECT_EQ((std::vector<int>{b.left, b.top, b.width, b.height}), (std::vector<int>{50, 60, 0, 0}));
    const RecordingOpener::Opened& c = opener_.opened[2];
    EXPECT_EQ(c.tab, 2);
    EXPECT_EQ(c.screenId, 12);
    EXPECT_TRUE(c.minimized);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(WorkspaceServerTest, AnImageCallingForAttentionBringsItsTabToTheFront) {
    TovrikView* view = OpenQuoteOnTabTwo();
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<ImageChildFrame*>(dynamic_cast<WorkspaceWindow*>(view)->GetFrameWindow());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Manager().SwitchToTab(0));
    EXPECT_FALSE(frame->IsWindowVisible());

    frame->BringToAttention();
    EXPECT_EQ(Manager().GetCurrentTabIndex(), 1);
    EXPECT_TRUE(frame->IsWindowVisible());
}

// The controls screen live in the program: each control field shows its window over the image,
// the server's values reach the windows, and what the user types or chooses goes back to the
// server as a manual update.
TEST_F(WorkspaceServerTest, TheControlsScreenShowsItsWindowControlsAndSendsTheUsersChanges) {
    namespace Screens = testing::FixtureScreens;
    TovrikView* view = OpenQuoteOnTabTwo(Screens::kControlsScreen);
    ASSERT_NE(view, nullptr);
    FieldList& fields = *view->GetImageFields();
    auto control = [&](int32_t id) {
        BaseField* field = fields.FindField(id);
        return field ? field->GetControlWindow() : nullptr;
    };
    for (const int32_t id : {Screens::kTabField, Screens::kEditField, Screens::kComboBoxField, Screens::kTimerField,
                             Screens::kBrowserField}) {
        platform::Window* window = control(id);
        ASSERT_NE(window, nullptr) << id;
        EXPECT_EQ(window->GetParent(), view) << id;
        EXPECT_TRUE(window->IsWindowVisible()) << id;
    }
    EXPECT_EQ(control(Screens::kComboListField), nullptr);
    auto* edit = dynamic_cast<KQEditCtrl*>(control(Screens::kEditField));
    auto* combo = dynamic_cast<KQComboBoxCtrl*>(control(Screens::kComboBoxField));
    auto* tabs = dynamic_cast<KQTabCtrl*>(control(Screens::kTabField));
    ASSERT_TRUE(edit && combo && tabs);
    EXPECT_EQ(edit->GetText(), "Desk A");
    EXPECT_EQ(combo->GetLBText(combo->GetCurSel()), "Forward");

    // The timer runs out at once, so that the picture does not depend on the time it takes; the
    // painted combo list keeps its value, whose change mark would fade while the test runs.
    const GuidString guid = view->GetImageGuid();
    ASSERT_TRUE(server_.SetFieldValue(guid, Screens::kEditField, std::string("Desk B")));
    ASSERT_TRUE(server_.SetFieldValue(guid, Screens::kComboBoxField, 3));
    ASSERT_TRUE(server_.SetFieldValue(guid, Screens::kTabField, 2));
    ASSERT_TRUE(server_.SetFieldValue(guid, Screens::kTimerField, 0));
    const int32_t sequence = view->GetUpdateSequence();
    ASSERT_TRUE(server_.SendIncrementalUpdate(guid));
    ASSERT_TRUE(WaitUntil([&] { return view->GetUpdateSequence() > sequence; }));
    EXPECT_EQ(edit->GetText(), "Desk B");
    EXPECT_EQ(combo->GetLBText(combo->GetCurSel()), "Swap");
    EXPECT_EQ(tabs->GetCurSel(), 2);
    EXPECT_EQ(control(Screens::kTimerField)->GetWindowText(), "Time Out");
    EXPECT_EQ(fields.FindField(Screens::kComboListField)->GetIntValue(), 2);
    platform::GuiApplication::ProcessPendingMessages();
    const platform::RECT client = view->GetClientRect();
    auto picture = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    ASSERT_TRUE(view->PrintWindow(*picture));
    EXPECT_TRUE(testing::MatchesReferencePicture(*picture, "gui/controls-screen-live.png"));

    // Typing, then leaving the box, sends the text; a chosen item sends its value.
    edit->EditControl::SetText("Desk C");
    edit->SendMessage(platform::WM_KILLFOCUS);
    testing::Transcript& transcript = server_.GetTranscript();
    ASSERT_TRUE(transcript.WaitForMessages(MessageType::kImageClientRequest, ImageRequestCode::ManualUpdate, 1));
    combo->ChooseItem(0);
    ASSERT_TRUE(transcript.WaitForMessages(MessageType::kImageClientRequest, ImageRequestCode::ManualUpdate, 2));
    const auto manual = transcript.Of(MessageType::kImageClientRequest, ImageRequestCode::ManualUpdate);
    EXPECT_NE(manual[0].body.find(" 41=Desk C"), std::string::npos) << manual[0].body;
    EXPECT_NE(manual[1].body.find(" 42=1"), std::string::npos) << manual[1].body;
    EXPECT_EQ(fields.FindField(Screens::kComboBoxField)->GetIntValue(), 1);

    // The combo list paints itself and opens its editor; the item chosen there goes out too.
    ASSERT_TRUE(fields.ActivateField(fields.FindField(Screens::kComboListField)));
    auto* editor = dynamic_cast<ComboWidget*>(fields.GetActiveWidget());
    ASSERT_NE(editor, nullptr);
    platform::GuiApplication::ProcessPendingMessages();
    ASSERT_TRUE(editor->GetFieldList()->ActivateField(editor->GetFieldList()->FindField(ComboWidget::kFirstItem + 2)));
    ASSERT_TRUE(transcript.WaitForMessages(MessageType::kImageClientRequest, ImageRequestCode::ManualUpdate, 3));
    const auto third = transcript.Of(MessageType::kImageClientRequest, ImageRequestCode::ManualUpdate)[2];
    EXPECT_NE(third.body.find(" 45=3"), std::string::npos) << third.body;
}

// The real program end to end: a screen opened on tab Two is saved in "Last" on the quit and
// comes back live on tab Two at the next start.
TEST_F(WorkspaceServerTest, AScreenOnTabTwoComesBackLiveOnTabTwoAfterQuittingAndStartingAgain) {
    using testing::FixtureScreens::kQuoteScreen;
    TovrikView* view = OpenQuoteOnTabTwo();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Manager().GetTotalWindowCount(), 1);
    const GuidString opened = view->GetImageGuid();
    ASSERT_TRUE(WaitUntil([&] { return Active().FindRowByGuid(opened) >= 0; }));

    frame_->PostMessage(platform::WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !frame_->GetSafeHwnd(); }));
    EXPECT_EQ(boxes_, std::vector<std::string>{"Quit TOVRIK: Do you really want to quit The TOVRIK?"});
    boxes_.clear();
    // The closed frame has left its tab.
    EXPECT_EQ(Manager().GetTotalWindowCount(), 0);
    const std::optional<GuidString> last = server_.FindObjectByName(kWorkspaceType, "Last");
    ASSERT_TRUE(last.has_value());
    KQRef_Ptr<clsWorkspaceConfiguration> stored = ReadStored(*server_.GetObject(kWorkspaceType, *last));
    ASSERT_EQ(stored->Sheets.size(), 4u);
    EXPECT_EQ(stored->ActiveTab, 1);
    ASSERT_EQ(stored->Sheets[1]->Images.size(), 1u);
    EXPECT_EQ(stored->Sheets[1]->Images[0]->ScreenId, kQuoteScreen);
    EXPECT_EQ(stored->Sheets[1]->Images[0]->ImageId, opened);
    ASSERT_TRUE(WaitUntil([&] { return server_.GetConnectionCount() == 0; }));

    program_.reset();
    Start(true);
    view = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (view = LiveViewOnTab(Manager(), 1)) != nullptr; }));
    EXPECT_EQ(Manager().GetCurrentTabIndex(), 1);
    EXPECT_EQ(Manager().GetTotalWindowCount(), 1);
    EXPECT_EQ(view->GetScreenId(), kQuoteScreen);
    auto* window = dynamic_cast<WorkspaceWindow*>(view);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetFrameWindow(), nullptr);
    EXPECT_TRUE(window->GetFrameWindow()->IsWindowVisible());
    EXPECT_DOUBLE_EQ(BidOf(*view), 99.25);
    // Live: the server's next update reaches it.
    const GuidString restored = view->GetImageGuid();
    ASSERT_TRUE(server_.SetFieldValue(restored, testing::FixtureScreens::kBidField, 99.5));
    ASSERT_TRUE(server_.SendIncrementalUpdate(restored));
    ASSERT_TRUE(WaitUntil([&] { return BidOf(*view) == 99.5; }));
    EXPECT_TRUE(boxes_.empty());
}

// The real program: a screen minimised by its caption's minimise box, its caption bar then moved
// along the bottom of the image area, is saved so in "Last" by the quit and comes back minimised in
// the bar's place at the next start; its restore box brings back the rectangle it had.
TEST_F(WorkspaceServerTest, AMinimisedScreenComesBackFromLastMinimisedInItsPlace) {
    using namespace FrameMetrics;
    TovrikView* view = OpenQuoteOnTabTwo();
    ASSERT_NE(view, nullptr);
    ImageChildFrame* frame = FrameOf(view);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Active().FindRowByGuid(view->GetImageGuid()) >= 0; }));
    const platform::RECT area = frame->GetArea();
    const platform::RECT normal = frame->GetWindowRect();
    const platform::POINT minimizeBox{normal.Width() - kFrameBorder - 2 * kCaptionButton - 8, kFrameBorder + 8};
    ScriptedInput::Click(*frame, minimizeBox);
    ASSERT_TRUE(frame->IsIconic());
    const int barHeight = kCaptionHeight + 2 * kFrameBorder;
    EXPECT_EQ(frame->GetWindowRect(),
              (platform::RECT{area.left, area.bottom - barHeight, area.left + kMinimizedWidth, area.bottom}));
    // Taken by its caption 200 pixels to the right.
    frame->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, platform::MakeLParam(40, 12));
    frame->SendMessage(platform::WM_MOUSEMOVE, platform::MK_LBUTTON, platform::MakeLParam(50, 12));
    // The cursor in the bar's coordinates, which moved 10 pixels with it.
    frame->SendMessage(platform::WM_MOUSEMOVE, platform::MK_LBUTTON, platform::MakeLParam(230, 12));
    frame->SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(40, 12));
    // Where the snap left it, near the bottom.
    const platform::RECT bar = frame->GetWindowRect();
    ASSERT_NEAR(bar.left, area.left + 200, 10);
    ASSERT_NEAR(bar.bottom, area.bottom, 10);
    ASSERT_EQ(bar.Width(), kMinimizedWidth);

    frame_->PostMessage(platform::WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !frame_->GetSafeHwnd(); }));
    boxes_.clear();
    const std::optional<GuidString> last = server_.FindObjectByName(kWorkspaceType, "Last");
    ASSERT_TRUE(last.has_value());
    KQRef_Ptr<clsWorkspaceConfiguration> stored = ReadStored(*server_.GetObject(kWorkspaceType, *last));
    ASSERT_EQ(stored->Sheets.size(), 4u);
    ASSERT_EQ(stored->Sheets[1]->Images.size(), 1u);
    const clsWorkspaceImageConfiguration& image = *stored->Sheets[1]->Images[0];
    EXPECT_TRUE(image.Minimized);
    EXPECT_EQ((std::vector<int>{image.MinimizedX, image.MinimizedY}),
              (std::vector<int>{bar.left - area.left, bar.top - area.top}));
    EXPECT_EQ((std::vector<int>{image.Left, image.Top}),
              (std::vector<int>{normal.left - area.left, normal.top - area.top}));
    ASSERT_TRUE(WaitUntil([&] { return server_.GetConnectionCount() == 0; }));

    program_.reset();
    Start(true);
    view = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (view = LiveViewOnTab(Manager(), 1)) != nullptr; }));
    frame = FrameOf(view);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_TRUE(frame->IsIconic());
    EXPECT_FALSE(view->IsWindowVisible());
    EXPECT_EQ(frame->GetWindowRect(), bar);
    EXPECT_EQ(frame->GetNormalWindowRect(), normal);
    ScriptedInput::Click(*frame, platform::POINT{kMinimizedWidth - kFrameBorder - 2 * kCaptionButton - 8,
                                                 kFrameBorder + 8});
    EXPECT_FALSE(frame->IsIconic());
    EXPECT_EQ(frame->GetWindowRect(), normal);
    EXPECT_TRUE(view->IsWindowVisible());
    EXPECT_TRUE(boxes_.empty());
}

// A running image has one window: bringing it up while another tab is current shows its tab
// instead of opening a second window.
// A screen opened again on a tab without its window shows the image already running. When the
// server ends that image just before, the open of it fails with the server's text, and the view
// shows its requests with "Open Application" failed, in place of a screen; the row leaves the list
// as the end is read, and the next open makes an image of its own.
TEST_F(WorkspaceServerTest, AnOpenOfARunningImageTheServerJustEndedShowsTheFailedRequest) {
    namespace Screens = testing::FixtureScreens;
    TovrikView* first = OpenQuoteOnTabTwo(Screens::kButtonsScreen);
    ASSERT_NE(first, nullptr);
    const GuidString running = first->GetImageGuid();
    ASSERT_TRUE(Manager().SwitchToTab(2));
    // This thread reads nothing meanwhile: the image's row is still in the list, and reused.
    ASSERT_TRUE(server_.KillImage(running));
    ASSERT_TRUE(program_->GetTovrikViewManager()->OpenImageWithValues(Screens::kButtonsScreen, Screens::kVersion,
                                                                      StringMapping(), true));
    auto failedOpen = [&]() -> TovrikView* {
        for (WorkspaceWindow* window : Manager().GetTab(2)->GetWindows()) {
            auto* view = dynamic_cast<TovrikView*>(window);
            BaseField* message = view ? view->GetFieldById(BaseImageView::kStatusMessageField) : nullptr;
            if (message && !message->GetTitle().empty())
                return view;
        }
        return nullptr;
    };
    TovrikView* failed = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (failed = failedOpen()) != nullptr; })) << server_.GetTranscript().Describe();
    EXPECT_EQ(failed->GetFieldById(BaseImageView::kStatusMessageField)->GetTitle(), testing::ServerText::kUnknownImage);
    EXPECT_EQ(failed->GetFieldById(BaseImageView::kStatusButtonField)->GetTitle(), BaseImageView::kCloseText);
    std::vector<std::string> requests;
    for (int row = 1; BaseField* name = failed->GetFieldById(BaseImageView::kStatusTitleField + row); ++row)
        requests.push_back(std::string(name->GetStringValue() ? name->GetStringValue() : "") + ": " +
                           std::to_string(failed->GetFieldById(BaseImageView::kStatusListField + row)->GetIntValue()));
    EXPECT_EQ(requests.back(), "Open Application: " + std::to_string(static_cast<int>(AsyncCommandState::Failed)));
    EXPECT_EQ(failed->GetUpdateSequence(), 0);
    EXPECT_EQ(server_.GetTranscript().Of(MessageType::kImageClientRequest, ImageRequestCode::OpenImage).size(), 1u);

    // The first window went with its image; an open on another tab makes a new image, live.
    EXPECT_TRUE(WaitUntil([&] { return LiveViewOnTab(Manager(), 1) == nullptr; })) << "the window of the ended image";
    ASSERT_TRUE(Manager().SwitchToTab(0));
    ASSERT_TRUE(program_->GetTovrikViewManager()->OpenImageWithValues(Screens::kButtonsScreen, Screens::kVersion,
                                                                      StringMapping(), true));
    TovrikView* fresh = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (fresh = LiveViewOnTab(Manager(), 0)) != nullptr; }))
        << server_.GetTranscript().Describe();
    EXPECT_NE(fresh->GetImageGuid(), running);
    EXPECT_EQ(server_.GetTranscript().Of(MessageType::kImageClientRequest, ImageRequestCode::CreateImage).size(), 2u);
}

TEST_F(WorkspaceServerTest, ActivatingAnImageOfAnotherTabShowsThatTabInsteadOfASecondWindow) {
    TovrikView* view = OpenQuoteOnTabTwo();
    ASSERT_NE(view, nullptr);
    const GuidString image = view->GetImageGuid();
    ASSERT_TRUE(WaitUntil([&] { return Active().FindRowByGuid(image) >= 0; }));
    ASSERT_TRUE(Manager().SwitchToTab(0));
    EXPECT_FALSE(FrameOf(view)->IsWindowVisible());

    EXPECT_TRUE(program_->GetTovrikViewManager()->ActivateImageByGuid(image, true));
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(Manager().GetCurrentTabIndex(), 1);
    EXPECT_EQ(Manager().GetTotalWindowCount(), 1);
    EXPECT_TRUE(FrameOf(view)->IsWindowVisible());
    EXPECT_TRUE(boxes_.empty());
}

bool shiftAltHeld = false;
bool ReadShiftAlt(platform::UINT key) {
    return shiftAltHeld && (key == platform::VK_SHIFT || key == platform::VK_MENU);
}

// File Close: the administrator with Shift+Alt held closes every image in use on the server, from
// the last one to the first; without the setting or the keys only the active one closes.
TEST_F(WorkspaceServerTest, TheAdministratorsShiftAltCloseClosesEveryUsedImageLastFirst) {
    namespace Screens = testing::FixtureScreens;
    TovrikView* quote = OpenQuoteOnTabTwo();
    ASSERT_NE(quote, nullptr);
    for (const int32_t screen : {Screens::kBlotterScreen, Screens::kGridScreen})
        ASSERT_TRUE(program_->GetTovrikViewManager()->OpenStockImage(screen, Screens::kVersion, 0, 0, true,
                                                                     nullptr, ""));
    ASSERT_TRUE(WaitUntil([&] { return LiveViewsOnTab(Manager(), 1).size() == 3; }))
        << "waited for the first update of the second and third screens";
    ImageHost* host = program_->GetImageHost(BaseApp::kDefaultServer)->GetImages();
    std::vector<ImageUI*> used;
    host->GetUsedImages().CollectImages(used, ~0);
    ASSERT_EQ(used.size(), 3u);
    EXPECT_EQ(used.front(), static_cast<ImageUI*>(quote));
    // The server hears of the closes in this order: the image used last goes first.
    std::vector<std::string> lastFirst;
    for (auto image = used.rbegin(); image != used.rend(); ++image)
        lastFirst.push_back((*image)->GetImageGuid().GetText());
    testing::Transcript& transcript = server_.GetTranscript();
    ASSERT_TRUE(transcript.Of(MessageType::kImageClientRequest, ImageRequestCode::CloseImage).empty());

    platform::SetKeyStateReader(&ReadShiftAlt);
    // The keys without the setting: the plain Close, of the active image only.
    shiftAltHeld = true;
    WriteProfileInt("", "Administrative", 0);
    EXPECT_FALSE(frame_->CloseAllUsedImages());
    // The setting without the keys.
    WriteProfileInt("", "Administrative", 1);
    shiftAltHeld = false;
    EXPECT_FALSE(frame_->CloseAllUsedImages());

    shiftAltHeld = true;
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_FILE_CLOSE);
    const bool allGone = WaitUntil([&] {
        platform::GuiApplication::ProcessPendingMessages();
        std::vector<ImageUI*> left;
        host->GetUsedImages().CollectImages(left, ~0);
        return left.empty() && Manager().GetTotalWindowCount() == 0;
    });
    platform::SetKeyStateReader(nullptr);
    shiftAltHeld = false;
    WriteProfileInt("", "Administrative", 0);
    EXPECT_TRUE(allGone) << "waited for every used image to close";
    ASSERT_TRUE(transcript.WaitForMessages(MessageType::kImageClientRequest, ImageRequestCode::CloseImage, 3))
        << "waited for the server to hear of three closes\n"
        << transcript.Describe();
    std::vector<std::string> closed;
    for (const testing::TranscriptEntry& entry :
         transcript.Of(MessageType::kImageClientRequest, ImageRequestCode::CloseImage)) {
        const std::string::size_type image = entry.body.find(" image ");
        ASSERT_NE(image, std::string::npos) << entry.body;
        closed.push_back(entry.body.substr(image + 7, entry.body.find(' ', image + 7) - image - 7));
    }
    EXPECT_EQ(closed, lastFirst);
    EXPECT_TRUE(boxes_.empty());
}

// Lock Image on a live screen: its key asks the server for the image, the active-images list then
// names this user as its owner and the button shows it checked; pressing the button gives it back.
TEST_F(WorkspaceServerTest, LockImageTakesTheLiveImageAndItsButtonGivesItBack) {
    namespace Screens = testing::FixtureScreens;
    server_.Screens().AddFixtureScreens();
    ASSERT_TRUE(server_.Screens().SetUserRights(Screens::kQuoteScreen, Screens::kVersion,
                                                TovrikViewManager::kLockableRight));
    TovrikView* view = OpenQuoteOnTabTwo();
    ASSERT_NE(view, nullptr);
    ImageChildFrame* frame = FrameOf(view);
    frame->Activate();
    ASSERT_EQ(ImageChildFrame::GetActiveImageFrame(), frame);
    const GuidString guid = view->GetImageGuid();
    ActiveImages& active = Active();
    auto owner = [&] {
        const int row = active.FindRowByGuid(guid);
        return row < 0 ? std::string("no row") : active.GetString(row, active.OwnerNameColumn());
    };
    ASSERT_TRUE(WaitUntil([&] { return owner().empty(); }));
    platform::ToolBarControl& bar = *frame_->GetToolBar();
    auto checked = [&] {
        frame_->UpdateCommandStates();
        return bar.IsChecked(BaseFrame::ID_LOCK_IMAGE);
    };
    EXPECT_FALSE(checked());
    EXPECT_TRUE(bar.IsButtonEnabled(BaseFrame::ID_LOCK_IMAGE));

    // Ctrl+L, as its key sends the command: checked while the take is on its way and once owned.
    frame_->SendMessage(platform::WM_COMMAND, (platform::WPARAM{1} << 16) | BaseFrame::ID_LOCK_IMAGE);
    EXPECT_EQ(view->GetOwnershipRequestCount(), 1);
    EXPECT_TRUE(checked());
    ASSERT_TRUE(server_.GetTranscript().WaitForMessages(MessageType::kImageClientRequest,
                                                        ImageRequestCode::TakeOwnership, 1));
    ASSERT_TRUE(WaitUntil([&] { return view->GetOwnershipRequestCount() == 0 && owner() == "trader"; }));
    EXPECT_TRUE(view->IsOwned());
    EXPECT_FALSE(view->IsLocked());
    EXPECT_TRUE(checked());

    // The button again: released, the list names no owner and the button is up.
    bar.Click(BaseFrame::ID_LOCK_IMAGE);
    platform::GuiApplication::ProcessPendingMessages();
    ASSERT_TRUE(server_.GetTranscript().WaitForMessages(MessageType::kImageClientRequest,
                                                        ImageRequestCode::ReleaseOwnership, 1));
    ASSERT_TRUE(WaitUntil([&] { return view->GetReleaseRequestCount() == 0 && owner().empty(); }));
    EXPECT_FALSE(view->IsOwned());
    EXPECT_FALSE(checked());
    EXPECT_EQ(server_.GetTranscript().Of(MessageType::kImageClientRequest, ImageRequestCode::TakeOwnership).size(), 1u);

    // Owned again, then closed: the button is left an unchecked check box.
    bar.Click(BaseFrame::ID_LOCK_IMAGE);
    ASSERT_TRUE(WaitUntil([&] { return view->IsOwned() && owner() == "trader"; }));
    EXPECT_TRUE(checked());
    frame->DestroyWindow();
    EXPECT_FALSE(bar.IsChecked(BaseFrame::ID_LOCK_IMAGE));
    EXPECT_TRUE(bar.IsButtonEnabled(BaseFrame::ID_LOCK_IMAGE));
    EXPECT_TRUE(boxes_.empty());
}

// A load that finds the image already live on its tab gives the record to that window: it takes
// the record's place and colours at once, and the next full update, counted as the first again,
// keeps them.
TEST_F(WorkspaceServerTest, AWindowReusedByALoadTakesTheRecordAndKeepsItThroughTheNextFullUpdate) {
    TovrikView* view = OpenQuoteOnTabTwo();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsFirstUpdatePending());
    KQRef_Ptr<clsWorkspaceImageConfiguration> image(new clsWorkspaceImageConfiguration);
    image->ImageId = view->GetImageGuid();
    image->ScreenId = view->GetScreenId();
    image->Left = 120;
    image->Top = 90;
    image->Width = 420;
    image->Height = 260;
    image->ScreenBackgroundColor = 73;
    image->DataNormalColor = 52;
    ASSERT_TRUE(Manager().ReuseWindow(*image, 1));
    EXPECT_TRUE(view->IsFirstUpdatePending());
    // The record's place counts from the image area's top-left.
    const platform::RECT area = FrameOf(view)->GetArea();
    const platform::RECT placed{area.left + 120, area.top + 90, area.left + 540, area.top + 350};
    EXPECT_EQ(FrameOf(view)->GetWindowRect(), placed);

    const int32_t sequence = view->GetUpdateSequence();
    ASSERT_TRUE(server_.SendFullUpdate(view->GetImageGuid()));
    ASSERT_TRUE(WaitUntil([&] { return !view->IsFirstUpdatePending() && view->GetUpdateSequence() != sequence; }));
    EXPECT_EQ(FrameOf(view)->GetWindowRect(), placed);
    auto* coloured = dynamic_cast<TovrikImageView*>(view);
    ASSERT_NE(coloured, nullptr);
    EXPECT_EQ(coloured->GetScreenBackgroundColor(), 73);
    EXPECT_EQ(coloured->GetDataNormalColor(), 52);
    EXPECT_DOUBLE_EQ(BidOf(*view), 99.25);
    EXPECT_TRUE(boxes_.empty());
}

// The real program in floating mode, where a frame can be minimised: one screen sized by hand,
// one scaled with its own zoom and colours and one minimised are saved on the quit, and each comes
// back when its image arrives at its place with its size, zoom, colours and state.
TEST_F(WorkspaceServerTest, EachImageComesBackWithItsPlaceSizeZoomColoursAndState) {
    using testing::FixtureScreens::kQuoteScreen;
    WriteSettings("\"FloatingMode\"=dword:00000001\n");
    server_.Screens().AddFixtureScreens();
    Start(true);
    ImageHost* host = program_->GetImageHost(BaseApp::kDefaultServer)->GetImages();
    ASSERT_TRUE(WaitUntil([&] { return host->GetStockImages().GetRowCount() > 0; }));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(program_->GetTovrikViewManager()->OpenStockImage(kQuoteScreen, testing::FixtureScreens::kVersion,
                                                                     0, 0, true, nullptr, ""));
    ASSERT_TRUE(WaitUntil([&] { return LiveViewsOnTab(Manager(), 0).size() == 3; }));
    const std::vector<TovrikView*> opened = LiveViewsOnTab(Manager(), 0);
    ImageChildFrame* sized = FrameOf(opened[0]);
    sized->SetDisplayFlag(false);
    sized->MoveWindow(platform::RECT{40, 60, 540, 360});
    TovrikView* scaledView = opened[1];
    scaledView->SetZoom(4.0);
    scaledView->FitFrameToImage(0);
    ImageChildFrame* scaled = FrameOf(scaledView);
    const platform::RECT fitted = scaled->GetWindowRect();
    scaled->MoveWindow(platform::RECT{600, 80, 600 + fitted.Width(), 80 + fitted.Height()});
    auto* colours = dynamic_cast<TovrikImageView*>(scaledView);
    colours->SetScreenBackgroundColor(73);
    colours->GetDisplayFieldList()->SetForeColor(52);
    const double sizedZoom = opened[0]->GetZoom();
    const double scaledZoom = scaledView->GetZoom();
    ImageChildFrame* minimised = FrameOf(opened[2]);
    minimised->MoveWindow(platform::RECT{300, 500, 300 + fitted.Width(), 500 + fitted.Height()});
    minimised->ShowMinimized();
    platform::GuiApplication::ProcessPendingMessages();
    ASSERT_TRUE(minimised->IsIconic());

    // A floating main frame only hides on WM_CLOSE; the tray menu's exit asks the quit question.
    frame_->QuitWithQuestion();
    ASSERT_TRUE(WaitUntil([&] { return !frame_->GetSafeHwnd(); }));
    boxes_.clear();
    ASSERT_TRUE(WaitUntil([&] { return server_.GetConnectionCount() == 0; }));
    program_.reset();

    Start(true);
    ASSERT_TRUE(WaitUntil([&] { return LiveViewsOnTab(Manager(), 0).size() == 3; }));
    platform::GuiApplication::ProcessPendingMessages();
    TovrikView* sizedAgain = nullptr;
    TovrikView* scaledAgain = nullptr;
    TovrikView* minimisedAgain = nullptr;
    for (TovrikView* view : LiveViewsOnTab(Manager(), 0)) {
        const platform::RECT normal = FrameOf(view)->GetNormalWindowRect();
        (normal.left == 40 ? sizedAgain : normal.left == 600 ? scaledAgain : minimisedAgain) = view;
        EXPECT_TRUE(view->IsConfigurationApplied());
    }
    ASSERT_NE(sizedAgain, nullptr);
    ASSERT_NE(scaledAgain, nullptr);
    ASSERT_NE(minimisedAgain, nullptr);
    // Stored reaching under the floating toolbar window, it comes back just below it.
    ASSERT_NE(frame_->GetToolBarFrame(), nullptr);
    const int sizedTop = std::max(60, frame_->GetToolBarFrame()->GetWindowRect().bottom);
    EXPECT_EQ(FrameOf(sizedAgain)->GetWindowRect(), (platform::RECT{40, sizedTop, 540, sizedTop + 300}));
    EXPECT_FALSE(FrameOf(sizedAgain)->GetDisplayFlag());
    EXPECT_FALSE(FrameOf(sizedAgain)->IsIconic());
    // A scaled frame is stored without a size: it fits its image at the stored zoom, below the
    // toolbar window too.
    const platform::RECT scaledRect = FrameOf(scaledAgain)->GetWindowRect();
    const int scaledTop = std::max(80, frame_->GetToolBarFrame()->GetWindowRect().bottom);
    EXPECT_EQ((platform::POINT{scaledRect.left, scaledRect.top}), (platform::POINT{600, scaledTop}));
    EXPECT_TRUE(FrameOf(scaledAgain)->GetDisplayFlag());
    EXPECT_DOUBLE_EQ(scaledAgain->GetZoom(), scaledZoom);
    EXPECT_DOUBLE_EQ(sizedAgain->GetZoom(), sizedZoom);
    auto* coloured = dynamic_cast<TovrikImageView*>(scaledAgain);
    EXPECT_EQ(coloured->GetScreenBackgroundColor(), 73);
    EXPECT_EQ(coloured->GetDataNormalColor(), 52);
    EXPECT_TRUE(FrameOf(minimisedAgain)->IsIconic());
    EXPECT_EQ(FrameOf(minimisedAgain)->GetNormalWindowRect().top, 500);
    EXPECT_EQ(Manager().GetTotalWindowCount(), 3);
    EXPECT_TRUE(boxes_.empty());
    SettleLoads();
}

// A screen of the window controls no fixture screen holds: a check box, a radio button and a tree.
constexpr int32_t kTogglesScreen = 49;
constexpr int32_t kCheckField = 90;
constexpr int32_t kRadioField = 91;
constexpr int32_t kTreeField = 92;

std::vector<uint8_t> TogglesScreenFile() {
    FieldList list(kTogglesScreen);
    list.SetTitle("Toggles");
    auto* check = new CheckboxField(kCheckField, &list, FT_CHECKBOX);
    check->SetRect(10, 10, 120, 23);
    check->SetTitle("Hedge");
    check->SetIntValue(1);
    check->SetEnabled(true);
    auto* radio = new RadioButtonField(kRadioField, &list, FT_RADIOBUTTON);
    radio->SetRect(150, 10, 120, 23);
    radio->SetTitle("Net");
    radio->SetEnabled(true);
    auto* tree = new TreeField(kTreeField, &list, FT_TREECTRL);
    tree->SetRect(10, 45, 260, 90);
    tree->SetEnabled(true);
    return testing::FixtureScreens::SaveInterfaceFile(list, kTogglesScreen, testing::FixtureScreens::kVersion);
}

// Where each window of the screen's controls lies in the view, "left,top,right,bottom" each: the
// control's window, and the spin box's arrows beside it.
std::map<int32_t, std::vector<std::string>> ControlPlaces(TovrikView& view, const std::vector<int32_t>& ids) {
    std::map<int32_t, std::vector<std::string>> places;
    auto note = [&](int32_t id, const platform::Window* window) {
        if (!window)
            return;
        const platform::RECT r = window->GetWindowRect();
        places[id].push_back(std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                             "," + std::to_string(r.bottom));
    };
    for (const int32_t id : ids) {
        BaseField* field = view.GetImageFields()->FindField(id);
        if (auto* grid = dynamic_cast<GridField*>(field)) {
            note(id, grid->Grid().GetGridWindow());
            continue;
        }
        note(id, field ? field->GetControlWindow() : nullptr);
        if (auto* spin = dynamic_cast<SpinButtonField*>(field))
            note(id, spin->GetControl()->GetButtonWindow());
    }
    return places;
}

std::unique_ptr<platform::Bitmap> PaintedView(TovrikView& view) {
    platform::GuiApplication::ProcessPendingMessages();
    const platform::RECT client = view.GetClientRect();
    auto picture = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    if (picture && !view.PrintWindow(*picture))
        picture.reset();
    return picture;
}

// One screen zoomed and restored: the controls it holds, and Toggle Zoom once (150 %) or twice (50 %).
struct ZoomedScreen {
    const char* name;
    int32_t screenId;
    std::vector<int32_t> controls;
    int toggles;
    bool floating;
};

void PrintTo(const ZoomedScreen& screen, std::ostream* out) {
    *out << screen.name << " " << (screen.toggles == 1 ? "150 %" : "50 %") << (screen.floating ? " floating" : "");
}

class ZoomedScreenRestoreTest : public WorkspaceServerTest, public ::testing::WithParamInterface<ZoomedScreen> {};

// Every kind of window control a screen can hold, zoomed with Toggle Zoom, is saved in "Last" on
// the quit and comes back at the next start where the live zoom had put it: the restored screen
// paints as the screen zoomed live did, and each control's windows lie where they lay.
TEST_P(ZoomedScreenRestoreTest, EachControlComesBackFromTheWorkspaceWhereTheLiveZoomPutIt) {
    namespace Screens = testing::FixtureScreens;
    const ZoomedScreen& c = GetParam();
    const std::string name = std::string("zoom-restored-") + c.name + (c.toggles == 1 ? "-150" : "-50") +
                             (c.floating ? "-floating" : "");
    server_.Screens().AddFixtureScreens();
    ASSERT_TRUE(server_.Screens().AddFile(TogglesScreenFile()));
    TovrikView* view = OpenLiveScreen(c.screenId, c.floating);
    ASSERT_NE(view, nullptr);
    // The count-down runs out at once, so that the picture does not depend on the time taken.
    auto runOut = [&] {
        if (BaseField* timer = view->GetImageFields()->FindField(Screens::kTimerField))
            timer->SetIntValue(0);
    };
    runOut();
    for (int i = 0; i < c.toggles; ++i)
        view->SendMessage(platform::WM_COMMAND, TovrikView::ID_TOGGLE_ZOOM);
    // A frame no narrower than its smallest width may hold the image above the preset's 50 %.
    const double zoom = view->GetZoom();
    ASSERT_TRUE(c.toggles == 1 ? zoom == 1.5 : zoom >= 0.5 && zoom < 1.0) << zoom;
    const auto live = PaintedView(*view);
    ASSERT_TRUE(live);
    const std::string livePath = testing::PictureOutputPath(name + "-live.png");
    live->SaveAsPng(livePath);
    const auto livePlaces = ControlPlaces(*view, c.controls);
    ASSERT_EQ(livePlaces.size(), c.controls.size());

    view = QuitAndRestoreFromLast(c.floating);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsConfigurationApplied());
    EXPECT_DOUBLE_EQ(view->GetZoom(), zoom);
    runOut();
    const auto restored = PaintedView(*view);
    ASSERT_TRUE(restored);
    EXPECT_EQ(ControlPlaces(*view, c.controls), livePlaces);
    EXPECT_TRUE(restored->SamePixels(*live)) << "zoomed live: " << livePath;
    EXPECT_TRUE(testing::MatchesReferencePicture(*restored, "gui/" + name + ".png"));
    EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
    SettleLoads();
}

namespace Screens = testing::FixtureScreens;
const std::vector<int32_t> kSpinControls = {Screens::kIntegerSpinField, Screens::kDoubleSpinField};
const std::vector<int32_t> kWindowControls = {Screens::kTabField, Screens::kEditField, Screens::kComboBoxField,
                                              Screens::kTimerField, Screens::kBrowserField};
const std::vector<int32_t> kToggleControls = {kCheckField, kRadioField, kTreeField};

INSTANTIATE_TEST_SUITE_P(
    Screen, ZoomedScreenRestoreTest,
    ::testing::Values(ZoomedScreen{"spin", Screens::kSpinScreen, kSpinControls, 1, false},
                      ZoomedScreen{"spin", Screens::kSpinScreen, kSpinControls, 2, false},
                      ZoomedScreen{"spin", Screens::kSpinScreen, kSpinControls, 2, true},
                      ZoomedScreen{"controls", Screens::kControlsScreen, kWindowControls, 1, false},
                      ZoomedScreen{"controls", Screens::kControlsScreen, kWindowControls, 2, true},
                      ZoomedScreen{"grid", Screens::kGridScreen, {Screens::kGridField}, 1, false},
                      ZoomedScreen{"grid", Screens::kGridScreen, {Screens::kGridField}, 2, false},
                      ZoomedScreen{"toggles", kTogglesScreen, kToggleControls, 1, false},
                      ZoomedScreen{"toggles", kTogglesScreen, kToggleControls, 2, true}),
    [](const ::testing::TestParamInfo<ZoomedScreen>& info) {
        return std::string(info.param.name) + (info.param.toggles == 1 ? "150" : "50") +
               (info.param.floating ? "Floating" : "Mdi");
    });

// A screen of the extent given, a title and a value: each extent its own screen, since the
// program keeps the definitions it was given by screen and version.
std::vector<uint8_t> SizedScreenFile(int32_t screenId, platform::SIZE extent) {
    FieldList list(screenId);
    list.SetTitle("Sized");
    list.GetRootField().SetWidth(extent.cx);
    list.GetRootField().SetHeight(extent.cy);
    BaseField* title = BaseField::Create(FT_CAPTION, 60, &list);
    title->SetRect(4, 4, extent.cx - 8, 16);
    title->SetTitle("Corner");
    BaseField* value = BaseField::Create(FT_INTEGER, 61, &list);
    value->SetRect(4, extent.cy - 20, extent.cx / 2, 16);
    value->SetIntValue(42);
    return testing::FixtureScreens::SaveInterfaceFile(list, screenId, testing::FixtureScreens::kVersion);
}

std::string SizeOf(const platform::RECT& rect) {
    return std::to_string(rect.Width()) + "x" + std::to_string(rect.Height());
}

// A case's name as a test's name: without its dashes.
template <class Case> std::string NameWithoutDashes(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.name;
    std::erase(name, '-');
    return name;
}

// A screen zoomed with Toggle Zoom presses, saved in "Last" on the quit and restored after the
// next logon.
struct ZoomedToggle {
    const char* name;
    int32_t screenId;
    int toggles;
    bool floating;
    // A screen of this extent instead of a fixture screen.
    platform::SIZE extent{};
};

void PrintTo(const ZoomedToggle& c, std::ostream* out) {
    *out << c.name;
}

class ToggleZoomTest : public WorkspaceServerTest {
protected:
    // Toggle Zoom as the toolbar button and Ctrl+Z give it: to the main frame, for the active image.
    double ToggleZoom(TovrikView& view) {
        frame_->SendMessage(platform::WM_COMMAND, TovrikView::ID_TOGGLE_ZOOM);
        return view.GetZoom();
    }
    bool ToggleShowsPressed() {
        frame_->UpdateCommandStates();
        return frame_->GetToolBar()->IsChecked(TovrikView::ID_TOGGLE_ZOOM);
    }
};

class RestoredToggleZoomTest : public ToggleZoomTest, public ::testing::WithParamInterface<ZoomedToggle> {};

// Toggle Zoom on a screen restored zoomed goes on from the zoom the screen shows: each press
// gives the zoom that press gave the screen live, and the toolbar button shows pressed as it did.
TEST_P(RestoredToggleZoomTest, TheNextToggleFollowsTheRestoredZoom) {
    const ZoomedToggle& c = GetParam();
    server_.Screens().AddFixtureScreens();
    if (c.extent.cx > 0) {
        ASSERT_TRUE(server_.Screens().AddFile(SizedScreenFile(c.screenId, c.extent)));
    }
    TovrikView* view = OpenLiveScreen(c.screenId, c.floating);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ImageChildFrame::GetActiveImageFrame() == FrameOf(view); }));
    // The zooms and the button's look that the presets give the screen live, round to the first.
    std::vector<double> zooms{view->GetZoom()};
    std::vector<bool> pressed{ToggleShowsPressed()};
    for (int i = 1; i < TovrikView::kZoomPresetCount; ++i) {
        zooms.push_back(ToggleZoom(*view));
        pressed.push_back(ToggleShowsPressed());
    }
    ASSERT_DOUBLE_EQ(ToggleZoom(*view), zooms[0]);
    ASSERT_EQ(zooms[1], 1.5);
    ASSERT_TRUE(zooms[2] >= 0.5 && zooms[2] < 1.0) << zooms[2];
    for (int i = 0; i < c.toggles; ++i)
        ToggleZoom(*view);
    ASSERT_DOUBLE_EQ(view->GetZoom(), zooms[static_cast<size_t>(c.toggles)]);

    view = QuitAndRestoreFromLast(c.floating);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsConfigurationApplied());
    ASSERT_TRUE(WaitUntil([&] { return ImageChildFrame::GetActiveImageFrame() == FrameOf(view); }));
    ASSERT_DOUBLE_EQ(view->GetZoom(), zooms[static_cast<size_t>(c.toggles)]);
    EXPECT_EQ(ToggleShowsPressed(), pressed[static_cast<size_t>(c.toggles)]);
    for (int i = 1; i <= TovrikView::kZoomPresetCount; ++i) {
        const size_t next = static_cast<size_t>((c.toggles + i) % TovrikView::kZoomPresetCount);
        EXPECT_DOUBLE_EQ(ToggleZoom(*view), zooms[next]) << "press " << i;
        EXPECT_EQ(ToggleShowsPressed(), pressed[next]) << "press " << i;
    }
    EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
    SettleLoads();
}

INSTANTIATE_TEST_SUITE_P(
    Zoom, RestoredToggleZoomTest,
    ::testing::Values(ZoomedToggle{"spin-150", Screens::kSpinScreen, 1, false},
                      ZoomedToggle{"spin-50", Screens::kSpinScreen, 2, false},
                      ZoomedToggle{"spin-150-floating", Screens::kSpinScreen, 1, true},
                      ZoomedToggle{"spin-50-floating", Screens::kSpinScreen, 2, true},
                      ZoomedToggle{"quote-150", Screens::kQuoteScreen, 1, false},
                      ZoomedToggle{"quote-50-floating", Screens::kQuoteScreen, 2, true},
                      ZoomedToggle{"controls-50", Screens::kControlsScreen, 2, false},
                      // The frame's smallest width holds this one at 85 % for the 50 % preset.
                      ZoomedToggle{"narrow-50", 67, 2, false, {150, 60}},
                      ZoomedToggle{"narrow-50-floating", 67, 2, true, {150, 60}}),
    NameWithoutDashes<ZoomedToggle>);

// A screen that Toggle Zoom minimised by a preset of "Minimized" in place of 150 %, saved so in
// "Last" on the quit.
class RestoredMinimisedToggleTest : public ToggleZoomTest, public ::testing::WithParamInterface<bool> {};

// The frame comes back minimised and Toggle Zoom goes on from the preset that minimised it: the
// next press brings the screen back at 50 %, the one after at 100 %.
TEST_P(RestoredMinimisedToggleTest, TheNextToggleBringsTheScreenBack) {
    const bool floating = GetParam();
    server_.Screens().AddFixtureScreens();
    WriteSettings(std::string(floating ? "\"FloatingMode\"=dword:00000001\n" : "") +
                  "\n[Software\\TheTOVRIK\\MorvelantDesktop\\WorkspaceSettings]\n\"ZoomFactor1\"=\"-2.00\"\n");
    TovrikView* view = OpenLiveScreen(Screens::kSpinScreen);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ImageChildFrame::GetActiveImageFrame() == FrameOf(view); }));
    const double zoom = view->GetZoom();
    const platform::RECT normal = FrameOf(view)->GetWindowRect();
    ToggleZoom(*view);
    ASSERT_TRUE(FrameOf(view)->IsIconic());
    const double half = ToggleZoom(*view);
    ASSERT_TRUE(half >= 0.5 && half < 1.0) << half;
    ToggleZoom(*view);
    ToggleZoom(*view);
    ASSERT_TRUE(FrameOf(view)->IsIconic());

    view = QuitAndRestoreFromLast(floating);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsConfigurationApplied());
    ImageChildFrame* frame = FrameOf(view);
    ASSERT_TRUE(frame->IsIconic()) << "the screen back minimised";
    EXPECT_EQ(view->GetZoomPreset(), 1);
    EXPECT_TRUE(ToggleShowsPressed());
    EXPECT_DOUBLE_EQ(ToggleZoom(*view), half) << "the first press";
    EXPECT_FALSE(frame->IsIconic()) << "the first press";
    EXPECT_DOUBLE_EQ(ToggleZoom(*view), zoom) << "the second press";
    EXPECT_FALSE(ToggleShowsPressed());
    EXPECT_EQ(frame->GetWindowRect().Width(), normal.Width());
    EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
    SettleLoads();
}

INSTANTIATE_TEST_SUITE_P(Zoom, RestoredMinimisedToggleTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Floating" : "Mdi";
                         });

// How the user brings a minimised screen back: in the image area by its caption bar's restore box,
// a double click on the bar or the bar's menu; a window of its own through the window system.
enum class BarRestore { Box, DoubleClick, Menu, WindowSystem };

struct MinimisedByBox {
    const char* name;
    bool floating;
    BarRestore restore;
};

// A press on the caption's minimise box, which a caption bar shows as its restore box.
void PressMinimizeBox(ImageChildFrame& frame) {
    const platform::LPARAM box =
        platform::MakeLParam(frame.GetClientRect().right - FrameMetrics::kFrameBorder - 2 * FrameMetrics::kCaptionButton - 8,
                             FrameMetrics::kFrameBorder + 8);
    frame.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, box);
    frame.SendMessage(platform::WM_LBUTTONUP, 0, box);
}

void RestoreMinimised(ImageChildFrame& frame, BarRestore restore) {
    const platform::LPARAM caption = platform::MakeLParam(FrameMetrics::kFrameBorder + 10, FrameMetrics::kFrameBorder + 8);
    switch (restore) {
    case BarRestore::Box:
        PressMinimizeBox(frame);
        break;
    case BarRestore::DoubleClick:
        frame.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, caption);
        frame.SendMessage(platform::WM_LBUTTONUP, 0, caption);
        frame.SendMessage(platform::WM_LBUTTONDBLCLK, platform::MK_LBUTTON, caption);
        frame.SendMessage(platform::WM_LBUTTONUP, 0, caption);
        break;
    case BarRestore::Menu:
        frame.SendMessage(platform::WM_RBUTTONUP, 0, caption);
        EXPECT_TRUE(platform::PickOpenPopupMenuItem("&Restore"));
        platform::GuiApplication::ProcessPendingMessages();
        break;
    case BarRestore::WindowSystem:
        frame.platform::FrameWnd::ShowRestored();
        break;
    }
}

// With "Minimized" for Zoom Factor 2, a screen minimised by its box, saved so in "Last" on the quit.
class RestoredBarToggleTest : public ToggleZoomTest, public ::testing::WithParamInterface<MinimisedByBox> {};

// Brought back by the user, the screen shows its zoom, and the first Toggle Zoom goes on from it to
// the next preset's zoom, as it does for a screen minimised and brought back in one run.
TEST_P(RestoredBarToggleTest, TheFirstToggleAfterTheRestoreZooms) {
    const MinimisedByBox& c = GetParam();
    server_.Screens().AddFixtureScreens();
    WriteSettings(std::string(c.floating ? "\"FloatingMode\"=dword:00000001\n" : "") +
                  "\n[Software\\TheTOVRIK\\MorvelantDesktop\\WorkspaceSettings]\n\"ZoomFactor2\"=\"-2.00\"\n");
    TovrikView* view = OpenLiveScreen(Screens::kSpinScreen);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ImageChildFrame::GetActiveImageFrame() == FrameOf(view); }));
    const double zoom = view->GetZoom();
    PressMinimizeBox(*FrameOf(view));
    ASSERT_TRUE(FrameOf(view)->IsIconic()) << "minimised by its box";

    view = QuitAndRestoreFromLast(c.floating);
    ASSERT_NE(view, nullptr);
    ImageChildFrame* frame = FrameOf(view);
    ASSERT_TRUE(frame->IsIconic()) << "the screen back minimised";
    RestoreMinimised(*frame, c.restore);
    ASSERT_FALSE(frame->IsIconic()) << "the restore";
    ASSERT_DOUBLE_EQ(view->GetZoom(), zoom);
    ASSERT_EQ(ImageChildFrame::GetActiveImageFrame(), frame);
    EXPECT_FALSE(ToggleShowsPressed()) << "at the zoom of the first preset";
    EXPECT_DOUBLE_EQ(ToggleZoom(*view), 1.5) << "the first press";
    EXPECT_FALSE(frame->IsIconic()) << "the first press";
    EXPECT_TRUE(ToggleShowsPressed());
    EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
    SettleLoads();
}

INSTANTIATE_TEST_SUITE_P(Zoom, RestoredBarToggleTest,
                         ::testing::Values(MinimisedByBox{"box", false, BarRestore::Box},
                                           MinimisedByBox{"double-click", false, BarRestore::DoubleClick},
                                           MinimisedByBox{"bar-menu", false, BarRestore::Menu},
                                           MinimisedByBox{"window-system-floating", true, BarRestore::WindowSystem}),
                         NameWithoutDashes<MinimisedByBox>);

// A frame sized by its bottom-right corner: the screen's extent, the size the drag proposes, and
// the size the aspect rule gives the frame (empty: not fixed here).
struct CornerSize {
    const char* name;
    int32_t screenId;
    platform::SIZE extent;
    platform::SIZE dragged;
    const char* sized;
    bool floating;
};

void PrintTo(const CornerSize& c, std::ostream* out) {
    *out << c.name;
}

class CornerSizedRestoreTest : public WorkspaceServerTest, public ::testing::WithParamInterface<CornerSize> {};

// A frame in Scale mode sized by dragging its corner is saved in "Last" without a size, at its
// zoom: it comes back from the next start just as large, showing its image as it did.
TEST_P(CornerSizedRestoreTest, AFrameSizedByItsCornerComesBackAtItsSize) {
    const CornerSize& c = GetParam();
    server_.Screens().AddFixtureScreens();
    ASSERT_TRUE(server_.Screens().AddFile(SizedScreenFile(c.screenId, c.extent)));
    TovrikView* view = OpenLiveScreen(c.screenId, c.floating);
    ASSERT_NE(view, nullptr);
    ImageChildFrame* frame = FrameOf(view);
    ASSERT_TRUE(frame->IsScaleMode());
    ASSERT_EQ(SizeOf(platform::RECT{0, 0, view->GetImageSize().cx, view->GetImageSize().cy}),
              SizeOf(platform::RECT{0, 0, c.extent.cx, c.extent.cy}));
    // Pressed on the grip two pixels in from the corner, released where the corner is dragged to.
    const platform::RECT start = frame->GetWindowRect();
    frame->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON,
                       platform::MakeLParam(start.Width() - 2, start.Height() - 2));
    const platform::POINT to{start.left + c.dragged.cx - 2, start.top + c.dragged.cy - 2};
    frame->SendMessage(platform::WM_MOUSEMOVE, platform::MK_LBUTTON,
                       platform::MakeLParam(to.x - start.left, to.y - start.top));
    frame->SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(to.x - start.left, to.y - start.top));
    const platform::RECT sized = frame->GetWindowRect();
    if (*c.sized) {
        EXPECT_EQ(SizeOf(sized), c.sized);
    }
    const double zoom = view->GetZoom();
    const auto live = PaintedView(*view);
    ASSERT_TRUE(live);
    const std::string livePath = testing::PictureOutputPath(std::string("corner-sized-") + c.name + "-live.png");
    live->SaveAsPng(livePath);

    view = QuitAndRestoreFromLast(c.floating);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsConfigurationApplied());
    frame = FrameOf(view);
    EXPECT_TRUE(frame->IsScaleMode());
    const platform::RECT restored = frame->GetWindowRect();
    EXPECT_EQ(SizeOf(restored), SizeOf(sized));
    EXPECT_DOUBLE_EQ(view->GetZoom(), zoom);
    const auto back = PaintedView(*view);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->SamePixels(*live)) << "sized live: " << livePath;
    EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
    SettleLoads();
}

// The first three are the sizes users met; the wide, square and tall images, grown and shrunk,
// take the width's ratio or the height's.
INSTANTIATE_TEST_SUITE_P(
    Size, CornerSizedRestoreTest,
    ::testing::Values(CornerSize{"568x163", 60, {448, 108}, {568, 163}, "568x163", false},
                      CornerSize{"290x204", 61, {141, 88}, {290, 204}, "290x204", false},
                      CornerSize{"208x189", 62, {400, 322}, {208, 189}, "208x189", true},
                      CornerSize{"568x163-floating", 60, {448, 108}, {568, 163}, "568x163", true},
                      CornerSize{"wide-by-height", 63, {300, 100}, {700, 180}, "", false},
                      CornerSize{"square-shrunk", 64, {250, 250}, {190, 300}, "", true},
                      CornerSize{"tall-by-height", 65, {150, 330}, {250, 500}, "", false},
                      CornerSize{"tall-by-width", 66, {120, 340}, {200, 700}, "", true}),
    NameWithoutDashes<CornerSize>);

// In Normal mode the frame grows no larger than its view showing the whole image with room for
// both scroll bars: what lies around the view is the frame's border and caption, as the scale
// sizing counts it.
TEST_F(WorkspaceServerTest, ANormalFrameDraggedLargeShowsTheWholeImageWithRoomForItsScrollBars) {
    server_.Screens().AddFixtureScreens();
    ASSERT_TRUE(server_.Screens().AddFile(SizedScreenFile(60, {448, 108})));
    Start(true);
    ImageHost* host = program_->GetImageHost(BaseApp::kDefaultServer)->GetImages();
    ASSERT_TRUE(WaitUntil([&] { return host->GetStockImages().GetRowCount() > 0; }));
    ASSERT_TRUE(program_->GetTovrikViewManager()->OpenStockImage(60, testing::FixtureScreens::kVersion, 0, 0, true,
                                                                 nullptr, ""));
    TovrikView* view = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (view = LiveViewOnTab(Manager(), 0)) != nullptr; }));
    ImageChildFrame* frame = FrameOf(view);
    frame->SendMessage(platform::WM_COMMAND, ImageChildFrame::ID_SIZING_NORMAL);
    ASSERT_FALSE(frame->IsScaleMode());
    const platform::RECT start = frame->GetWindowRect();
    frame->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON,
                       platform::MakeLParam(start.Width() - 2, start.Height() - 2));
    const platform::POINT far{start.Width() + 400, start.Height() + 400};
    frame->SendMessage(platform::WM_MOUSEMOVE, platform::MK_LBUTTON, platform::MakeLParam(far.x, far.y));
    frame->SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(far.x, far.y));
    platform::SIZE image = view->GetImageSize();
    view->ScaleToDevice(image);
    const platform::RECT shown = frame->GetViewRect();
    EXPECT_EQ(SizeOf(shown), SizeOf(platform::RECT{0, 0, image.cx + FrameMetrics::kScrollBar,
                                                   image.cy + FrameMetrics::kScrollBar}));
    SettleLoads();
}

// A screen of three view actions that move window controls: its hidden "Layout" field, when the
// server turns it to 1, and its hidden "Side" field, when the user sets it to 1 in the popup of
// the "Side" button, switch the edit box on the left with the combo box on the right; its "Swap"
// toggle button, when the user presses it, the spin box on the left with the check box.
constexpr int32_t kSwitchScreen = 52;
constexpr int32_t kLayoutField = 93;
constexpr int32_t kSwitchedEdit = 94;
constexpr int32_t kSwitchedSpin = 95;
constexpr int32_t kSwapButton = 96;
constexpr int32_t kSideField = 97;
constexpr int32_t kSideButton = 98;
constexpr int32_t kPartnerOffset = 10;
constexpr int32_t kPartnerCombo = kSwitchedEdit + kPartnerOffset;
constexpr int32_t kPartnerCheck = kSwitchedSpin + kPartnerOffset;
constexpr int kPartnerLeft = 160;

std::vector<uint8_t> SwitchScreenFile() {
    FieldList list(kSwitchScreen);
    list.SetTitle("Switch");
    BaseField* layout = BaseField::Create(FT_INTEGER, kLayoutField, &list);
    layout->SetRect(10, 10, 120, 16);
    layout->SetIntValue(0);
    // Hidden, it shows no change flash, which would time the pictures.
    layout->SetVisible(false);
    auto* swap = new ButtonField(kSwapButton, &list, FT_TOGGLEBUTTON);
    swap->SetRect(kPartnerLeft, 8, 90, 23);
    swap->SetTitle("Swap");
    swap->SetIntValue(0);
    swap->SetEnabled(true);
    BaseField* side = BaseField::Create(FT_INTEGER, kSideField, &list);
    side->SetRect(10, 110, 80, 20);
    side->SetIntValue(0);
    side->SetEnabled(true);
    side->SetVisible(false);
    auto* sideButton = new PopupButtonField(kSideButton, &list);
    sideButton->SetRect(kPartnerLeft + 100, 8, 60, 23);
    sideButton->SetTitle("Side");
    sideButton->SetEnabled(true);
    auto* edit = new EditField(kSwitchedEdit, &list, FT_EDIT);
    edit->SetRect(10, 40, 130, 23);
    edit->SetStringValue("Desk A");
    edit->SetEnabled(true);
    auto* spin = new SpinButtonField(kSwitchedSpin, &list, FT_SPINCONTROL);
    spin->SetRect(10, 75, 100, 23);
    spin->SetMaxInt(100);
    spin->SetIntValue(5);
    spin->SetEnabled(true);
    auto* combo = new ComboBoxField(kPartnerCombo, &list, FT_COMBOBOXCONTROL);
    combo->SetRect(kPartnerLeft, 40, 130, 100);
    combo->SetListText("Spot=1|Forward=2|Swap=3");
    combo->SetIntValue(2);
    combo->SetEnabled(true);
    auto* check = new CheckboxField(kPartnerCheck, &list, FT_CHECKBOX);
    check->SetRect(kPartnerLeft, 75, 120, 23);
    check->SetTitle("Hedge");
    check->SetEnabled(true);
    return testing::FixtureScreens::SaveInterfaceFile(
        list, kSwitchScreen, testing::FixtureScreens::kVersion, [](KQInterface& iface) {
            auto switchAction = [&](int32_t root, int32_t target, int32_t global) {
                iface.SetInt(root, FieldViewActionPeerList::kPropActionType, VAK_SWITCHFIELDS);
                iface.SetInt(root, FieldViewActionPeerList::kPropActionLink, -1);
                iface.SetInt(root, FieldViewActionPeerList::kPropActionGlobal, global);
                iface.SetInt(root, FieldViewActionPeerList::kPropActionIdLower, target);
                iface.SetInt(root, FieldViewActionPeerList::kPropActionIdUpper, target);
                iface.SetInt(root, FieldViewActionPeerList::kPropActionData1, kPartnerOffset);
            };
            // The server's value drives the one, the user's press the other.
            switchAction(kLayoutField, kSwitchedEdit, 1);
            switchAction(kSwapButton, kSwitchedSpin, 0);
            switchAction(kSideField, kSwitchedEdit, 0);
            iface.SetInt(kSideField, PopupButtonFieldInterfaceIOPeer::kPopupWidgetGroupProperty, kSideButton);
        });
}

const std::vector<int32_t> kSwitchedControls = {kSwitchedEdit, kSwitchedSpin, kPartnerCombo, kPartnerCheck};

// What runs the switch on the zoomed screen.
enum class SwitchBy {
    // The server's incremental update turns "Layout" to 1.
    ServerUpdate,
    // The user presses "Swap".
    Press,
    // The user sets "Side" to 1 in the popup of its button.
    Popup,
    // A workspace saved with "Swap" pressed is loaded onto the screen open with it released.
    WorkspaceLoad,
};

struct SwitchCase {
    const char* name;
    SwitchBy by;
    // The field the switch moves to the right.
    int32_t moved;
};

void PrintTo(const SwitchCase& c, std::ostream* out) {
    *out << c.name;
}

void PressField(TovrikView& view, int32_t id) {
    const FieldList& shown = *view.GetDisplayFieldList();
    const platform::RECT device = shown.LogicalToDeviceRect(shown.FindField(id)->GetRect());
    ScriptedInput::Click(view, CentreOf(device));
}

void PressSwap(TovrikView& view) {
    PressField(view, kSwapButton);
}

// The user sets "Side" in the popup of its button and confirms it.
void SetSideInPopup(TovrikView& view, int32_t value) {
    PressField(view, kSideButton);
    auto* popup = dynamic_cast<PopupWidget*>(view.GetDisplayFieldList()->GetActiveWidget());
    ASSERT_NE(popup, nullptr) << "the popup of the Side button";
    BaseField* side = popup->GetFieldList()->FindField(kSideField);
    ASSERT_NE(side, nullptr);
    side->SetIntValue(value);
    popup->OnFieldEvent(side);
    popup->OnFieldEvent(popup->GetFieldList()->FindField(popup->GetOkId()));
}

// Whether the server has answered every value the view sent: those stay marked until it has.
bool Answered(TovrikView& view) {
    const FieldList& fields = *view.GetImageFields();
    for (int i = 0; i < fields.GetFieldCount(); ++i)
        if (fields.GetFieldAt(i)->IsMarked())
            return false;
    return true;
}

class ZoomedSwitchTest : public WorkspaceServerTest, public ::testing::WithParamInterface<SwitchCase> {};

// A view action that moves window controls on a screen zoomed with Toggle Zoom leaves them where
// the zoom puts them, whether a server's update, the user's press or a workspace's load runs it:
// the screen paints, and its windows lie, as when the user zooms it again afterwards.
TEST_P(ZoomedSwitchTest, ControlsMovedByAViewActionOnAZoomedScreenStayZoomed) {
    const SwitchCase& c = GetParam();
    server_.Screens().AddFixtureScreens();
    ASSERT_TRUE(server_.Screens().AddFile(SwitchScreenFile()));
    TovrikView* view = OpenLiveScreen(kSwitchScreen);
    ASSERT_NE(view, nullptr);
    view->SendMessage(platform::WM_COMMAND, TovrikView::ID_TOGGLE_ZOOM);
    ASSERT_DOUBLE_EQ(view->GetZoom(), 1.5);
    BaseField* moved = view->GetImageFields()->FindField(c.moved);
    const int left = moved->GetLeft();

    switch (c.by) {
    case SwitchBy::ServerUpdate:
        ASSERT_TRUE(server_.SetFieldValue(view->GetImageGuid(), kLayoutField, int32_t{1}));
        ASSERT_TRUE(server_.SendIncrementalUpdate(view->GetImageGuid()));
        break;
    case SwitchBy::Press:
        PressSwap(*view);
        break;
    case SwitchBy::Popup:
        ASSERT_NO_FATAL_FAILURE(SetSideInPopup(*view, 1));
        break;
    case SwitchBy::WorkspaceLoad:
        PressSwap(*view);
        ASSERT_EQ(moved->GetLeft(), kPartnerLeft);
        SaveThroughDialog("Desk");
        ASSERT_TRUE(WaitUntil([&] {
            return ObjectRequests(PersistentObjectOp::UpdateObject) == 1 &&
                   frame_->AreWorkspaceCommandsEnabled();
        }));
        PressSwap(*view);
        ASSERT_EQ(moved->GetLeft(), left);
        // The only stored workspace loads without the dialog.
        frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_LOAD_WORKSPACE, 0);
        break;
    }
    ASSERT_TRUE(WaitUntil([&] { return moved->GetLeft() == kPartnerLeft; })) << "the switch";
    ASSERT_TRUE(WaitUntil([&] { return Answered(*view); })) << "the server's answer to the values sent";
    ASSERT_TRUE(WaitUntil([&] { return frame_->AreWorkspaceCommandsEnabled(); }));
    SettleLoads();
    ASSERT_EQ(LiveViewOnTab(Manager(), 0), view);
    ASSERT_DOUBLE_EQ(view->GetZoom(), 1.5);
    const std::string name = std::string("zoom-switched-by-") + c.name;
    const auto switched = PaintedView(*view);
    ASSERT_TRUE(switched);
    const std::string switchedPath = testing::PictureOutputPath(name + ".png");
    switched->SaveAsPng(switchedPath);
    const auto switchedPlaces = ControlPlaces(*view, kSwitchedControls);

    // Round the presets (50 %, 100 %) back to 150 %: the zoom lays every window anew.
    for (int i = 0; i < 3; ++i)
        view->SendMessage(platform::WM_COMMAND, TovrikView::ID_TOGGLE_ZOOM);
    ASSERT_DOUBLE_EQ(view->GetZoom(), 1.5);
    const auto zoomed = PaintedView(*view);
    ASSERT_TRUE(zoomed);
    const std::string zoomedPath = testing::PictureOutputPath(name + "-zoomed-again.png");
    zoomed->SaveAsPng(zoomedPath);
    EXPECT_EQ(switchedPlaces, ControlPlaces(*view, kSwitchedControls));
    EXPECT_TRUE(switched->SamePixels(*zoomed))
        << "switched: " << switchedPath << ", zoomed again: " << zoomedPath;
    EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
    SettleLoads();
}

INSTANTIATE_TEST_SUITE_P(Switch, ZoomedSwitchTest,
                         ::testing::Values(SwitchCase{"update", SwitchBy::ServerUpdate, kSwitchedEdit},
                                           SwitchCase{"press", SwitchBy::Press, kSwitchedSpin},
                                           SwitchCase{"popup", SwitchBy::Popup, kSwitchedEdit},
                                           SwitchCase{"load", SwitchBy::WorkspaceLoad, kSwitchedSpin}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                             return std::string(info.param.name);
                         });

// A switch turned on, saved in "Last" on the quit and restored after the next logon, at a zoom
// (Toggle Zoom presses) and in a mode: by the "Swap" toggle or by the popup of the "Side" button.
struct RestoredSwitch {
    const char* name;
    bool byPopup;
    int toggles;
    bool floating;
};

void PrintTo(const RestoredSwitch& c, std::ostream* out) {
    *out << c.name;
}

class RestoredSwitchTest : public WorkspaceServerTest, public ::testing::WithParamInterface<RestoredSwitch> {
protected:
    // The field the switch moves to the right, the root whose value runs it, and the press.
    int32_t Moved() const { return GetParam().byPopup ? kSwitchedEdit : kSwitchedSpin; }
    int32_t Root() const { return GetParam().byPopup ? kSideField : kSwapButton; }
    void Switch(TovrikView& view, int32_t value) {
        if (GetParam().byPopup)
            SetSideInPopup(view, value);
        else
            PressSwap(view);
        EXPECT_TRUE(WaitUntil([&] { return Answered(view); })) << "the server's answer to the values sent";
    }
};

// A screen whose switch was on at the quit comes back with the switch on and its controls
// switched, painted as it was; the next press (or popup) turns it off and puts the controls back
// in their first places, and the one after switches them again.
TEST_P(RestoredSwitchTest, TheSwitchComesBackOnAndTheNextPressTurnsItOff) {
    const RestoredSwitch& c = GetParam();
    server_.Screens().AddFixtureScreens();
    ASSERT_TRUE(server_.Screens().AddFile(SwitchScreenFile()));
    TovrikView* view = OpenLiveScreen(kSwitchScreen, c.floating);
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < c.toggles; ++i)
        view->SendMessage(platform::WM_COMMAND, TovrikView::ID_TOGGLE_ZOOM);
    const double zoom = view->GetZoom();
    const int firstLeft = view->GetImageFields()->FindField(Moved())->GetLeft();
    const std::string name = std::string("switch-restored-") + c.name;
    const auto first = PaintedView(*view);
    ASSERT_TRUE(first);
    const std::string firstPath = testing::PictureOutputPath(name + "-first-live.png");
    first->SaveAsPng(firstPath);
    const auto firstPlaces = ControlPlaces(*view, kSwitchedControls);
    ASSERT_NO_FATAL_FAILURE(Switch(*view, 1));
    ASSERT_EQ(view->GetImageFields()->FindField(Moved())->GetLeft(), kPartnerLeft);
    ASSERT_EQ(view->GetImageFields()->FindField(Root())->GetIntValue(), 1);
    const auto switched = PaintedView(*view);
    ASSERT_TRUE(switched);
    const std::string switchedPath = testing::PictureOutputPath(name + "-switched-live.png");
    switched->SaveAsPng(switchedPath);
    const auto switchedPlaces = ControlPlaces(*view, kSwitchedControls);
    ASSERT_NE(switchedPlaces, firstPlaces);

    view = QuitAndRestoreFromLast(c.floating);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsConfigurationApplied());
    ASSERT_DOUBLE_EQ(view->GetZoom(), zoom);
    // The root's value, where the moved field lies, and where the windows lie agree; with a
    // picture, the screen paints as that picture, and as the reference of the name.
    auto expectSwitch = [&](int32_t value, int left, const auto& places, const platform::Bitmap* picture,
                            const std::string& path, const std::string& reference) {
        EXPECT_EQ(view->GetImageFields()->FindField(Root())->GetIntValue(), value);
        EXPECT_EQ(view->GetImageFields()->FindField(Moved())->GetLeft(), left);
        EXPECT_EQ(ControlPlaces(*view, kSwitchedControls), places);
        if (!picture)
            return;
        const auto painted = PaintedView(*view);
        ASSERT_TRUE(painted);
        EXPECT_TRUE(painted->SamePixels(*picture)) << "live: " << path;
        EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/" + reference + ".png"));
    };
    expectSwitch(1, kPartnerLeft, switchedPlaces, switched.get(), switchedPath, name);
    ASSERT_NO_FATAL_FAILURE(Switch(*view, 0));
    expectSwitch(0, firstLeft, firstPlaces, first.get(), firstPath, name + "-next");
    ASSERT_NO_FATAL_FAILURE(Switch(*view, 1));
    expectSwitch(1, kPartnerLeft, switchedPlaces, nullptr, "", "");

    // A full update leaves the switch to the user: on, with its controls switched.
    const int32_t sequence = view->GetUpdateSequence();
    ASSERT_TRUE(server_.SendFullUpdate(view->GetImageGuid()));
    ASSERT_TRUE(WaitUntil([&] { return view->GetUpdateSequence() != sequence; })) << "the full update";
    expectSwitch(1, kPartnerLeft, switchedPlaces, nullptr, "", "");
    EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
    SettleLoads();
}

INSTANTIATE_TEST_SUITE_P(Switch, RestoredSwitchTest,
                         ::testing::Values(RestoredSwitch{"press-100", false, 0, false},
                                           RestoredSwitch{"press-50", false, 2, false},
                                           RestoredSwitch{"press-50-floating", false, 2, true},
                                           RestoredSwitch{"popup-100", true, 0, false},
                                           RestoredSwitch{"popup-50-floating", true, 2, true}),
                         NameWithoutDashes<RestoredSwitch>);

// A workspace saved with the screen at one zoom and loaded from the menu onto the same screen,
// open at another zoom: Toggle Zoom presses before the save and before the load.
struct ZoomedLoad {
    int savedToggles;
    int loadedOntoToggles;
};

void PrintTo(const ZoomedLoad& load, std::ostream* out) {
    *out << "saved after " << load.savedToggles << " toggles, loaded onto " << load.loadedOntoToggles;
}

class ZoomedLoadTest : public WorkspaceServerTest, public ::testing::WithParamInterface<ZoomedLoad> {};

// The screen the load finds open takes the workspace's zoom: its windows lie, and it paints, as
// when it was saved, and a full update after the load keeps them there.
TEST_P(ZoomedLoadTest, AWorkspaceLoadedOntoTheOpenScreenPutsItsControlsWhereTheLiveZoomDid) {
    namespace Screens = testing::FixtureScreens;
    const ZoomedLoad& c = GetParam();
    server_.Screens().AddFixtureScreens();
    TovrikView* view = OpenLiveScreen(Screens::kControlsScreen);
    ASSERT_NE(view, nullptr);
    auto runOut = [&] {
        if (BaseField* timer = view->GetImageFields()->FindField(Screens::kTimerField))
            timer->SetIntValue(0);
    };
    runOut();
    for (int i = 0; i < c.savedToggles; ++i)
        view->SendMessage(platform::WM_COMMAND, TovrikView::ID_TOGGLE_ZOOM);
    const double zoom = view->GetZoom();
    const std::string name =
        "zoom-load-" + std::to_string(c.savedToggles) + "-onto-" + std::to_string(c.loadedOntoToggles);
    const auto live = PaintedView(*view);
    ASSERT_TRUE(live);
    const std::string livePath = testing::PictureOutputPath(name + "-live.png");
    live->SaveAsPng(livePath);
    const auto livePlaces = ControlPlaces(*view, kWindowControls);
    SaveThroughDialog("Desk");
    ASSERT_TRUE(WaitUntil([&] {
        return ObjectRequests(PersistentObjectOp::UpdateObject) == 1 && frame_->AreWorkspaceCommandsEnabled();
    }));

    for (int i = 0; i < (c.loadedOntoToggles - c.savedToggles + 3) % 3; ++i)
        view->SendMessage(platform::WM_COMMAND, TovrikView::ID_TOGGLE_ZOOM);
    ASSERT_NE(view->GetZoom(), zoom);
    // The only stored workspace loads without the dialog.
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_LOAD_WORKSPACE, 0);
    ASSERT_TRUE(WaitUntil([&] { return view->GetZoom() == zoom && frame_->AreWorkspaceCommandsEnabled(); }))
        << "the load of the workspace: zoom " << view->GetZoom() << ", boxes "
        << ::testing::PrintToString(boxes_);
    SettleLoads();
    ASSERT_EQ(LiveViewOnTab(Manager(), 0), view);
    // Toggle Zoom goes on from the workspace's zoom, not from the one the screen had.
    EXPECT_EQ(view->GetZoomPreset(), c.savedToggles);
    runOut();
    const auto loaded = PaintedView(*view);
    ASSERT_TRUE(loaded);
    const std::string loadedPath = testing::PictureOutputPath(name + "-loaded.png");
    loaded->SaveAsPng(loadedPath);
    EXPECT_EQ(ControlPlaces(*view, kWindowControls), livePlaces);
    EXPECT_TRUE(loaded->SamePixels(*live)) << "zoomed live: " << livePath << ", loaded: " << loadedPath;

    const int32_t sequence = view->GetUpdateSequence();
    ASSERT_TRUE(server_.SendFullUpdate(view->GetImageGuid()));
    ASSERT_TRUE(WaitUntil([&] { return view->GetUpdateSequence() != sequence; }));
    runOut();
    const auto updated = PaintedView(*view);
    ASSERT_TRUE(updated);
    const std::string updatedPath = testing::PictureOutputPath(name + "-updated.png");
    updated->SaveAsPng(updatedPath);
    EXPECT_EQ(ControlPlaces(*view, kWindowControls), livePlaces);
    EXPECT_TRUE(updated->SamePixels(*live)) << "zoomed live: " << livePath << ", updated: " << updatedPath;
    EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
    SettleLoads();
}

INSTANTIATE_TEST_SUITE_P(Zoom, ZoomedLoadTest, ::testing::Values(ZoomedLoad{1, 0}, ZoomedLoad{0, 1}));

// Without a stored workspace the first logon opens the screens the profile names; an unknown
// screen is reported.
TEST_F(WorkspaceServerTest, WithoutAWorkspaceTheStartUpImagesOpen) {
    server_.Screens().AddFixtureScreens();
    WriteSettings("\"StartUpImages\"=\"42|777\"\n");
    static std::vector<std::string> notices;
    notices.clear();
    platform::SetMessageBoxHandler([](platform::Window*, std::string_view text, std::string_view caption,
                                      platform::UINT) {
        notices.push_back(std::string(caption) + ": " + std::string(text));
        return platform::IDOK;
    });
    Start(true);
    TovrikView* view = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (view = LiveViewOnTab(Manager(), 0)) != nullptr; }));
    EXPECT_EQ(view->GetScreenId(), testing::FixtureScreens::kQuoteScreen);
    EXPECT_DOUBLE_EQ(BidOf(*view), 99.25);
    EXPECT_EQ(notices, std::vector<std::string>{"Startup Error: Failed to Create Application. sid: 777, version: -1"});
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(WorkspaceServerTest, TheListShowsTheServersRowsReversedAndASavedNameMovesToTheTop) {
    const GuidString a = ServerGuid("00000000-0000-0000-0000-00000000000a");
    const GuidString b = ServerGuid("00000000-0000-0000-0000-00000000000b");
    const GuidString c = ServerGuid("00000000-0000-0000-0000-00000000000c");
    const std::vector<uint8_t> original = StoredWorkspace({"One"});
    server_.PutObject(kWorkspaceType, a, original, "A");
    server_.PutObject(kWorkspaceType, b, original, "B");
    server_.PutObject(kWorkspaceType, c, original, "C");
    int loadDialogs = 0;
    onDialog_ = [&](platform::Window& window) {
        auto* dialog = dynamic_cast<LoadWorkspaceDlg*>(&window);
        ASSERT_NE(dialog, nullptr);
        ++loadDialogs;
        Press(*dialog, LoadWorkspaceLayout::kCancel);
    };
    Start();
    ASSERT_TRUE(WaitUntil([&] { return loadDialogs == 1; }));
    EXPECT_EQ(frame_->GetWorkspaceMappingText(), "C=0|B=1|A=2");
    EXPECT_EQ(frame_->GetWorkspaceListCopy().GetId(0), c.GetText());

    SaveThroughDialog("B");
    ASSERT_TRUE(WaitUntil([&] { return ObjectRequests(PersistentObjectOp::UpdateObject) == 1 &&
                                       frame_->AreWorkspaceCommandsEnabled(); }));
    ASSERT_TRUE(WaitUntil([&] { return frame_->GetWorkspaceListCopy().GetName(0) == "B"; }));
    const QueryResultList& list = frame_->GetWorkspaceListCopy();
    EXPECT_EQ(list.GetRowCount(), 3);
    EXPECT_EQ(list.GetId(0), b.GetText());
    EXPECT_EQ(list.GetUserId(0), 100);
    EXPECT_EQ(frame_->GetWorkspaceMappingText(), "B=0|C=1|A=2");
    EXPECT_NE(*server_.GetObject(kWorkspaceType, b), original);
    EXPECT_EQ(*server_.GetObject(kWorkspaceType, a), original);
}

TEST_F(WorkspaceServerTest, AReadOnlyWorkspaceIsRefusedAndNeverReplaceKeepsTheStoredOne) {
    const GuidString shared = ServerGuid("00000000-0000-0000-0000-000000000001");
    const GuidString mine = ServerGuid("00000000-0000-0000-0000-000000000002");
    server_.PutObject(kWorkspaceType, shared, StoredWorkspace({"One"}), "Shared", 0);
    const std::vector<uint8_t> original = StoredWorkspace({"Mine"});
    server_.PutObject(kWorkspaceType, mine, original, "Mine");
    int loadDialogs = 0;
    onDialog_ = [&](platform::Window& window) {
        if (auto* dialog = dynamic_cast<LoadWorkspaceDlg*>(&window)) {
            ++loadDialogs;
            Press(*dialog, LoadWorkspaceLayout::kCancel);
        }
    };
    Start();
    ASSERT_TRUE(WaitUntil([&] { return loadDialogs == 1; }));
    boxes_.clear();

    SaveThroughDialog("Shared");
    EXPECT_EQ(boxes_, std::vector<std::string>{"Save Workspace Error: Workspace Shared is Read-Only and Cannot be Saved"});
    WriteProfileInt("", SaveWorkspaceDlg::kSaveModeEntry, 1);
    boxes_.clear();
    SaveThroughDialog("Mine");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "Save As: A workspace with name \"Mine\" already exists.");
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(ObjectRequests(PersistentObjectOp::UpdateObject), 0u);
    EXPECT_EQ(*server_.GetObject(kWorkspaceType, mine), original);
    EXPECT_TRUE(frame_->AreWorkspaceCommandsEnabled());
}

TEST_F(WorkspaceServerTest, TheConfigurationRenamesAndDeletesStoredWorkspaces) {
    const GuidString x = ServerGuid("00000000-0000-0000-0000-000000000001");
    const GuidString y = ServerGuid("00000000-0000-0000-0000-000000000002");
    server_.PutObject(kWorkspaceType, x, StoredWorkspace({"One"}), "X");
    server_.PutObject(kWorkspaceType, y, StoredWorkspace({"One"}), "Y");
    int loadDialogs = 0;
    std::string offered;
    struct Choice {
        int32_t workspace;
        int32_t action;
        std::string newName;
    } choice{};
    onDialog_ = [&](platform::Window& window) {
        if (auto* load = dynamic_cast<LoadWorkspaceDlg*>(&window)) {
            ++loadDialogs;
            Press(*load, LoadWorkspaceLayout::kCancel);
            return;
        }
        auto* dialog = dynamic_cast<WorkspaceConfigDlg*>(&window);
        ASSERT_NE(dialog, nullptr);
        FieldOf(*dialog, WorkspaceConfigLayout::kWorkspaces).SetIntValue(choice.workspace);
        FieldOf(*dialog, WorkspaceConfigLayout::kAction).SetIntValue(choice.action);
        dialog->OnFieldEvent(&FieldOf(*dialog, WorkspaceConfigLayout::kAction));
        FieldOf(*dialog, WorkspaceConfigLayout::kRenameTo).SetStringValue(choice.newName.c_str());
        dialog->OnFieldEvent(&FieldOf(*dialog, WorkspaceConfigLayout::kOk));
    };
    Start();
    ASSERT_TRUE(WaitUntil([&] { return loadDialogs == 1; }));
    // The list holds Y, X; the dialog's values are the rows plus 1.
    boxes_.clear();
    choice = {2, 2, "Y"};
    WorkspaceFlows::ConfigureWorkspaces(*WorkspaceSite::Get());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].rfind("Workspace Configuartion: A workspace With that name already exists.", 0), 0u);

    choice = {2, 2, "Z"};
    WorkspaceFlows::ConfigureWorkspaces(*WorkspaceSite::Get());
    ASSERT_TRUE(WaitUntil([&] { return frame_->GetWorkspaceMappingText() == "Y=0|Z=1"; }));
    EXPECT_EQ(server_.FindObjectByName(kWorkspaceType, "Z"), std::optional<GuidString>(x));

    choice = {1, 1, ""};
    WorkspaceFlows::ConfigureWorkspaces(*WorkspaceSite::Get());
    ASSERT_TRUE(WaitUntil([&] { return frame_->GetWorkspaceMappingText() == "Z=0"; }));
    EXPECT_FALSE(server_.GetObject(kWorkspaceType, y).has_value());
    EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(WorkspaceServerTest, ApplyAndReconnectSavesLastAndResetsTheTabs) {
    Start();
    Manager().RenameTab(1, "Rates");
    Manager().SwitchToTab(1);
    onDialog_ = [](platform::Window& window) {
        auto* dialog = dynamic_cast<ServerConfigDlg*>(&window);
        ASSERT_NE(dialog, nullptr);
        Press(*dialog, ServerConfigLayout::kApplyAndReconnect);
    };
    EXPECT_EQ(frame_->SendMessage(MainFrameMessage::ServerSettings), platform::IDOK);
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"One", "Two", "Three", "Four"}));
    EXPECT_EQ(Manager().GetCurrentTabIndex(), 0);
    ASSERT_TRUE(WaitUntil([&] { return server_.FindObjectByName(kWorkspaceType, "Last").has_value(); }));
    // The next logon is a first one again: the list is fetched anew and the workspace loaded.
    ASSERT_TRUE(WaitUntil([&] { return frame_->IsWorkspaceListReceived() && opener_.reports == 1; }));
    EXPECT_EQ(frame_->GetWorkspaceMappingText(), "Last=0");
    EXPECT_TRUE(boxes_.empty());
}

// Apply & Reconnect with the images revived: the open view is collected for a restore before the
// session goes, and after the new logon it is restored and follows its image again.
TEST_F(WorkspaceServerTest, ApplyAndReconnectRevivingTheImagesRestoresTheOpenView) {
    TovrikView* view = OpenQuoteOnTabTwo();
    ASSERT_NE(view, nullptr);
    ApplyAndReconnectRevivingTheImages();
    ServerConversationRestore* restore = ServerConversationRestore::GetCurrent();
    ASSERT_NE(restore, nullptr) << "the open view was collected before the session went";
    std::vector<ImageUI*> collected;
    restore->GetRestoreManager()->CopyViewList(collected);
    EXPECT_EQ(collected, std::vector<ImageUI*>{view});

    const std::string restored = "All images were restored on 127.0.0.1 successfully.";
    // The session's texts go to the first pane of the status bar.
    constexpr int kMessagePane = 0;
    const auto reported = [&] {
        return BaseStatusBar::GetInstance().GetPaneText(kMessagePane) == restored;
    };
    bool seen = false;
    // The restore's timer is driven here instead of waiting 2 seconds a step.
    ASSERT_TRUE(WaitUntil([&] {
        TimerManagerWindow::Instance().OnTick();
        seen = seen || reported();
        return ServerConversationRestore::GetCurrent() == nullptr;
    }));
    // The text is posted to the main frame.
    EXPECT_TRUE(seen || WaitUntil(reported)) << BaseStatusBar::GetInstance().GetPaneText(kMessagePane);
    EXPECT_EQ(Manager().GetTotalWindowCount(), 1);
    EXPECT_EQ(Manager().FindTabOfWindow(dynamic_cast<WorkspaceWindow*>(view)), Manager().GetTab(1));
    const GuidString image = view->GetImageGuid();
    ASSERT_TRUE(server_.SetFieldValue(image, testing::FixtureScreens::kBidField, 98.5));
    ASSERT_TRUE(server_.SendIncrementalUpdate(image));
    ASSERT_TRUE(WaitUntil([&] { return BidOf(*view) == 98.5; }));
    EXPECT_TRUE(boxes_.empty());
    SettleLoads();
}

// An image window closed while the server keeps its create pending ("Result Pending"), then Apply &
// Reconnect: the closed view is not collected for the restore, the dropped create takes it out of
// the registry, and the open one is restored as usual.
TEST_F(WorkspaceServerTest, AWindowClosedWhileItsCreateIsPendingIsNotRestoredAfterApplyAndReconnect) {
    TovrikView* live = OpenQuoteOnTabTwo();
    ASSERT_NE(live, nullptr);
    UsedImages& used = program_->GetImageHost(BaseApp::kDefaultServer)->GetImages()->GetUsedImages();
    server_.PendAndHoldNext(ImageRequestCode::CreateImage, "Starting");
    ASSERT_TRUE(program_->GetTovrikViewManager()->OpenStockImage(testing::FixtureScreens::kQuoteScreen,
                                                                 testing::FixtureScreens::kVersion, 0, 0, true,
                                                                 nullptr, ""));
    TovrikView* pending = nullptr;
    const auto showsPending = [&] {
        for (WorkspaceWindow* window : Manager().GetTab(1)->GetWindows()) {
            if (auto* view = dynamic_cast<TovrikView*>(window); view && view != live)
                pending = view;
        }
        const std::string title = pending ? pending->GetTitle() : std::string();
        return title.size() > 2 && title.ends_with(":0");
    };
    ASSERT_TRUE(WaitUntil(showsPending)) << "the pending create's title";
    ASSERT_EQ(used.GetImageState(pending), UsedImages::kOpening);
    // Its identity only: the view is gone below.
    ImageUI* const closed = pending;
    FrameOf(pending)->SendMessage(platform::WM_CLOSE);
    ASSERT_TRUE(WaitUntil([&] { return Manager().GetTotalWindowCount() == 1; })) << "the pending window closing";
    ASSERT_TRUE(used.IsReleasedWhileOpening(closed));

    ApplyAndReconnectRevivingTheImages();
    ServerConversationRestore* restore = ServerConversationRestore::GetCurrent();
    ASSERT_NE(restore, nullptr);
    std::vector<ImageUI*> collected;
    restore->GetRestoreManager()->CopyViewList(collected);
    EXPECT_EQ(collected, std::vector<ImageUI*>{live}) << "only the open view is collected";
    EXPECT_FALSE(used.IsReleasedWhileOpening(closed)) << "the dropped create let the closed view go";
    EXPECT_EQ(used.GetImageState(closed), 0);

    ASSERT_TRUE(WaitUntil([&] {
        TimerManagerWindow::Instance().OnTick();
        return ServerConversationRestore::GetCurrent() == nullptr;
    })) << "the restore ending";
    ASSERT_EQ(Manager().GetTotalWindowCount(), 1);
    ASSERT_EQ(used.GetImageState(live), UsedImages::kActive);
    const GuidString image = live->GetImageGuid();
    ASSERT_TRUE(server_.SetFieldValue(image, testing::FixtureScreens::kBidField, 97.25));
    ASSERT_TRUE(server_.SendIncrementalUpdate(image));
    ASSERT_TRUE(WaitUntil([&] { return BidOf(*live) == 97.25; })) << "the restored view following its image";
    EXPECT_TRUE(boxes_.empty());
    SettleLoads();
}

// Apply & Reconnect, and the new logon loads "Last" while the restore is still re-attaching the open
// screen: the load takes that window as the screen's own. A second window opened beside it left
// the first unkept, and closing it closed the image under both: the user lost the screen.
TEST_F(WorkspaceServerTest, TheScreenTheRestoreIsReattachingStaysWhenTheReconnectLoadsLast) {
    TovrikView* live = OpenQuoteOnTabTwo();
    ASSERT_NE(live, nullptr);
    const GuidString image = live->GetImageGuid();
    // Its identity only, compared with the window the tab holds: a fault frees the view.
    const WorkspaceWindow* const window = dynamic_cast<WorkspaceWindow*>(live);
    UsedImages& used = program_->GetImageHost(BaseApp::kDefaultServer)->GetImages()->GetUsedImages();
    const size_t retrieves = ObjectRequests(PersistentObjectOp::RetrieveObject);
    // The new logon's workspace list waits until the restore has asked to open the image again,
    // and that open's answer until "Last" has been loaded.
    server_.HoldNext(MessageType::kPersistentObjectRequest, PersistentObjectOp::RetrieveObject);
    server_.HoldNext(MessageType::kImageClientRequest, ImageRequestCode::OpenImage);
    ApplyAndReconnectRevivingTheImages();
    ASSERT_NE(ServerConversationRestore::GetCurrent(), nullptr);
    testing::Transcript& transcript = server_.GetTranscript();
    ASSERT_TRUE(WaitUntil([&] {
        TimerManagerWindow::Instance().OnTick();
        return ObjectRequests(PersistentObjectOp::RetrieveObject) == retrieves + 1 &&
               !transcript.Of(MessageType::kImageClientRequest, ImageRequestCode::OpenImage).empty();
    })) << "the workspace list asked for and the restore's open sent";
    ASSERT_EQ(used.GetImageState(live), UsedImages::kOpening);

    ASSERT_EQ(server_.ReleaseHeld(MessageType::kPersistentObjectRequest), 1);
    ASSERT_TRUE(WaitUntil([&] {
        return ObjectRequests(PersistentObjectOp::RetrieveObject) == retrieves + 2 &&
               frame_->AreWorkspaceCommandsEnabled();
    })) << "\"Last\" loaded";
    platform::GuiApplication::ProcessPendingMessages();
    ASSERT_EQ(Manager().GetTotalWindowCount(), 1);
    ASSERT_EQ(Manager().GetTab(1)->GetWindows().size(), 1u);
    ASSERT_EQ(Manager().GetTab(1)->GetWindows()[0], window) << "the restore's window kept";

    ASSERT_GT(server_.ReleaseHeld(), 0) << "the open's answer";
    ASSERT_TRUE(WaitUntil([&] {
        TimerManagerWindow::Instance().OnTick();
        return ServerConversationRestore::GetCurrent() == nullptr;
    })) << "the restore ending";
    SettleLoads();
    platform::GuiApplication::ProcessPendingMessages();
    ASSERT_EQ(Manager().GetTotalWindowCount(), 1);
    ASSERT_EQ(used.GetImageState(live), UsedImages::kActive);
    EXPECT_EQ(live->GetImageGuid(), image);
    EXPECT_TRUE(server_.HasImage(image));
    ASSERT_TRUE(server_.SetFieldValue(image, testing::FixtureScreens::kBidField, 96.5));
    ASSERT_TRUE(server_.SendIncrementalUpdate(image));
    ASSERT_TRUE(WaitUntil([&] { return BidOf(*live) == 96.5; })) << "the restored view following its image";
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(WorkspaceServerTest, NoRowsMatchedShowsNoWorkspaceToLoad) {
    server_.PutObject(kWorkspaceType, ServerGuid("00000000-0000-0000-0000-000000000001"), StoredWorkspace({"Solo"}), "Solo");
    Start();
    ASSERT_TRUE(WaitUntil([&] { return TabNames() == std::vector<std::string>{"Solo"}; }));
    server_.RefuseNext(MessageType::kPersistentObjectRequest, PersistentObjectOp::RetrieveObject, 1,
                       "No Rows Matched Query Parameters");
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_LOAD_WORKSPACE, 0);
    ASSERT_TRUE(WaitUntil([&] { return !boxes_.empty(); }));
    EXPECT_EQ(boxes_, std::vector<std::string>{"Load Workspace Failed: No Workspace To Load"});
    EXPECT_TRUE(frame_->AreWorkspaceCommandsEnabled());
}

TEST_F(WorkspaceServerTest, ACorruptStoredWorkspaceShowsOneBoxAndTouchesNoTab) {
    server_.PutObject(kWorkspaceType, ServerGuid("00000000-0000-0000-0000-000000000001"), {1, 2, 3, 4, 5}, "Broken");
    Start();
    ASSERT_TRUE(WaitUntil([&] { return !boxes_.empty(); }));
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(boxes_, std::vector<std::string>{"Load Workspace Failed: load workspace data appears to be corrupt."});
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"One", "Two", "Three", "Four"}));
    EXPECT_TRUE(frame_->AreWorkspaceCommandsEnabled());
}

TEST_F(WorkspaceServerTest, AFailedListRequestEndsTheWaitOfTheLoadCommand) {
    server_.RefuseNext(MessageType::kPersistentObjectRequest, PersistentObjectOp::RetrieveObject, 1, "Not now");
    Start();
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(ObjectRequests(PersistentObjectOp::RetrieveObject), 1u);
    EXPECT_EQ(frame_->GetWorkspaceListCopy().GetRowCount(), 0);
    EXPECT_TRUE(boxes_.empty());
}

// The connection goes while the workspace list is on its way. That tells nothing of the stored
// workspaces: the load waits instead of taking the list for an empty one, the logon after the
// reconnection asks for the list again, and the stored workspace loads as without the outage.
TEST_F(WorkspaceServerTest, AListLostToAnOutageIsAskedForAgainAfterTheReconnectionAndItsWorkspaceLoads) {
    PutOneImageWorkspace("Last", "Bonds", "33333333-0000-0000-0000-000000000001");
    server_.DropOnNextObjectRequest(kWorkspaceType);
    Launch();
    ASSERT_TRUE(WaitUntil([&] { return !opener_.opened.empty(); }, std::chrono::seconds(30)))
        << "the stored workspace's image: " << server_.GetTranscript().Describe();
    EXPECT_EQ(ObjectRequests(PersistentObjectOp::RetrieveObject), 3u) << "the list twice, then the workspace";
    EXPECT_EQ(server_.GetTranscript().Of(MessageType::kLogon).size(), 2u) << server_.GetTranscript().Describe();
    ASSERT_EQ(opener_.opened.size(), 1u);
    EXPECT_EQ(opener_.opened[0].screenId, kOneImageScreen);
    EXPECT_EQ(TabNames(), std::vector<std::string>{"Bonds"});
    EXPECT_EQ(frame_->GetWorkspaceListCopy().GetRowCount(), 1);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    SettleLoads();
}

// Each request a user waits on that the server takes and never answers, the line kept up, ends
// as timed out within the request time-out: the user is told what did not happen (a box, or the
// failed request in the screen's window), the process log names the request, and the program goes
// on to the next.
TEST_F(WorkspaceServerTest, EachRequestAUserWaitsOnThatNobodyAnswersEndsAsTimedOutAndSaysSo) {
    namespace Screens = testing::FixtureScreens;
    using std::chrono::seconds;
    const std::string timedOut = ServerConnection::kRequestTimedOutText;
    WriteSettings("\"RequestTimeOut\"=dword:00000003\n");
    server_.PutObject(kWorkspaceType, ServerGuid("00000000-0000-0000-0000-000000000001"),
                      StoredWorkspace({"One", "Two", "Three", "Four"}), "Desk");
    server_.Screens().AddFixtureScreens();
    Start(true);
    // The stored workspace loads first, so that its load closes nothing the cases open.
    ASSERT_TRUE(WaitUntil([&] { return ObjectRequests(PersistentObjectOp::RetrieveObject) == 2; }));
    ASSERT_TRUE(WaitUntil([&] { return frame_->AreWorkspaceCommandsEnabled(); }));
    SettleLoads();
    ASSERT_TRUE(Manager().SwitchToTab(1));
    ASSERT_TRUE(program_->GetTovrikViewManager()->OpenStockImage(Screens::kControlsScreen, Screens::kVersion, 0, 0,
                                                                 true, nullptr, ""));
    TovrikView* controls = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (controls = LiveViewOnTab(Manager(), 1)) != nullptr; }));
    auto* edit = dynamic_cast<KQEditCtrl*>(controls->GetImageFields()->FindField(Screens::kEditField)->GetControlWindow());
    ASSERT_NE(edit, nullptr);
    testing::RecordingLogSink log;

    // The window on the tab whose request failed, with what it says.
    auto failedOnTab = [&](int tab) -> std::string {
        for (WorkspaceWindow* window : Manager().GetTab(tab)->GetWindows()) {
            auto* view = dynamic_cast<TovrikView*>(window);
            BaseField* message = view ? view->GetFieldById(BaseImageView::kStatusMessageField) : nullptr;
            if (message && !message->GetTitle().empty())
                return message->GetTitle();
        }
        return {};
    };
    auto boxSays = [&](const std::string& text) {
        return std::find(boxes_.begin(), boxes_.end(), text) != boxes_.end();
    };
    const struct {
        const char* request;
        int32_t type;
        int32_t command;
        std::optional<uint32_t> objectClass;
        std::function<void()> act;
        std::function<bool()> told;
    } kCases[] = {
        {"Manual Update", MessageType::kImageClientRequest, ImageRequestCode::ManualUpdate, std::nullopt,
         [&] {
             edit->EditControl::SetText("Desk C");
             edit->SendMessage(platform::WM_KILLFOCUS);
         },
         [&] { return boxSays(std::string(TovrikView::kUpdateRequestTitle) + ": " + timedOut); }},
        {"Open Application", MessageType::kImageClientRequest, ImageRequestCode::OpenImage, std::nullopt,
         [&] {
             ASSERT_TRUE(Manager().SwitchToTab(2));
             ASSERT_TRUE(program_->GetTovrikViewManager()->OpenImageWithValues(
                 Screens::kControlsScreen, Screens::kVersion, StringMapping(), true));
         },
         [&] { return failedOnTab(2) == timedOut; }},
        {"Create Application", MessageType::kImageClientRequest, ImageRequestCode::CreateImage, std::nullopt,
         [&] {
             ASSERT_TRUE(Manager().SwitchToTab(3));
             ASSERT_TRUE(program_->GetTovrikViewManager()->OpenImageWithValues(
                 Screens::kQuoteScreen, Screens::kVersion, StringMapping(), true));
         },
         [&] { return failedOnTab(3) == timedOut; }},
        {"Save workspace command", MessageType::kPersistentObjectRequest, -1, kWorkspaceType,
         [&] { SaveThroughDialog("Timed"); },
         [&] { return boxSays(std::string(SaveWorkspaceCommandChain::kFailedCaption) + ": " + timedOut); }},
        {"Load workspace command", MessageType::kPersistentObjectRequest, -1, kWorkspaceType,
         [&] { frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_LOAD_WORKSPACE, 0); },
         [&] { return boxSays(std::string(LoadWorkspaceCommand::kFailedCaption) + ": " + timedOut); }},
        {"ChangePassword", MessageType::kChangePassword, -1, std::nullopt,
         [&] {
             onDialog_ = [&](platform::Window& window) {
                 auto* dialog = dynamic_cast<ChangePwdDlg*>(&window);
                 ASSERT_NE(dialog, nullptr);
                 Type(*dialog, ChangePasswordLayout::kOldPassword, "secret");
                 Type(*dialog, ChangePasswordLayout::kNewPassword, "better");
                 Type(*dialog, ChangePasswordLayout::kConfirmation, "better");
                 Press(*dialog, ChangePasswordLayout::kOk);
                 EXPECT_TRUE(WaitUntil([&] { return !dialog->IsWaiting(); }, seconds(30))) << "the change to end";
                 Press(*dialog, ChangePasswordLayout::kCancel);
             };
             ChangePwdDlg dialog("trader", frame_->GetServerConnection(), frame_);
             dialog.DoModal();
             onDialog_ = nullptr;
         },
         [&] { return boxSays(std::string(ChangePwdDlg::kCaption) + ": " + timedOut); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.request);
        boxes_.clear();
        server_.LeaveNextUnanswered(c.type, c.command, c.objectClass);
        const size_t requests = server_.GetTranscript().Of(c.type, c.command).size();
        c.act();
        ASSERT_TRUE(WaitUntil([&] { return server_.GetTranscript().Of(c.type, c.command).size() > requests; }))
            << "the request: " << server_.GetTranscript().Describe();
        EXPECT_TRUE(WaitUntil([&] { return c.told(); }, seconds(30)))
            << "the user told; boxes: " << ::testing::PrintToString(boxes_);
        EXPECT_TRUE(WaitUntil([&] { return log.Contains(timedOut + ": " + c.request); }, seconds(30)))
            << "the log line";
    }
    // The session stayed up through all of them.
    EXPECT_EQ(server_.GetTranscript().Of(MessageType::kLogon).size(), 1u);
    SettleLoads();
}

TEST_F(WorkspaceServerTest, ClosingDuringALoadStopsAfterTheImageInHand) {
    KQRef_Ptr<clsWorkspaceConfiguration> configuration(new clsWorkspaceConfiguration("Busy"));
    clsWorkspaceSheetConfiguration* sheet = configuration->AddSheet();
    sheet->Name = "One";
    for (int i = 0; i < 3; ++i) {
        clsWorkspaceImageConfiguration* image = sheet->AddImage();
        image->ScreenId = 20 + i;
        image->ImageId = ServerGuid("33333333-0000-0000-0000-00000000000" + std::to_string(i + 1));
    }
    PutWorkspace(*configuration, "Busy");
    opener_.onOpen = [this] { frame_->PostMessage(platform::WM_CLOSE, 0, 1); };
    program_ = std::make_unique<TovrikApp>(std::vector<std::string>{"TovrikWorkstation"});
    program_->SetInstanceName("workspace-test-" + std::to_string(::getpid()));
    ModalLoop::SetScript([](platform::Window& window) {
        if (auto* logon = dynamic_cast<LogonDialog*>(&window)) {
            Type(*logon, LogonLayout::kUserName, "trader");
            Type(*logon, LogonLayout::kPassword, "secret");
            Press(*logon, LogonLayout::kConnect);
            ASSERT_TRUE(WaitUntil([&] { return logon->IsEnded(); }));
        }
    });
    ASSERT_TRUE(program_->InitInstance());
    frame_ = program_->GetFrame();
    frame_->SetImageOpener(&opener_);
    ASSERT_TRUE(WaitUntil([&] { return !frame_->GetSafeHwnd(); }));
    EXPECT_EQ(opener_.opened.size(), 1u);
    EXPECT_EQ(opener_.reports, 0);
}

// A load still settling when its program quits ends with the frame: the next program's frame gets
// no report and no start-up images of it.
TEST_F(WorkspaceServerTest, ALoadSettlingWhenTheProgramQuitsEndsWithItsFrame) {
    PutOneImageWorkspace("Settling", "One", "44444444-0000-0000-0000-000000000001");
    for (int start = 1; start <= 2; ++start) {
        Start();
        ASSERT_TRUE(WaitUntil([&] { return opener_.opened.size() == static_cast<size_t>(start); }));
        ASSERT_TRUE(WaitUntil([&] { return frame_->AreWorkspaceCommandsEnabled(); }));
        EXPECT_EQ(opener_.reports, 0);
        if (start == 2)
            break;
        frame_->PostMessage(platform::WM_CLOSE, 0, 1);
        ASSERT_TRUE(WaitUntil([&] { return !frame_->GetSafeHwnd(); }));
        frame_ = nullptr;
        program_.reset();
        ASSERT_TRUE(WaitUntil([&] { return server_.GetConnectionCount() == 0; }));
    }
    // Both settle times are over by now: only the running program's load reports.
    SettleLoads();
    EXPECT_EQ(opener_.reports, 1);
    EXPECT_EQ(opener_.opened.size(), 2u);
}

constexpr platform::WPARAM ServerCommandKey(platform::UINT command) {
    return (platform::WPARAM{1} << 16) | command;
}

// A first logon step nobody answers (the workspace list) times out while a confirmed quit waits for
// the save of "Last": the session drops the link to connect and log on again after its short
// delay, which ends before the quit's wait does. The program ends at the end of that wait without
// connecting or logging on again.
TEST_F(WorkspaceServerTest, AStepThatTimesOutWhileTheQuitWaitsForItsSaveConnectsNoMore) {
    server_.LeaveNextUnanswered(MessageType::kPersistentObjectRequest, PersistentObjectOp::RetrieveObject,
                                kWorkspaceType);
    server_.HoldNext(MessageType::kPersistentObjectRequest, PersistentObjectOp::UpdateObject);
    Launch();
    const auto isList = [](const testing::TranscriptEntry& entry) {
        return entry.type == MessageType::kPersistentObjectRequest && entry.command == PersistentObjectOp::RetrieveObject &&
               entry.body.find("class " + std::to_string(kWorkspaceType)) != std::string::npos;
    };
    std::string list;
    ASSERT_TRUE(WaitUntil([&] {
        for (const testing::TranscriptEntry& entry : server_.GetTranscript().Entries())
            if (isList(entry))
                list = entry.transaction;
        return !list.empty();
    })) << server_.GetTranscript().Describe();
    boxes_.clear();
    const size_t logonMessages = server_.GetTranscript().Of(MessageType::kLogon).size();

    frame_->PostMessage(platform::WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return ObjectRequests(PersistentObjectOp::UpdateObject) == 1; })) << "the save of Last";
    // The list's time-out, as the dispatcher's check tells the frame of it.
    frame_->PostMessage(MainFrameMessage::ConnectionCommand, std::stoul(list.substr(list.find('#') + 1)));
    ASSERT_TRUE(WaitUntil([&] { return !frame_->GetSafeHwnd(); })) << "the end of the quit's wait";
    EXPECT_EQ(server_.GetConnectionsAccepted(), 1);
    EXPECT_EQ(server_.GetTranscript().Of(MessageType::kLogon).size(), logonMessages)
        << server_.GetTranscript().Describe();
    EXPECT_EQ(boxes_, std::vector<std::string>{"Quit TOVRIK: Do you really want to quit The TOVRIK?"});
    EXPECT_EQ(server_.ReleaseHeld(), 1);
}

TEST_F(WorkspaceServerTest, AConnectedCloseSavesQuietlyAndClosesWhenTheSaveHasEnded) {
    Start();
    boxes_.clear();
    server_.HoldNext(MessageType::kPersistentObjectRequest, PersistentObjectOp::UpdateObject);
    frame_->PostMessage(platform::WM_CLOSE, 1, 0);
    ASSERT_TRUE(WaitUntil([&] { return ObjectRequests(PersistentObjectOp::UpdateObject) == 1; }));
    platform::GuiApplication::ProcessPendingMessages();
    // The frame waits for the answer; meanwhile the close box has nothing to ask.
    EXPECT_NE(frame_->GetSafeHwnd(), 0u);
    EXPECT_EQ(frame_->SendMessage(MainFrameMessage::InstanceProbe), 1);
    frame_->PostMessage(platform::WM_CLOSE, 0, 0);
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_NE(frame_->GetSafeHwnd(), 0u);
    EXPECT_GT(server_.ReleaseHeld(), 0);
    ASSERT_TRUE(WaitUntil([&] { return !frame_->GetSafeHwnd(); }));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(server_.FindObjectByName(kWorkspaceType, WorkspaceFlows::kDefaultName).has_value());
    EXPECT_FALSE(server_.FindObjectByName(kWorkspaceType, WorkspaceFlows::kLastName).has_value());
}

// While the quit waits for its save of "Last", Quit chosen again (the Exit command, the close box)
// asks nothing and saves nothing more, and a box of the session that only tells goes to the
// process log instead of standing over the end.
TEST_F(WorkspaceServerTest, WhileTheQuitWaitsForItsSaveNothingAsksAgainAndTheSessionsBoxesGoToTheLog) {
    static int sessionBoxes = 0;
    sessionBoxes = 0;
    platform::SetMessageBoxHandler([](platform::Window*, std::string_view, std::string_view, platform::UINT) {
        ++sessionBoxes;
        return platform::IDOK;
    });
    Start();
    boxes_.clear();
    server_.HoldNext(MessageType::kPersistentObjectRequest, PersistentObjectOp::UpdateObject);
    frame_->PostMessage(platform::WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return ObjectRequests(PersistentObjectOp::UpdateObject) == 1; })) << "the save of Last";
    testing::RecordingLogSink log;

    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_APP_EXIT);
    frame_->SendMessage(platform::WM_CLOSE, 0, 0);
    ServerConnection* session = frame_->GetServerConnection();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->NotifyBox("Some images could not be opened", 0), platform::IDOK);
    EXPECT_EQ(boxes_, std::vector<std::string>{"Quit TOVRIK: Do you really want to quit The TOVRIK?"});
    EXPECT_EQ(sessionBoxes, 0);
    EXPECT_TRUE(log.Contains("Box not shown while quitting: MorvelantDesktop: Some images could not be opened"));

    EXPECT_EQ(server_.ReleaseHeld(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !frame_->GetSafeHwnd(); })) << "the end of the quit";
    EXPECT_EQ(ObjectRequests(PersistentObjectOp::UpdateObject), 1u);
}

// The lost connection fails a save waiting for its reply, whose box is up when the program is
// closed at once (as the close after the quit's save does): the session ends its handling of the
// loss before it goes.
TEST_F(WorkspaceServerTest, AProgramClosedFromABoxOfTheLostConnectionEndsTheSessionAfterItsHandling) {
    Start();
    server_.HoldNext(MessageType::kPersistentObjectRequest, PersistentObjectOp::UpdateObject);
    SaveThroughDialog("Desk");
    ASSERT_TRUE(WaitUntil([&] { return ObjectRequests(PersistentObjectOp::UpdateObject) == 1; }));
    boxes_.clear();
    onBox_ = [this] {
        onBox_ = nullptr;
        frame_->SendMessage(platform::WM_CLOSE, 0, 1);
    };
    server_.Stop();
    ASSERT_TRUE(WaitUntil([&] { return !frame_->GetSafeHwnd(); }));
    EXPECT_EQ(boxes_.size(), 1u) << ::testing::PrintToString(boxes_);
    EXPECT_EQ(program_->GetImageHost(BaseApp::kDefaultServer)->GetServerConnection(), nullptr);
}

TEST_F(WorkspaceServerTest, CancelInTheQuitQuestionKeepsTheProgramRunningAndACloseAtOnceSavesNothing) {
    Start();
    boxes_.clear();
    answer_ = platform::IDCANCEL;
    frame_->PostMessage(platform::WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return boxes_.size() == 1; }));
    EXPECT_EQ(boxes_[0], "Quit TOVRIK: Do you really want to quit The TOVRIK?");
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_NE(frame_->GetSafeHwnd(), 0u);
    EXPECT_EQ(frame_->SendMessage(MainFrameMessage::InstanceProbe), 0);
    EXPECT_TRUE(program_->IsServerConnected());

    frame_->PostMessage(platform::WM_CLOSE, 0, 1);
    ASSERT_TRUE(WaitUntil([&] { return !frame_->GetSafeHwnd(); }));
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(ObjectRequests(PersistentObjectOp::UpdateObject), 0u);
}

// The load the logon posts waits for the workspace list; when the list comes while the quit
// question is up, the load must not open its dialog over the question: the question could not end
// before it, and Yes would leave the program running.
struct LoadDuringQuitCase {
    const char* name;
    int answer;
    bool programEnds;
    int loadDialogsAfterTheQuestion;
};

void PrintTo(const LoadDuringQuitCase& c, std::ostream* out) {
    *out << c.name;
}

class LoadDuringQuitTest : public WorkspaceServerTest, public ::testing::WithParamInterface<LoadDuringQuitCase> {};

TEST_P(LoadDuringQuitTest, TheLoadOpensNoDialogOverTheQuitQuestion) {
    const LoadDuringQuitCase& c = GetParam();
    const std::vector<uint8_t> stored = StoredWorkspace({"One"});
    // Two stored workspaces: the load asks which one with its dialog.
    server_.PutObject(kWorkspaceType, ServerGuid("00000000-0000-0000-0000-00000000000a"), stored, "A");
    server_.PutObject(kWorkspaceType, ServerGuid("00000000-0000-0000-0000-00000000000b"), stored, "B");
    server_.HoldNext(MessageType::kPersistentObjectRequest, PersistentObjectOp::RetrieveObject);
    bool questionUp = false;
    int dialogsOverTheQuestion = 0;
    int dialogsAfter = 0;
    onDialog_ = [&](platform::Window& window) {
        auto* dialog = dynamic_cast<LoadWorkspaceDlg*>(&window);
        ASSERT_NE(dialog, nullptr);
        ++(questionUp ? dialogsOverTheQuestion : dialogsAfter);
        Press(*dialog, LoadWorkspaceLayout::kCancel);
    };
    Launch();
    ASSERT_TRUE(WaitUntil([&] { return ObjectRequests(PersistentObjectOp::RetrieveObject) == 1; }))
        << "the workspace list was never asked for";
    answer_ = c.answer;
    onBox_ = [&] {
        onBox_ = nullptr;
        questionUp = true;
        ASSERT_GT(server_.ReleaseHeld(), 0);
        ASSERT_TRUE(WaitUntil([&] { return frame_->IsWorkspaceListReceived(); }))
            << "the workspace list did not come while the quit question was up";
        // The load's own retry, at once rather than on its next tick.
        frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_LOAD_WORKSPACE, 0);
        questionUp = false;
    };
    boxes_.clear();
    frame_->PostMessage(platform::WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !boxes_.empty(); })) << "the quit question did not come";
    EXPECT_EQ(boxes_[0], "Quit TOVRIK: Do you really want to quit The TOVRIK?");
    EXPECT_EQ(dialogsOverTheQuestion, 0) << "the load opened its dialog over the quit question";
    if (c.programEnds) {
        EXPECT_TRUE(WaitUntil([&] { return !frame_->GetSafeHwnd(); })) << "the program did not end after Yes";
    } else {
        EXPECT_TRUE(WaitUntil([&] { return dialogsAfter == c.loadDialogsAfterTheQuestion; }))
            << "the load did not ask once the quit question was gone";
        EXPECT_NE(frame_->GetSafeHwnd(), 0u);
    }
    EXPECT_EQ(dialogsAfter, c.loadDialogsAfterTheQuestion);
    SettleLoads();
}

INSTANTIATE_TEST_SUITE_P(Answers, LoadDuringQuitTest,
                         ::testing::Values(LoadDuringQuitCase{"Yes", platform::IDOK, true, 0},
                                           LoadDuringQuitCase{"Cancel", platform::IDCANCEL, false, 1}),
                         [](const ::testing::TestParamInfo<LoadDuringQuitCase>& info) { return info.param.name; });

TEST_F(WorkspaceServerTest, CopyImagePutsAPictureOfTheActiveImageOnTheClipboardAndWritesNoFile) {
    TovrikView* view = OpenQuoteOnTabTwo();
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<ImageChildFrame*>(view->GetParent());
    ASSERT_NE(frame, nullptr);
    frame->Activate();
    ASSERT_TRUE(platform::Clipboard::SetText("before"));
    const std::filesystem::path file = std::filesystem::current_path() / "TovrikImage.jpg";
    std::error_code ignored;
    std::filesystem::remove(file, ignored);

    frame_->SendMessage(platform::WM_COMMAND, ServerCommandKey(MainFrame::ID_COPY_IMAGE));
    std::unique_ptr<platform::Bitmap> picture = platform::Clipboard::GetBitmap();
    ASSERT_NE(picture, nullptr);
    // The view with its title bar under the caption and the header.
    const platform::RECT shown = frame->GetWindowRect();
    EXPECT_GE(picture->GetWidth(), view->GetClientRect().Width());
    EXPECT_GT(picture->GetHeight(), shown.Height());
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Screen 1301 names an instrument in field 100 and has a push button 5352; screen 2005 takes
// an instrument in field 150.
void AddInstrumentScreens(testing::ScriptedServer& server) {
    FieldList instrument(1301);
    instrument.SetTitle("Instrument");
    auto* name = new ValueField(100, &instrument, FT_STRING);
    name->SetRect(10, 10, 200, ValueField::kValueFieldHeight);
    name->SetStringValue("EUR/USD");
    auto* act = new ButtonField(5352, &instrument, FT_PUSHBUTTON);
    act->SetRect(10, 40, 90, 23);
    act->SetTitle("Go");
    act->SetEnabled(true);
    ASSERT_TRUE(server.Screens().AddFile(testing::FixtureScreens::SaveInterfaceFile(instrument, 1301, 1)));
    FieldList detail(2005);
    detail.SetTitle("Detail");
    auto* target = new ValueField(150, &detail, FT_STRING);
    target->SetRect(10, 10, 200, ValueField::kValueFieldHeight);
    target->SetStringValue("none");
    ASSERT_TRUE(server.Screens().AddFile(testing::FixtureScreens::SaveInterfaceFile(detail, 2005, 1)));
}

TovrikView* LiveViewOfScreen(WorkspaceManager& manager, int tab, int screenId) {
    for (WorkspaceWindow* window : manager.GetTab(tab)->GetWindows()) {
        if (auto* view = dynamic_cast<TovrikView*>(window);
            view && view->GetScreenId() == screenId && view->GetUpdateSequence() > 0)
            return view;
    }
    return nullptr;
}

TEST_F(WorkspaceServerTest, F7HandsTheInstrumentOfScreen1301ToScreen2005AndAltXActsOnScreen1301) {
    ASSERT_NO_FATAL_FAILURE(AddInstrumentScreens(server_));
    Start(true);
    ImageHost* host = program_->GetImageHost(BaseApp::kDefaultServer)->GetImages();
    ASSERT_TRUE(WaitUntil([&] { return host->GetStockImages().GetRowCount() > 0; }));
    frame_->SendMessage(platform::WM_COMMAND, ServerCommandKey(MainFrame::ID_SCREEN_1301));
    TovrikView* instrument = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (instrument = LiveViewOfScreen(Manager(), 0, 1301)) != nullptr; }));
    // '+' again brings up the one on the tab rather than opening another.
    frame_->SendMessage(platform::WM_COMMAND, ServerCommandKey(MainFrame::ID_SCREEN_1301));
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(Manager().GetTab(0)->GetWindowCount(), 1);

    // No image of 2005 yet: one opens for the instrument.
    frame_->SendMessage(platform::WM_COMMAND, ServerCommandKey(MainFrame::ID_SCREEN_2005));
    TovrikView* detail = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (detail = LiveViewOfScreen(Manager(), 0, 2005)) != nullptr; }));
    const BaseField* target = detail->GetImageFields()->FindField(150);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetText(), "none");

    // Now it runs: the instrument goes into its field and out to the server, which sends it back.
    const size_t before = server_.GetTranscript().Of(MessageType::kImageClientRequest,
                                                     ImageRequestCode::ManualUpdate).size();
    frame_->SendMessage(platform::WM_COMMAND, ServerCommandKey(MainFrame::ID_SCREEN_2005));
    ASSERT_TRUE(server_.GetTranscript().WaitForMessages(MessageType::kImageClientRequest,
                                                        ImageRequestCode::ManualUpdate, before + 1));
    EXPECT_EQ(target->GetText(), "EUR/USD");
    EXPECT_EQ(Manager().GetTab(0)->GetWindowCount(), 2);

    // Alt+X presses the button of the active screen 1301, and only of that one.
    auto* detailFrame = dynamic_cast<ImageChildFrame*>(detail->GetParent());
    ASSERT_NE(detailFrame, nullptr);
    detailFrame->Activate();
    frame_->SendMessage(platform::WM_COMMAND, ServerCommandKey(MainFrame::ID_ACT_ON_SCREEN_1301));
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(server_.GetTranscript().Of(MessageType::kImageClientRequest, ImageRequestCode::ManualUpdate).size(),
              before + 1);
    auto* instrumentFrame = dynamic_cast<ImageChildFrame*>(instrument->GetParent());
    ASSERT_NE(instrumentFrame, nullptr);
    instrumentFrame->Activate();
    frame_->SendMessage(platform::WM_COMMAND, ServerCommandKey(MainFrame::ID_ACT_ON_SCREEN_1301));
    ASSERT_TRUE(server_.GetTranscript().WaitForMessages(MessageType::kImageClientRequest,
                                                        ImageRequestCode::ManualUpdate, before + 2));
}

TEST_F(WorkspaceServerTest, TheTraysOpenBringsForwardTheOpenDialogThatRunsRatherThanASecondOne) {
    Start();
    int openDialogs = 0;
    onDialog_ = [&](platform::Window& window) {
        if (!dynamic_cast<OpenDialog*>(&window) || ++openDialogs > 1)
            return;
        frame_->PostMessage(platform::WM_COMMAND, MainFrame::ID_TRAY_OPEN);
        platform::GuiApplication::ProcessPendingMessages();
    };
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_TRAY_OPEN);
    EXPECT_EQ(openDialogs, 1);
    onDialog_ = nullptr;
}

// A press anywhere inside a screen makes it the active screen, as a press on its caption does:
// on the view's painted fields, on a field's control window and on the control's own parts. The
// press goes in as the window system hands it over, to the widget under the point.
struct PressedPart {
    const char* what;
    int32_t screenId;
    int32_t fieldId;
    // The spin box's arrows, not its text.
    bool spinArrows = false;
};

namespace Screens = testing::FixtureScreens;

const PressedPart kPressedParts[] = {
    {"grid cell", Screens::kGridScreen, Screens::kGridField},
    {"grid row", Screens::kSortedGridScreen, Screens::kSortedGridField},
    {"chart plot", Screens::kChartScreen, Screens::kChartField},
    {"edit box", Screens::kControlsScreen, Screens::kEditField},
    {"multi-line edit box", Screens::kSortedGridScreen, Screens::kDropEditField},
    {"tabs", Screens::kControlsScreen, Screens::kTabField},
    {"browser", Screens::kControlsScreen, Screens::kBrowserField},
    {"count-down", Screens::kControlsScreen, Screens::kTimerField},
    {"spin box", Screens::kSpinScreen, Screens::kIntegerSpinField},
    {"spin box arrows", Screens::kSpinScreen, Screens::kIntegerSpinField, true},
    {"push button", Screens::kButtonsScreen, Screens::kSendButtonField},
    {"toggle button", Screens::kButtonsScreen, Screens::kAutoToggleField},
    {"value field", Screens::kSpinScreen, Screens::kSpinCaptionField},
};

// A click on the middle of the part, as the window system gives it.
void ClickPart(TovrikView& view, const PressedPart& part) {
    BaseField* field = view.GetImageFields()->FindField(part.fieldId);
    ASSERT_NE(field, nullptr);
    platform::Window* target = field->GetControlWindow();
    if (part.spinArrows)
        target = &dynamic_cast<KQSpinCtrl&>(*target).GetSpinButton();
    platform::POINT at;
    if (target) {
        at = CentreOf(target->GetClientRect());
    } else {
        target = &view;
        const platform::RECT device = view.GetDisplayFieldList()->LogicalToDeviceRect(field->GetRect());
        const platform::POINT scroll = view.GetScrollPosition();
        at = platform::POINT{CentreOf(device).x - scroll.x, CentreOf(device).y - scroll.y};
    }
    ScriptedInput::ClickAsWindowSystem(*target, at);
}

class PressActivationTest : public WorkspaceServerTest, public ::testing::WithParamInterface<bool> {
protected:
    bool Floating() const { return GetParam(); }

    // Starts the program in the mode, with the server's screens to open.
    void StartInMode() {
        if (Floating())
            WriteSettings("\"FloatingMode\"=dword:00000001\n");
        server_.Screens().AddFixtureScreens();
        Start(true);
        ImageHost* host = program_->GetImageHost(BaseApp::kDefaultServer)->GetImages();
        ASSERT_TRUE(WaitUntil([&] { return host->GetStockImages().GetRowCount() > 0; }));
        ASSERT_EQ(program_->IsFloatingMode(), Floating());
    }
    // Opens the screen on the current tab; its live view, or null when it did not come.
    TovrikView* Open(int32_t screenId) {
        EXPECT_TRUE(program_->GetTovrikViewManager()->OpenStockImage(screenId, Screens::kVersion, 0, 0, true,
                                                                     nullptr, ""));
        TovrikView* opened = nullptr;
        auto live = [&] {
            for (TovrikView* view : LiveViewsOnTab(Manager(), Manager().GetCurrentTabIndex())) {
                if (view->GetScreenId() == screenId)
                    opened = view;
            }
            return opened != nullptr;
        };
        EXPECT_TRUE(WaitUntil(live)) << "screen " << screenId << " did not come live";
        return opened;
    }
    // Opens the quote screen, then the chart screen, which is active then, and makes the quote
    // screen active by a click on its caption.
    void OpenTwoAndClickTheFirst(TovrikView*& quote, TovrikView*& chart) {
        quote = Open(Screens::kQuoteScreen);
        ASSERT_NE(quote, nullptr);
        chart = Open(Screens::kChartScreen);
        ASSERT_NE(chart, nullptr);
        ASSERT_EQ(ImageChildFrame::GetActiveImageFrame(), FrameOf(chart));
        const platform::RECT caption = FrameOf(quote)->GetCaptionRect();
        ScriptedInput::ClickAsWindowSystem(*FrameOf(quote),
                                           platform::POINT{caption.left + 20, CentreOf(caption).y});
        ASSERT_EQ(ImageChildFrame::GetActiveImageFrame(), FrameOf(quote));
    }
};

TEST_P(PressActivationTest, APressAnywhereInAScreenMakesItActiveAndToggleZoomActsOnIt) {
    ASSERT_NO_FATAL_FAILURE(StartInMode());
    TovrikView* quote = Open(Screens::kQuoteScreen);
    ASSERT_NE(quote, nullptr);
    ImageChildFrame* first = FrameOf(quote);
    std::map<int32_t, TovrikView*> screens;
    for (const PressedPart& part : kPressedParts) {
        if (!screens.count(part.screenId)) {
            ASSERT_NE(screens[part.screenId] = Open(part.screenId), nullptr);
        }
    }

    for (const PressedPart& part : kPressedParts) {
        SCOPED_TRACE(part.what);
        TovrikView* view = screens[part.screenId];
        ImageChildFrame* second = FrameOf(view);
        // The screen pressed stands where nothing covers it, the first one beside it, the others
        // out of the way.
        const platform::RECT area = second->GetArea();
        for (const auto& [screenId, other] : screens) {
            ImageChildFrame* aside = FrameOf(other);
            const platform::RECT r = aside->GetWindowRect();
            if (aside != second)
                aside->MoveWindow(platform::RECT{area.right, r.top, area.right + r.Width(), r.bottom});
        }
        second->Activate();
        const platform::RECT place = second->GetWindowRect();
        second->MoveWindow(
            platform::RECT{area.left, area.top, area.left + place.Width(), area.top + place.Height()});
        const platform::RECT quotePlace = first->GetWindowRect();
        const int beside = area.left + place.Width();
        first->MoveWindow(
            platform::RECT{beside, area.top, beside + quotePlace.Width(), area.top + quotePlace.Height()});
        platform::GuiApplication::ProcessPendingMessages();

        const platform::RECT caption = first->GetCaptionRect();
        ScriptedInput::ClickAsWindowSystem(*first, platform::POINT{caption.left + 20, CentreOf(caption).y});
        ASSERT_EQ(ImageChildFrame::GetActiveImageFrame(), first);

        ASSERT_NO_FATAL_FAILURE(ClickPart(*view, part));
        platform::GuiApplication::ProcessPendingMessages();
        EXPECT_EQ(ImageChildFrame::GetActiveImageFrame(), second);
        EXPECT_EQ(frame_->GetActiveFrame(), second);
        EXPECT_TRUE(second->IsActive());
        EXPECT_FALSE(first->IsActive());

        const int firstZoom = quote->GetZoomPreset();
        const int secondZoom = view->GetZoomPreset();
        frame_->SendMessage(platform::WM_COMMAND, TovrikView::ID_TOGGLE_ZOOM);
        EXPECT_EQ(quote->GetZoomPreset(), firstZoom);
        EXPECT_NE(view->GetZoomPreset(), secondZoom);
    }
}

// The screen the user made active last is the active one again when its tab comes back.
TEST_P(PressActivationTest, TheScreenClickedLastIsActiveAgainWhenItsTabComesBack) {
    ASSERT_NO_FATAL_FAILURE(StartInMode());
    TovrikView* quote = nullptr;
    TovrikView* chart = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenTwoAndClickTheFirst(quote, chart));
    ImageChildFrame* first = FrameOf(quote);

    ASSERT_TRUE(Manager().SwitchToTab(1));
    ASSERT_TRUE(Manager().SwitchToTab(0));
    EXPECT_EQ(ImageChildFrame::GetActiveImageFrame(), first);
    EXPECT_EQ(frame_->GetActiveFrame(), first);
}

// Frames the program painted since the count was last cleared.
int framesPainted = 0;
void CountFrame(std::chrono::steady_clock::time_point) {
    ++framesPainted;
}

// Counts the frames painted for as long as it lives. The status bar's refresh, which paints a frame
// each second whatever the user does, waits meanwhile.
struct CountedFrames {
    CountedFrames() {
        framesPainted = 0;
        platform::GuiApplication::SetFrameObserver(CountFrame);
        if (platform::Window* bar = BaseStatusBar::GetInstance().GetWindow())
            bar->KillTimer(BaseStatusBar::kRefreshTimer);
    }
    ~CountedFrames() {
        platform::GuiApplication::SetFrameObserver(nullptr);
        if (platform::Window* bar = BaseStatusBar::GetInstance().GetWindow())
            bar->SetTimer(BaseStatusBar::kRefreshTimer, BaseStatusBar::kRefreshMs);
    }
    CountedFrames(const CountedFrames&) = delete;
    CountedFrames& operator=(const CountedFrames&) = delete;
};

// Turns the loop until a turn paints nothing, at most a few times: the frames that what happened
// before brings (an activation the window system hands back, the repaints it asks for) are done.
void SettleFrames() {
    constexpr int kTurns = 20;
    for (int turn = 0; turn < kTurns; ++turn) {
        const int before = framesPainted;
        platform::GuiApplication::ProcessPendingMessages();
        if (framesPainted == before)
            return;
    }
}

struct PressedScreen {
    const char* what;
    // Each press lands on the screen the press before landed on, else on the other screen.
    bool same;
};

// Presses on a grid cell of a screen: the screen the user works in, already in front, is not
// painted again; another screen is, as it comes to the front and takes the active caption.
TEST_P(PressActivationTest, APressOnTheActiveScreenRepaintsNothingAndOneOnAnotherRepaintsIt) {
    ASSERT_NO_FATAL_FAILURE(StartInMode());
    TovrikView* grid = Open(Screens::kGridScreen);
    ASSERT_NE(grid, nullptr);
    TovrikView* sorted = Open(Screens::kSortedGridScreen);
    ASSERT_NE(sorted, nullptr);
    // Side by side, neither covering the other.
    const platform::RECT area = FrameOf(grid)->GetArea();
    int left = area.left;
    for (TovrikView* view : {grid, sorted}) {
        const platform::RECT place = FrameOf(view)->GetWindowRect();
        FrameOf(view)->MoveWindow(
            platform::RECT{left, area.top, left + place.Width(), area.top + place.Height()});
        left += place.Width();
    }
    const CountedFrames counted;
    auto pressCell = [&](TovrikView* view, int32_t fieldId) {
        ASSERT_NO_FATAL_FAILURE(ClickPart(*view, PressedPart{"grid cell", view->GetScreenId(), fieldId}));
        SettleFrames();
    };
    constexpr int kPresses = 4;
    const PressedScreen cases[] = {{"the active screen", true}, {"another screen", false}};
    for (const PressedScreen& pressed : cases) {
        SCOPED_TRACE(pressed.what);
        // The first press makes the screen active and its cell the current one.
        ASSERT_NO_FATAL_FAILURE(pressCell(grid, Screens::kGridField));
        ASSERT_EQ(ImageChildFrame::GetActiveImageFrame(), FrameOf(grid));
        framesPainted = 0;
        for (int press = 1; press <= kPresses; ++press) {
            const bool onGrid = pressed.same || press % 2 == 0;
            ASSERT_NO_FATAL_FAILURE(onGrid ? pressCell(grid, Screens::kGridField)
                                           : pressCell(sorted, Screens::kSortedGridField));
            EXPECT_EQ(ImageChildFrame::GetActiveImageFrame(), FrameOf(onGrid ? grid : sorted));
        }
        if (pressed.same) {
            EXPECT_EQ(framesPainted, 0);
        } else {
            EXPECT_GE(framesPainted, kPresses);
        }
    }
}

// Presses on the body of the screen the user works in: one that changes nothing (an empty part of
// the view, beside the fields or around the window controls, and a chart's plot) paints nothing;
// one on a button paints it, pressed or turned.
struct PressedBody {
    const char* what;
    int32_t screenId;
    // The field pressed, at its middle; none for an empty part.
    int32_t fieldId;
    // Where an empty part is pressed, in the image's units; none for the view's bottom right corner.
    std::optional<platform::POINT> at;
    bool paints;
};

const PressedBody kPressedBodies[] = {
    {"empty corner of a plain screen", Screens::kQuoteScreen, 0, std::nullopt, false},
    {"between window controls", Screens::kSpinScreen, 0, platform::POINT{150, 39}, false},
    {"chart plot", Screens::kChartScreen, Screens::kChartField, std::nullopt, false},
    {"push button", Screens::kButtonsScreen, Screens::kSendButtonField, std::nullopt, true},
    {"toggle button", Screens::kButtonsScreen, Screens::kAutoToggleField, std::nullopt, true},
};

TEST_P(PressActivationTest, APressOnTheBodyOfTheActiveScreenPaintsOnlyWhatItChanges) {
    ASSERT_NO_FATAL_FAILURE(StartInMode());
    const CountedFrames counted;
    std::map<int32_t, TovrikView*> screens;
    for (const PressedBody& body : kPressedBodies) {
        SCOPED_TRACE(body.what);
        TovrikView*& view = screens[body.screenId];
        if (!view) {
            ASSERT_NE(view = Open(body.screenId), nullptr);
        }
        FieldList* fields = view->GetDisplayFieldList();
        const platform::POINT scroll = view->GetScrollPosition();
        platform::POINT at;
        if (body.fieldId) {
            const platform::RECT device = fields->LogicalToDeviceRect(fields->FindField(body.fieldId)->GetRect());
            at = platform::POINT{CentreOf(device).x - scroll.x, CentreOf(device).y - scroll.y};
        } else if (body.at) {
            const platform::RECT device =
                fields->LogicalToDeviceRect(platform::RECT{body.at->x, body.at->y, body.at->x + 1, body.at->y + 1});
            at = platform::POINT{device.left - scroll.x, device.top - scroll.y};
        } else {
            const platform::RECT client = view->GetClientRect();
            at = platform::POINT{client.right - 2, client.bottom - 2};
        }
        const BaseField* hit = fields->HitTest(platform::POINT{at.x + scroll.x, at.y + scroll.y}, nullptr);
        ASSERT_EQ(hit ? hit->GetId() : 0, body.fieldId);
        auto press = [&] {
            ScriptedInput::ClickAsWindowSystem(*view, at);
            SettleFrames();
        };
        // The first press gives the view the keyboard.
        press();
        ASSERT_EQ(ImageChildFrame::GetActiveImageFrame(), FrameOf(view));
        framesPainted = 0;
        constexpr int kPresses = 4;
        for (int i = 0; i < kPresses; ++i)
            press();
        if (body.paints) {
            EXPECT_GE(framesPainted, kPresses);
        } else {
            EXPECT_EQ(framesPainted, 0);
        }
        EXPECT_EQ(ImageChildFrame::GetActiveImageFrame(), FrameOf(view));
    }
}

// The window manager activates a screen's window (Alt+Tab to a floating screen): that screen is
// the active one, and Toggle Zoom sizes it. The program's own windows taking the keyboard (the
// toolbar window, a modal dialog) leave the active screen as it is, and so does an activation of
// a window a modal dialog holds.
TEST_P(PressActivationTest, TheScreenTheWindowManagerActivatesIsTheActiveOne) {
    ASSERT_NO_FATAL_FAILURE(StartInMode());
    TovrikView* quote = nullptr;
    TovrikView* chart = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenTwoAndClickTheFirst(quote, chart));
    platform::GuiApplication::ProcessPendingMessages();
    ASSERT_EQ(ImageChildFrame::GetActiveImageFrame(), FrameOf(quote));
    ImageChildFrame* first = FrameOf(quote);
    ImageChildFrame* second = FrameOf(chart);

    platform::Window* commands = Floating() ? frame_->GetToolBarWindow() : frame_;
    ASSERT_NE(commands, nullptr);
    ScriptedInput::ActivateAsWindowManager(*commands);
    EXPECT_EQ(ImageChildFrame::GetActiveImageFrame(), first);

    // In MDI mode the screen's window is the main frame's: nothing moves the active screen there.
    ImageChildFrame* expected = Floating() ? second : first;
    ImageChildFrame* other = Floating() ? first : second;
    ScriptedInput::ActivateAsWindowManager(*second);
    EXPECT_EQ(ImageChildFrame::GetActiveImageFrame(), expected);
    EXPECT_EQ(frame_->GetActiveFrame(), expected);
    EXPECT_TRUE(expected->IsActive());
    EXPECT_FALSE(other->IsActive());
    const int expectedZoom = dynamic_cast<TovrikView*>(expected->GetView())->GetZoomPreset();
    const int otherZoom = dynamic_cast<TovrikView*>(other->GetView())->GetZoomPreset();
    frame_->SendMessage(platform::WM_COMMAND, TovrikView::ID_TOGGLE_ZOOM);
    EXPECT_NE(dynamic_cast<TovrikView*>(expected->GetView())->GetZoomPreset(), expectedZoom);
    EXPECT_EQ(dynamic_cast<TovrikView*>(other->GetView())->GetZoomPreset(), otherZoom);

    // Under a modal dialog the other screen's window gives the activation back to the dialog.
    platform::Window box;
    bool ended = false;
    ModalLoop::SetScript([&](platform::Window&) {
        ScriptedInput::ActivateAsWindowManager(*other);
        ended = true;
    });
    box.SetOwner(ModalLoop::FindOwner(nullptr));
    ASSERT_TRUE(box.Create(nullptr, platform::RECT{0, 0, 120, 60}, "box", false));
    ModalLoop::Run(box, [&] { return ended; });
    box.DestroyWindow();
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(ImageChildFrame::GetActiveImageFrame(), expected);
    EXPECT_FALSE(other->IsActive());
}

INSTANTIATE_TEST_SUITE_P(Modes, PressActivationTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& mode) {
                             return mode.param ? "Floating" : "Mdi";
                         });

// A screen whose tab the user leaves while it opens is fitted to its image out of sight: its view
// follows the frame there, so the next fit, which measures what the frame adds around the view,
// keeps the frame at the image's size instead of taking the view's old size off it (down to no
// height at all) and the screen comes back whole with its tab.
TEST_F(WorkspaceServerTest, AScreenFittedOnAHiddenTabKeepsItsViewInsideAndItsSize) {
    server_.Screens().AddFixtureScreens();
    Start(true);
    ImageHost* host = program_->GetImageHost(BaseApp::kDefaultServer)->GetImages();
    ASSERT_TRUE(WaitUntil([&] { return host->GetStockImages().GetRowCount() > 0; }));
    ASSERT_TRUE(Manager().SwitchToTab(1));
    ASSERT_TRUE(program_->GetTovrikViewManager()->OpenStockImage(testing::FixtureScreens::kQuoteScreen,
                                                                 testing::FixtureScreens::kVersion, 0, 0, true,
                                                                 nullptr, ""));
    ASSERT_TRUE(Manager().SwitchToTab(0));
    TovrikView* view = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (view = LiveViewOnTab(Manager(), 1)) != nullptr; }));
    ImageChildFrame* frame = FrameOf(view);
    ASSERT_FALSE(frame->IsWindowVisible());
    const platform::RECT fitted = frame->GetWindowRect();
    EXPECT_EQ(view->GetWindowRect(), frame->GetViewRect());
    // A fit again out of sight, as a layout that an update changes makes.
    view->FitFrameToImage(0);
    EXPECT_EQ(SizeOf(frame->GetWindowRect()), SizeOf(fitted));

    ASSERT_TRUE(Manager().SwitchToTab(1));
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(SizeOf(frame->GetWindowRect()), SizeOf(fitted));
    EXPECT_EQ(view->GetWindowRect(), frame->GetViewRect());
}

} // namespace
} // namespace TheTovrik
