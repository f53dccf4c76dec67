/*
 * Runs the open dialog and its preview against a scripted server over a real session, so stock
 * lists, new images and screen files arrive as messages. A test logs on, waits for the stock list,
 * builds a dialog over SessionServices and then pumps the window until the state it wants appears.
 * The views opened on the way write to one journal, and its lines tell the test how far a view has
 * come.
 */
#include "../common/GuiTestApplication.h"
#include "../common/QuietProcessLogger.h"
#include "../session/RecordingImageUI.h"
#include "../session/HostedSession.h"

#include "../common/ReferencePicture.h"
#include "DialogPicture.h"
#include "dialogs/ImagePreview.h"
#include "dialogs/ImagePreviewDlg.h"
#include "dialogs/OpenDialog.h"
#include "dialogs/OpenImageLayouts.h"
#include "dialogs/OpenImageServices.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "interface/KQInterfaceList.h"
#include "net/ImageClientRequestMessage.h"
#include "net/MessageTypes.h"
#include "peers/FieldPeerRegistration.h"
#include "platform/ThreadTaskQueue.h"
#include "platform/gui/ModalLoop.h"
#include "session/CreateImageCommand.h"
#include "session/ImageHost.h"
#include "session/ServerConnection.h"
#include "support/FixtureScreens.h"
#include "support/ScriptedServer.h"
#include "util/Profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik::testing {
namespace {

namespace P = ImagePreviewLayout;

class ServerEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        StartTestGuiApplication();
        FieldPeerRegistration::RegisterPropertyPeers();
    }
};

// The framework takes ownership of the environment, so nothing here deletes it. The variable
// exists only to make the registration run while the program's statics are initialised.
[[maybe_unused]] ::testing::Environment* const serverEnvironment =
    ::testing::AddGlobalTestEnvironment(new ServerEnvironment());

// The shell's side of the dialog over a real session: the server's lists, and images opened by
// recording views through the image host.
class SessionServices final : public OpenImageServices {
public:
    SessionServices(ImageHost& host, Journal& journal) : host_(host), journal_(journal) {}
    // The host was given plain pointers to the views, so each is released before the vector frees
    // it. The host must therefore outlive this object.
    ~SessionServices() override {
        for (auto& view : views)
            host_.ReleaseImage(view.get());
    }

    StockList* GetStockImages() override { return &host_.GetStockImages(); }
    ActiveImages* GetActiveImages() override { return &host_.GetActiveImages(); }
    ImageHost* GetImageHost() override { return &host_; }
    std::string GetLogonUserName() override { return "trader"; }
    bool IsShownOnCurrentTab(const GuidString&) override { return false; }
    bool IsImageUsed(const GuidString& image) override { return host_.GetUsedImages().HasImageGuid(image); }
    void RefreshCaptions(const GuidString& image) override { host_.GetUsedImages().RefreshCaptions(image); }
    // The view is stored before the host sees it, so it is owned and later released even when
    // opening fails. Its name is built before the push: with no views yet, size() is 0 and the
    // first one writes its journal lines as "view0".
    bool OpenStockImage(int screenId, int version, int visibility) override {
        views.push_back(std::make_unique<RecordingImageUI>(journal_, "view" + std::to_string(views.size())));
        RecordingImageUI* view = views.back().get();
        return host_.AddImageUI(view) &&
               host_.OpenNewImage(view, ImageParameters{screenId, 0, version, visibility, "", ""});
    }
    bool ActivateImageByGuid(const GuidString&) override { return false; }
    bool DeleteImage(const GuidString&) override { return false; }

    std::vector<std::unique_ptr<RecordingImageUI>> views;

private:
    ImageHost& host_;
    Journal& journal_;
};

class OpenDialogServerTest : public ScriptedSessionTest {
protected:
    // An empty script takes the place of the user in any modal loop a test brings up.
    OpenDialogServerTest() { platform::ModalLoop::SetScript([](platform::Window&) {}); }
    ~OpenDialogServerTest() override {
        platform::ModalLoop::SetScript(nullptr);
        // Releases the views while the session's host and the journal they use are still alive.
        services_.reset();
    }

    // Logged on, with the server's stock list received.
    void LogOnForScreens() {
        ASSERT_NO_FATAL_FAILURE(LogOn());
        // The list is waited for separately from the logon, because a dialog built over an empty
        // stock list has no screens to choose.
        ASSERT_TRUE(window_.PumpUntil([&] { return session_->host.GetStockImages().GetRowCount() > 0; }));
    }
    bool PumpUntilJournal(const std::string& start) {
        return window_.PumpUntil([&] { return journal_.HasLineStarting(start); });
    }
    // A running image of the quote screen, opened by a view of its own.
    GuidString RunQuote() {
        // This has to be the first view of a test, since the lines below wait for "view0" and read
        // the front view. The checks are expectations because a fatal assertion cannot be used in
        // a function that returns a value.
        EXPECT_TRUE(services_->OpenStockImage(FixtureScreens::kQuoteScreen, FixtureScreens::kVersion, 0));
        EXPECT_TRUE(PumpUntilJournal("view0: full"));
        const GuidString guid = services_->views.front()->GetImageGuid();
        // The guid is returned once the active list has a row for it, so a caller may look the
        // image up there at once.
        EXPECT_TRUE(window_.PumpUntil([&] { return session_->host.GetActiveImages().FindRowByGuid(guid) >= 0; }));
        return guid;
    }
    // Builds the fixture screen to read its title; a number that no fixture screen has gives an
    // empty string.
    static std::string NameOf(int32_t screenId) {
        for (const auto& screen : FixtureScreens::All())
            if (screen.screenId == screenId)
                return screen.build()->GetTitle();
        return {};
    }
    // The preview's screen files come from this folder.
    void UseScreenFolder(const std::string& folder) {
        // Goes through the profile, so a test calls it before it sets up the preview that will
        // look for its file.
        WriteProfileString(KQInterfaceList::kPathsSection, KQInterfaceList::kCacheFolderEntry, folder.c_str());
    }

