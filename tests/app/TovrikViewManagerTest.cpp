/*
 * Tests how the view manager turns a requested screen into an open view. The shell that would
 * supply templates, frames and workspace is replaced by a fake that writes its actions to a
 * journal, so that the order of steps can be compared as text. One fixture fills the host's stock
 * list by hand and has no connection; the other logs on to a scripted server and pumps messages
 * until the expected state is reached. Both link the manager to the session by a plain pointer,
 * which they have to clear again before the manager goes.
 */
#include "../session/HostedServerTest.h"

#include "app/ImageViewShell.h"
#include "app/TovrikViewManager.h"
#include "app/clsWorkspaceImageConfiguration.h"
#include "net/ImageClientRequestMessage.h"
#include "net/MessageTypes.h"
#include "platform/gui/Window.h"

#include "../util/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik::testing {
namespace {

// Document templates, frames and workspace as the view manager meets them: every template makes a
// view that goes away, when closed, as an image view does.
class FakeViewShell final : public ImageViewShell {
public:
    // The vector has one entry per template: the screen id the template is bound to, or 0 when it
    // is free.
    FakeViewShell(Journal& journal, std::vector<int> bound) : journal_(journal), bound_(std::move(bound)) {}

    int GetTemplateCount() override { return static_cast<int>(bound_.size()); }
    int GetBoundScreenId(int index) override { return bound_.at(static_cast<size_t>(index)); }
    void SetBoundScreenId(int index, int screenId) override { bound_.at(static_cast<size_t>(index)) = screenId; }
    // The journal line contains the binding at the moment of opening, so a test can see a binding
    // that is taken back afterwards. Views are named by their position, starting with view0. They
    // are held by pointer, so the address returned here stays valid when the vector grows.
    ImageUI* OpenDocument(int index, const std::string& title, bool show) override {
        journal_.Add("open template " + std::to_string(index) + " bound " + std::to_string(GetBoundScreenId(index)) +
                     " \"" + title + "\"" + (show ? " shown" : " hidden"));
        views.push_back(std::make_unique<ClosingView>(journal_, "view" + std::to_string(views.size()), ""));
        views.back()->SetTitle(title);
        return views.back().get();
    }
    // The path is recorded before the result is known, so an attempt that fails shows up in the
    // journal too.
    platform::Window* OpenDocumentFile(const std::string& path) override {
        journal_.Add("open document " + path);
        return document;
    }
    void SetLockOptions(ImageUI*, bool lockable, bool forceLock) override {
        journal_.Add("lock options " + std::to_string(lockable) + " " + std::to_string(forceLock));
    }
    void HideFrame(ImageUI*) override { journal_.Add("hide"); }
    // The word "configured" appears when a saved configuration comes along with the view, which
    // tells a restored image from a newly opened one.
    bool AddImageWindow(ImageUI*, int tab, clsWorkspaceImageConfiguration* configuration) override {
        journal_.Add("add to tab " + std::to_string(tab) + (configuration ? " configured" : ""));
        return true;
    }
    ImageUI* FindWindowByImageGuid(const GuidString&) override { return nullptr; }
    ImageUI* FindWindowByFieldValues(int, const StringMapping&) override { return nullptr; }
    void RestoreImageWindow(ImageUI*) override { journal_.Add("restore window"); }

