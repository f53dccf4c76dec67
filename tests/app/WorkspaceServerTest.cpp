#include "app/ImageChildFrame.h"
#include "app/MainFrame.h"
#include "app/TovrikApp.h"
#include "app/TovrikViewManager.h"
#include "app/WorkspaceWindow.h"
#include "../common/ReferencePicture.h"
#include "ScriptedDialogInput.h"
#include "WorkspaceTestSupport.h"

#include "../dialogs/ServerBankTestFolder.h"
#include "app/MainFrameMessage.h"
#include "app/PersistentWorkspace.h"
#include "app/PersistentWorkspaceLinks.h"
#include "app/ServerHost.h"
#include "app/WorkspaceFlows.h"
#include "app/WorkspaceManager.h"
#include "app/clsWorkspaceConfiguration.h"
#include "controls/ComboWidget.h"
#include "controls/KQComboBoxCtrl.h"
#include "controls/KQEditCtrl.h"
#include "controls/KQTabCtrl.h"
#include "dialogs/KQ_MsgBox.h"
#include "dialogs/LogonDialog.h"
#include "dialogs/LogonLayouts.h"
#include "dialogs/ServerConfigDlg.h"
#include "dialogs/WorkspaceDialogs.h"
#include "dialogs/WorkspaceLayouts.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "net/MessageTypes.h"
#include "net/ImageClientRequestMessage.h"
#include "net/PersistentObjectRequestMessage.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/ScriptedInput.h"
#include "session/ActiveImages.h"
#include "session/ImageHost.h"
#include "session/StockImages.h"
#include "support/FixtureScreens.h"
#include "support/ScriptedServer.h"
#include "util/BufferStream.h"
#include "util/NetworkStream.h"
#include "util/Profile.h"
#include "views/TovrikView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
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

double BidOf(TovrikView& view) {
    const BaseField* bid = view.GetImageFields() ? view.GetImageFields()->FindField(testing::FixtureScreens::kBidField)
                                                 : nullptr;
    return bid ? bid->GetDoubleValue() : 0.0;
}

GuidString Guid(const std::string& text) {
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
        ASSERT_TRUE(WaitUntil([&] { return frame_->IsWorkspaceListReceived(); }));
        // The first load runs on the next commands; the images are opened by then.
        ASSERT_TRUE(WaitUntil([&] { return frame_->AreWorkspaceCommandsEnabled() && loadSettled(); }));
    }

    bool loadSettled() {
        platform::GuiApplication::ProcessPendingMessages();
        return true;
    }

    WorkspaceManager& Manager() { return *program_->GetWorkspaceManager(); }
    // Starts the program and opens a fixture screen (the quote screen unless named) through the
    // view manager on tab Two; the live view, or null (with a failure) when it did not come.
    TovrikView* OpenQuoteOnTabTwo(int32_t screenId = testing::FixtureScreens::kQuoteScreen) {
        server_.Screens().AddFixtureScreens();
        Start(true);
        ImageHost* host = program_->GetImageHost(BaseApp::kDefaultServer)->GetImages();
        EXPECT_TRUE(WaitUntil([&] { return host->GetStockImages().GetRowCount() > 0; }));
        EXPECT_TRUE(Manager().SwitchToTab(1));
        EXPECT_TRUE(program_->GetTovrikViewManager()->OpenStockImage(screenId, testing::FixtureScreens::kVersion, 0,
                                                                     0, true, nullptr, ""));
        TovrikView* view = nullptr;
        EXPECT_TRUE(WaitUntil([&] { return (view = LiveViewOnTab(Manager(), 1)) != nullptr; }));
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

    size_t ObjectRequests(int32_t command) {
        return server_.GetTranscript().Of(MessageType::kPersistentObjectRequest, command).size();
    }

    std::vector<std::string> TabNames() {
        std::vector<std::string> names;
        for (int i = 0; i < Manager().GetTabCount(); ++i)
            names.push_back(Manager().GetTabName(i));
        return names;
    }

    // Runs the Save Workspace command with the name typed into the dialog.
    void SaveThroughDialog(const std::string& name) {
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
};

TEST_F(WorkspaceServerTest, QuittingSavesLastBeforeTheConnectionGoesAndTheNextStartLoadsIt) {
    Start();
    ASSERT_TRUE(Manager().DeleteLastTab());
    Manager().RenameTab(2, "Bonds");
    const GuidString quotes = Guid("22222222-0000-0000-0000-000000000001");
    const GuidString blotter = Guid("22222222-0000-0000-0000-000000000002");
    const GuidString rates = Guid("22222222-0000-0000-0000-000000000003");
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
    const GuidString a = Guid("00000000-0000-0000-0000-00000000000a");
    const GuidString b = Guid("00000000-0000-0000-0000-00000000000b");
    const GuidString c = Guid("00000000-0000-0000-0000-00000000000c");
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
    const GuidString shared = Guid("00000000-0000-0000-0000-000000000001");
    const GuidString mine = Guid("00000000-0000-0000-0000-000000000002");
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
    const GuidString x = Guid("00000000-0000-0000-0000-000000000001");
    const GuidString y = Guid("00000000-0000-0000-0000-000000000002");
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
    WorkspaceFlows::ConfigureWorkspaces();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].rfind("Workspace Configuartion: A workspace With that name already exists.", 0), 0u);

    choice = {2, 2, "Z"};
    WorkspaceFlows::ConfigureWorkspaces();
    ASSERT_TRUE(WaitUntil([&] { return frame_->GetWorkspaceMappingText() == "Y=0|Z=1"; }));
    EXPECT_EQ(server_.FindObjectByName(kWorkspaceType, "Z"), std::optional<GuidString>(x));

    choice = {1, 1, ""};
    WorkspaceFlows::ConfigureWorkspaces();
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

TEST_F(WorkspaceServerTest, NoRowsMatchedShowsNoWorkspaceToLoad) {
    server_.PutObject(kWorkspaceType, Guid("00000000-0000-0000-0000-000000000001"), StoredWorkspace({"Solo"}), "Solo");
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
    server_.PutObject(kWorkspaceType, Guid("00000000-0000-0000-0000-000000000001"), {1, 2, 3, 4, 5}, "Broken");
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

TEST_F(WorkspaceServerTest, ClosingDuringALoadStopsAfterTheImageInHand) {
    KQRef_Ptr<clsWorkspaceConfiguration> configuration(new clsWorkspaceConfiguration("Busy"));
    clsWorkspaceSheetConfiguration* sheet = configuration->AddSheet();
    sheet->Name = "One";
    for (int i = 0; i < 3; ++i) {
        clsWorkspaceImageConfiguration* image = sheet->AddImage();
        image->ScreenId = 20 + i;
        image->ImageId = Guid("33333333-0000-0000-0000-00000000000" + std::to_string(i + 1));
    }
    NoLinks links;
    PersistentWorkspace writer(links);
    writer.Write(*configuration);
    NetworkStream stream;
    ASSERT_TRUE(writer.GetInterface().SaveToStream(&stream));
    server_.PutObject(kWorkspaceType, Guid("00000000-0000-0000-0000-000000000001"),
                      std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize()), "Busy");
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

} // namespace
} // namespace TheTovrik