    // Declared before the services, which keep a reference to it, and so destroyed after them.
    Journal journal_;
    std::unique_ptr<SessionServices> services_ = std::make_unique<SessionServices>(session_->host, journal_);
};

TEST_F(OpenDialogServerTest, CreatingAScreenThroughTheDialogOpensItLive) {
    LogOnForScreens();
    OpenDialog dialog(*services_, nullptr);
    const auto& screens = dialog.GetSubGroups();
    // The screen is looked up by number, so the test does not depend on where sorting puts it in
    // the column.
    const auto quote = std::find_if(screens.begin(), screens.end(), [](const OpenDialog::SubGroupInfo& s) {
        return s.screenId == FixtureScreens::kQuoteScreen;
    });
    ASSERT_NE(quote, screens.end());
    // Button ids run on from kFirstScreen in the order of GetSubGroups, so the index is the
    // offset: a screen found at index 3 has the button kFirstScreen + 3.
    dialog.OnFieldEvent(dialog.GetFieldList()->FindField(OpenDialogLayout::kFirstScreen + static_cast<int>(quote - screens.begin())));
    ASSERT_EQ(dialog.GetCurrentScheme().GetSubGroup(), FixtureScreens::kQuoteScreen);
    dialog.OnFieldEvent(dialog.GetFieldList()->FindField(OpenDialogLayout::kCreateNew));
    // The dialog has ended, but its object still exists and goes on following the active list,
    // which the checks below rely on.
    EXPECT_TRUE(dialog.IsEnded());
    ASSERT_TRUE(PumpUntilJournal("view0: full"));
    const GuidString guid = services_->views.front()->GetImageGuid();
    EXPECT_TRUE(server_.HasImage(guid));
    // The new instance joins the screen's column while the dialog is up.
    ASSERT_TRUE(window_.PumpUntil([&] { return dialog.GetItems().size() == 1; }));
    EXPECT_EQ(dialog.GetSubGroups()[static_cast<size_t>(quote - screens.begin())].count, 1);
    EXPECT_TRUE(dialog.GetFieldList()->FindField(OpenDialogLayout::kFirstItem)->IsVisible());
}

TEST_F(OpenDialogServerTest, PreviewOfARunningImageTakesOneFullUpdateAndLeavesTheImageRunning) {
    LogOnForScreens();
    const GuidString guid = RunQuote();
    const std::string screens = cacheFolder_.Folder() + "/screens";
    std::filesystem::create_directories(screens);
    ASSERT_TRUE(FixtureScreens::WriteAll(screens));
    UseScreenFolder(screens);
    // Changed on the running image after the screen files are written, so the 99.5 read later
    // comes from the server and not from the file.
    ASSERT_TRUE(server_.SetFieldValue(guid, FixtureScreens::kBidField, 99.5));

    ImagePreviewDlg preview(FixtureScreens::kQuoteScreen, FixtureScreens::kVersion, guid, *services_, nullptr);
    preview.Setup();
    // With the file in the folder the fields are there right after Setup; the image's values
    // follow with the update.
    ASSERT_NE(preview.GetImageFields(), nullptr);
    EXPECT_TRUE(preview.IsAttached());
    BaseField* bid = preview.GetImageFields()->FindField(FixtureScreens::kBidField);
    ASSERT_NE(bid, nullptr);
    EXPECT_EQ(preview.GetTitleText(), NameOf(FixtureScreens::kQuoteScreen) + " t:1");
    ASSERT_TRUE(window_.PumpUntil([&] { return preview.IsUpToDate(); }));
    EXPECT_DOUBLE_EQ(bid->GetDoubleValue(), 99.5);
    // Once up to date, the preview has already let go of the image, and the host keeps no state
    // for it.
    EXPECT_FALSE(preview.IsAttached());
    EXPECT_EQ(session_->host.GetUsedImages().GetImageState(&preview), 0);
    const platform::SIZE extent = preview.GetFieldList()->GetExtent();
    auto picture = PaintedDialog(preview, extent.cx + 10, extent.cy + 10);
    {
        // The screen's fields are a list of their own, so they are painted over the dialog's
        // picture in a second pass. The bitmap is taken out of the device context before that
        // goes, because the picture is compared afterwards.
        std::unique_ptr<platform::DC> dc = platform::DC::CreateCompatibleDC();
        dc->SelectBitmap(picture.get());
        preview.GetImageFields()->Paint(*dc);
        dc->SelectBitmap(nullptr);
    }
    EXPECT_TRUE(MatchesReferencePicture(*picture, "gui/image-preview.png"));

    // Released without a close: the image runs on, and later updates do not reach the preview.
    ASSERT_TRUE(server_.SetFieldValue(guid, FixtureScreens::kBidField, 101.25));
    ASSERT_TRUE(server_.SendIncrementalUpdate(guid));
    // Waiting until the other view has the update makes the check below meaningful: the preview
    // still shows 99.5 after the 101.25 was delivered, not merely before it.
    ASSERT_TRUE(PumpUntilJournal("view0: incremental"));
    EXPECT_TRUE(server_.HasImage(guid));
    EXPECT_DOUBLE_EQ(bid->GetDoubleValue(), 99.5);
}