    const std::vector<int>& Bound() const { return bound_; }
    std::vector<std::unique_ptr<ClosingView>> views;
    // The frame a document file opens into; null when it cannot be opened.
    platform::Window* document = nullptr;

private:
    Journal& journal_;
    std::vector<int> bound_;
};

// A stock row of the host's list, as the list transport adds it.
void Offer(ImageHost& host, int32_t screenId, int32_t version, const std::string& name, int32_t rights = 0) {
    StockImages& stock = host.GetStockImages();
    stock.BeginUpdate();
    const int row = stock.InsertRows(-1, 1);
    stock.UpdateInt(screenId, row, stock.ScreenIdColumn());
    stock.UpdateInt(version, row, stock.VersionColumn());
    stock.UpdateString(name, row, stock.ScreenNameColumn());
    stock.UpdateInt(rights, row, stock.UserRightsColumn());
    stock.EndInsertRow(row);
    stock.EndUpdate();
}

// The application's view manager without a session: what it makes of the lists and templates.
class TovrikViewManagerTest : public ::testing::Test {
protected:
    TovrikViewManagerTest() { directory_.manager = &manager_; }
    // The manager is declared after the session and so is destroyed before it. Without this line
    // the session would be left with a dangling pointer.
    ~TovrikViewManagerTest() override { directory_.manager = nullptr; }

    platform::testing::SettingsTestFolder cacheFolder_;
    HostedSession directory_{cacheFolder_.Folder() + "/cache"};
    Journal journal_;
    // Template 0 is bound to screen 12 and template 1 is free. The shell keeps a reference to the
    // journal and the manager gets the shell, so these members have to stay in this order.
    FakeViewShell shell_{journal_, {12, 0}};
    TovrikViewManager manager_{shell_};
};

TEST_F(TovrikViewManagerTest, LatestVersionIsOpenedIntoAFreeTemplatesView) {
    Offer(directory_.host, 30, 3, "Old Rates");
    Offer(directory_.host, 30, 5, "Rates", TovrikViewManager::kForceLockRight);
    // No session: the view is made for version 5, then its request fails in the view.
    EXPECT_TRUE(manager_.OpenStockImage(30, -1, 0, 0, true, "Desk", ""));
    ASSERT_EQ(shell_.views.size(), 1u);
    ClosingView& view = *shell_.views[0];
    EXPECT_EQ(view.GetVersion(), 5);
    EXPECT_EQ(view.GetScreenId(), 30);
    EXPECT_EQ(directory_.host.GetUsedImages().GetImageState(&view), UsedImages::kRegistered);
    // The status line is searched for in the whole journal, since the comparison below covers just
    // the first five lines.
    EXPECT_NE(std::find(journal_.lines.begin(), journal_.lines.end(), "view0: show status 2"), journal_.lines.end());
    // Template 0 belongs to screen 12, so the free template 1 is bound to 30 and opened. The
    // second digit of the lock options is the force lock that came from the row's rights.
    const std::vector<std::string> expected = {
        "open template 1 bound 30 \"Rates\" shown",
        "lock options 0 1",
        "hide",
        "add to tab -1",
        "view0: flags 0",
    };
    ASSERT_GE(journal_.lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(journal_.lines.begin(), journal_.lines.begin() + 5), expected);
}

TEST_F(TovrikViewManagerTest, BoundTemplateServesItsScreenAndAFreeOneStaysFree) {
    Offer(directory_.host, 12, 1, "Bonds");
    Offer(directory_.host, 30, 1, "Rates");
    EXPECT_NE(manager_.FindImageDocument(12, 1, false), nullptr);
    EXPECT_EQ(shell_.Bound(), (std::vector<int>{12, 0}));
    // The free template is bound to 30 while it opens, as the journal shows, and is back at 0
    // afterwards. It can therefore serve a different screen next time.
    EXPECT_NE(manager_.FindImageDocument(30, 1, true), nullptr);
    EXPECT_EQ(shell_.Bound(), (std::vector<int>{12, 0}));
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{
                                  "open template 0 bound 12 \"Bonds\" hidden",
                                  "lock options 0 0",
                                  "open template 1 bound 30 \"Rates\" shown",
                                  "lock options 0 0",
                              }));
}

TEST_F(TovrikViewManagerTest, ScreenNotOfferedOpensNothing) {
    Offer(directory_.host, 30, 1, "Rates");
    // Screen 31 is not in the list at all. In the next call the screen is there, but just as
    // version 1, and a version asked for by number is not replaced by another.
    EXPECT_FALSE(manager_.OpenStockImage(31, -1, 0, 0, true, nullptr, ""));
    EXPECT_FALSE(manager_.OpenStockImage(30, 2, 0, 0, true, nullptr, ""));
    EXPECT_FALSE(manager_.ActivateImageByGuid(GuidString(), true));
    EXPECT_TRUE(shell_.views.empty());
    // An empty journal shows that the refusal comes before a template is touched.
    EXPECT_TRUE(journal_.lines.empty());
}

TEST_F(TovrikViewManagerTest, MissingWorkspaceScreenIsRecordedWithItsNumbers) {
    Offer(directory_.host, 30, 1, "Rates");
    clsWorkspaceImageConfiguration missing;
    missing.ScreenId = 7;
    missing.Version = 2;
    // Screen 7 is not on offer, so there is no title to show. The entry's name is put together
    // from the numbers, giving SID:7:V2, and the image id is kept beside it.
    EXPECT_FALSE(manager_.OpenConfiguredImage(&missing, -1, true));
    ASSERT_EQ(manager_.GetFailedImages().size(), 1u);
    EXPECT_EQ(manager_.GetFailedImages()[0].name, "SID:7:V2");
    // The reason starts with a space because the report puts it directly behind the name.
    EXPECT_EQ(manager_.GetFailedImages()[0].reason, " Does not exist.");
    EXPECT_EQ(manager_.GetFailedImages()[0].imageGuid, missing.ImageId);
    EXPECT_TRUE(shell_.views.empty());
}

TEST_F(TovrikViewManagerTest, ADocumentOfAWorkspaceIsPlacedOnlyWhenItOpened) {
    platform::Window frame;
    ASSERT_TRUE(frame.Create(nullptr, platform::RECT{0, 0, 200, 100}, "document"));
    const platform::RECT before = frame.GetWindowRect();
    // The shell has no document to return yet, so the call fails and the rectangle remembered
    // above has to be unchanged.
    EXPECT_FALSE(manager_.PlaceActiveImage("/tmp/sheet.qmox", platform::POINT{40, 50}, platform::SIZE{300, 250}));
    EXPECT_EQ(frame.GetWindowRect(), before);

    shell_.document = &frame;
    EXPECT_TRUE(manager_.PlaceActiveImage("/tmp/sheet.qmox", platform::POINT{40, 50}, platform::SIZE{300, 250}));
    // A rectangle holds edges, not a size: 40 plus 300 gives the right edge 340, and 50 plus 250
    // gives the bottom edge 300.
    EXPECT_EQ(frame.GetWindowRect(), (platform::RECT{40, 50, 340, 300}));
    EXPECT_EQ(journal_.lines,
              (std::vector<std::string>{"open document /tmp/sheet.qmox", "open document /tmp/sheet.qmox"}));
    frame.DestroyWindow();
}

// The application's view manager against the scripted test server.
class TovrikViewManagerServerTest : public HostedServerTest {
protected:
    TovrikViewManagerServerTest() { session_->manager = &manager_; }
    // The session belongs to the base class and outlives the manager, so the link is cut here.
    ~TovrikViewManagerServerTest() override { session_->manager = nullptr; }

    // One free template is enough for many images, because it is released again after each
    // opening.
    FakeViewShell shell_{journal_, {0}};
    TovrikViewManager manager_{shell_};
};