TEST_F(OpenDialogServerTest, PreviewWithoutTheFileMarksItMissingAndFetchesItFromTheServer) {
    LogOnForScreens();
    UseScreenFolder(cacheFolder_.Folder() + "/empty");
    ImagePreviewDlg preview(FixtureScreens::kQuoteScreen, FixtureScreens::kVersion, GuidString(0), *services_,
                            nullptr);
    preview.Setup();
    BaseField* area = preview.GetFieldList()->FindField(P::kPreview);
    // The area is marked as missing as soon as Setup returns; the screen's fields appear only when
    // the server's answer is pumped.
    EXPECT_EQ(area->GetTitle(), ImagePreview::kNotFound);
    EXPECT_EQ(area->GetTitleBackColor(), ImagePreview::kMissingBack);
    EXPECT_EQ(area->GetTitleForeColor(), ImagePreview::kMissingFore);
    EXPECT_EQ(preview.GetImageFields(), nullptr);
    ASSERT_TRUE(window_.PumpUntil([&] { return preview.GetImageFields() != nullptr; }));
    EXPECT_NE(preview.GetImageFields()->FindField(FixtureScreens::kBidField), nullptr);
    // The fields are those of the screen, not the list of requests that GetImageFields can also
    // return.
    EXPECT_FALSE(preview.IsShowingRequests());
    EXPECT_FALSE(preview.IsAttached());
    EXPECT_EQ(preview.GetTitleText(), NameOf(FixtureScreens::kQuoteScreen));
}

// The session drops the preview's pending file request without a word (Apply & Reconnect does):
// the preview, closed afterwards, does not reach the command that has gone.
TEST_F(OpenDialogServerTest, APreviewOutlivesItsFileRequestDroppedByADisconnect) {
    LogOnForScreens();
    UseScreenFolder(cacheFolder_.Folder() + "/empty");
    // Holds the file request at the server, so it is still pending when the connection goes down.
    server_.HoldNext(MessageType::kImageClientRequest, ImageRequestCode::RequestInterfaceFile);
    {
        ImagePreviewDlg preview(FixtureScreens::kQuoteScreen, FixtureScreens::kVersion, GuidString(0), *services_,
                                nullptr);
        preview.Setup();
        // The disconnect must come after the request has reached the server; the count of one then
        // shows that it is still unanswered.
        ASSERT_TRUE(server_.GetTranscript().WaitForMessages(MessageType::kImageClientRequest,
                                                            ImageRequestCode::RequestInterfaceFile, 1));
        ASSERT_EQ(session_->host.GetConnection()->GetPendingCount(), 1u);
        EXPECT_TRUE(session_->host.GetConnection()->Disconnect());
        EXPECT_EQ(session_->host.GetConnection()->GetPendingCount(), 0u);
        // The preview is destroyed at the end of this block, after its command has left the
        // connection but with the session still there.
        EXPECT_EQ(preview.GetImageFields(), nullptr);
    }
}

TEST_F(OpenDialogServerTest, PreviewOfAnUnknownScreenShowsTheFailedRequest) {
    LogOnForScreens();
    UseScreenFolder(cacheFolder_.Folder() + "/empty");
    ImagePreviewDlg preview(9999, 1, GuidString(0), *services_, nullptr);
    preview.Setup();
    ASSERT_TRUE(window_.PumpUntil([&] { return preview.IsShowingRequests(); }));
    // While requests are being shown, GetImageFields gives the list of requests in place of the
    // screen's fields.
    FieldList* requests = preview.GetImageFields();
    ASSERT_NE(requests, nullptr);
    // The status value has the id right after its caption.
    EXPECT_EQ(requests->FindField(ImagePreviewDlg::kStatusCaption + 1)->GetIntValue(), ImageUI::kStatusFailed);
    EXPECT_EQ(requests->FindField(ImagePreviewDlg::kCancelButton)->GetTitle(), "Close");
    EXPECT_FALSE(requests->FindField(ImagePreviewDlg::kMessageCaption)->GetTitle().empty());
}

} // namespace
} // namespace TheTovrik::testing