TEST_F(TovrikViewManagerServerTest, ImageCreateRequestOfTheServerOpensTheScreenInANewView) {
    LogOn();
    // The stock list arrives by messages after the logon. The server's request names a screen from
    // that list, so the test waits for a row first.
    ASSERT_TRUE(window_.PumpUntil([&] { return Host().GetStockImages().GetRowCount() > 0; }));
    ASSERT_TRUE(server_.SendImageCreateRequest(FixtureScreens::kQuoteScreen, FixtureScreens::kVersion, "Desk 7", ""));
    ASSERT_TRUE(window_.PumpUntil([&] { return !shell_.views.empty(); }));
    ClosingView& view = *shell_.views[0];
    // The view exists before its image does. The image id can be compared with the server's once
    // the view has become active.
    ASSERT_TRUE(PumpUntilActive(view));
    EXPECT_EQ(view.GetScreenId(), FixtureScreens::kQuoteScreen);
    EXPECT_TRUE(server_.HasImage(view.GetImageGuid()));
    const std::vector<TranscriptEntry> creates =
        server_.GetTranscript().Of(MessageType::kImageClientRequest, ImageRequestCode::CreateImage);
    // The server's request leads to exactly one create request from the client, and the name "Desk
    // 7" travels back in its body.
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_NE(creates[0].body.find("Desk 7"), std::string::npos) << creates[0].body;
}

// A server asking for image after image gets a bounded number of them opened; the rest are
// dropped, each with a log line.
TEST_F(TovrikViewManagerServerTest, AFloodOfCreateRequestsOpensABoundedNumberOfImages) {
    LogOn();
    ASSERT_TRUE(window_.PumpUntil([&] { return Host().GetStockImages().GetRowCount() > 0; }));
    testing::RecordingLogSink log;
    // Eight requests more than the limit, so the number of dropped ones is known in advance.
    constexpr int kFlood = ImageHost::kMaxUnaskedImages + 8;
    for (int i = 0; i < kFlood; ++i)
        ASSERT_TRUE(server_.SendImageCreateRequest(FixtureScreens::kQuoteScreen, FixtureScreens::kVersion,
                                                   "Desk " + std::to_string(i), ""));
    ASSERT_TRUE(window_.PumpUntil([&] { return log.Count("Image create request dropped") == 8u; }))
        << "waited for the dropped create requests to be logged";
    // With eight requests dropped, no more than the limit can still open. The count reached here
    // is therefore final and not a moment in passing.
    ASSERT_TRUE(window_.PumpUntil([&] {
        return shell_.views.size() == static_cast<size_t>(ImageHost::kMaxUnaskedImages);
    })) << "waited for the allowed images to open";
    // The longer text has to be found eight times as well, which ties each drop to a request for
    // opening a screen.
    EXPECT_EQ(log.Count("Image create request dropped: the server asked to open screen"), 8u);
}

TEST_F(TovrikViewManagerServerTest, ReportNamesEachFailedImageUnderTheServersHost) {
    LogOn();
    // This view is put into the manager's lists directly; its title and failure text become the
    // "T:" and "F" lines of the report.
    ClosingView failed(journal_, "failed", "");
    failed.SetTitle("T");
    failed.SetFailureText("F");
    manager_.AddFailedImage(&failed);
    clsWorkspaceImageConfiguration missing;
    missing.ScreenId = 7;
    missing.Version = 2;
    manager_.AddMissingImage(&missing);
    manager_.AddReCreatedImage(&failed);
    manager_.ReportRestoreFailures(0);
    ASSERT_EQ(window_.sent.size(), 1u);
    EXPECT_EQ(window_.sent[0].message, SessionNotice::kMessageBox);
    // The failed view and the absent screen follow each other in the order they were added. The
    // re-created image uses the same title T, and T occurs once, so being re-created adds no line
    // of its own.
    EXPECT_EQ(window_.sent[0].text, "The following Images could not be loaded\n on server 127.0.0.1:\nT:\nF\n"
                                    "SID:7:V2 Does not exist.\nServer Connection Restore Error");
    // Both lists are emptied by the report, so that the next one does not repeat old failures.
    EXPECT_TRUE(manager_.GetFailedImages().empty());
    EXPECT_TRUE(manager_.GetReCreatedImages().empty());

    // Nothing failed: no box, and the re-created list still empties.
    manager_.AddReCreatedImage(&failed);
    manager_.ReportRestoreFailures(0);
    EXPECT_EQ(window_.sent.size(), 1u);
    EXPECT_TRUE(manager_.GetReCreatedImages().empty());
}

} // namespace
} // namespace TheTovrik::testing
