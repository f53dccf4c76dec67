/*
 * Runs a logged-on session and its image host through opening, sharing, releasing, restoring and
 * timing out images, and through dynamic lists, with a scripted server answering. Results are read
 * in three places: the journal into which the views write lines, the server's transcript of
 * requests, and the notices and message types the window records. Replies take effect while the
 * window pumps, so a test first waits for a condition and only then compares. Server behaviour
 * such as holding, refusing or ignoring a request is armed before the call that sends it.
 */
#include "HostedSession.h"
#include "RecordingImageUI.h"
#include "SessionTestSupport.h"

#include "../platform/SettingsTestFolder.h"
#include "fields/DynamicListField.h"
#include "fields/FieldList.h"
#include "interface/KQInterfaceList.h"
#include "lists/StringMapping.h"
#include "net/ImageClientRequestMessage.h"
#include "net/Dispatcher.h"
#include "net/MessageTypes.h"
#include "platform/ThreadTaskQueue.h"
#include "session/CreateImageCommand.h"
#include "session/ImageCommandChains.h"
#include "session/ImageHost.h"
#include "session/ServerConnection.h"
#include "session/SessionWindow.h"
#include "support/FixtureScreens.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

namespace TheTovrik::testing {
namespace {

// The workstation's session and image host against the scripted test server.
class SessionScriptedServerTest : public ScriptedSessionTest {
protected:
    // A new image of the quote screen for the view, opened to the end.
    void OpenQuote(RecordingImageUI& view, const std::string& name) {
        // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test as well.
        ImageHost& host = session_->host;
        ASSERT_TRUE(host.AddImageUI(&view));
        ASSERT_TRUE(host.OpenNewImage(&view, quote_));
        // The space after 42 closes the number; without it a line with image 421 would match too.
        ASSERT_TRUE(PumpUntilJournal(name + ": image 42 "));
    }
    // Pumps until a journal line starts with the text.
    bool PumpUntilJournal(const std::string& start) {
        // Lines already in the journal count, so an old line ends the wait at once. A test that
        // waits for a repeated event clears the journal first.
        return window_.PumpUntil([&] { return journal_.HasLineStarting(start); });
    }
    // Filters the whole transcript on each call, so the result covers all creates since the server
    // started recording, not just the latest step.
    std::vector<TranscriptEntry> Creates() {
        return server_.GetTranscript().Of(MessageType::kImageClientRequest, ImageRequestCode::CreateImage);
    }

    // One journal takes the lines of all views in a test; the name at the start of each line tells
    // them apart, and the shared order shows what happened first.
    Journal journal_;
    ImageParameters quote_{FixtureScreens::kQuoteScreen, 0, FixtureScreens::kVersion, 0, "Quotes", ""};
};

TEST_F(SessionScriptedServerTest, ScreenNotCachedComesWithTheReplyAndIsCachedForTheNextOpen) {
    LogOn();
    ImageHost& host = session_->host;
    RecordingImageUI first(journal_, "first");
    ASSERT_NO_FATAL_FAILURE(OpenQuote(first, "first"));
    // The fixed index checks order as well as text: exactly six lines must come before this one,
    // so a journal line added or dropped earlier in the open fails here.
    EXPECT_EQ(journal_.lines[6], "first: image 42 " + first.GetImageGuid().GetText());

    EXPECT_EQ(host.GetUsedImages().GetImageState(&first), UsedImages::kActive);
    EXPECT_NE(session_->cache.FindByNumber(FixtureScreens::kQuoteScreen, FixtureScreens::kVersion), nullptr);
    EXPECT_TRUE(server_.HasImage(first.GetImageGuid()));
    EXPECT_EQ(first.GetRequestFlags(), 0);
    EXPECT_NE(std::find(journal_.lines.begin(), journal_.lines.end(), "first: load succeeded"),
              journal_.lines.end());
    EXPECT_NE(std::find(journal_.lines.begin(), journal_.lines.end(), "first: definition set"),
              journal_.lines.end());

    // The first view still has its image, and the screen is now in the cache, which is the
    // difference the two create requests must show.
    RecordingImageUI second(journal_, "second");
    ASSERT_NO_FATAL_FAILURE(OpenQuote(second, "second"));
    const std::vector<TranscriptEntry> creates = Creates();
    ASSERT_EQ(creates.size(), 2u) << server_.GetTranscript().Describe();
    // Only the create sent before the screen was cached may carry this flags text; the second one
    // must lack it.
    EXPECT_NE(creates[0].body.find("flags 0x10008"), std::string::npos) << creates[0].body;
    EXPECT_EQ(creates[1].body.find("flags 0x10008"), std::string::npos) << creates[1].body;

    // The full update after the open reaches the view.
    ASSERT_TRUE(PumpUntilJournal("second: full"));
}

TEST_F(SessionScriptedServerTest, ActiveListFromTheServerCarriesHostAbbreviationsAndOwnerChanges) {
    LogOn();
    ImageHost& host = session_->host;
    RecordingImageUI view(journal_, "view");
    ASSERT_NO_FATAL_FAILURE(OpenQuote(view, "view"));
    ActiveImages& active = host.GetActiveImages();
    int row = -1;
    // The row can arrive later than the open itself, so each try searches again and stores the
    // index; a negative index means not found yet. The checks below reuse the stored row.
    ASSERT_TRUE(window_.PumpUntil([&] { return (row = active.FindRowByGuid(view.GetImageGuid())) >= 0; }));
    EXPECT_EQ(active.GetString(row, active.HostMachineColumn()), "testhost");
    EXPECT_EQ(active.GetString(row, active.HostAbbreviationColumn()), "t");
    EXPECT_EQ(active.GetInt(row, active.ScreenIdColumn()), FixtureScreens::kQuoteScreen);

    // Taking the ownership changes the row's owner cells: the view hears of it once.
    journal_.lines.clear();
    ASSERT_TRUE(host.ToggleOwnership(&view, false));
    ASSERT_TRUE(PumpUntilJournal("view: owner "));
    // Waits for the ownership request to be finished, then pumps once more, so that a second owner
    // line still in the queue would be counted below.
    ASSERT_TRUE(window_.PumpUntil([&] { return view.GetOwnershipRequestCount() == 0; }));
    window_.Pump();
    EXPECT_EQ(active.GetString(row, active.OwnerNameColumn()), "trader");
    EXPECT_EQ(std::count(journal_.lines.begin(), journal_.lines.end(), "view: owner " + view.GetImageGuid().GetText()),
              1);
}

TEST_F(SessionScriptedServerTest, ViewReleasedWhileItsCreateIsPendingGetsNoCallAndTheImageIsClosed) {
    LogOn();
    ImageHost& host = session_->host;
    RecordingImageUI view(journal_, "view");
    ASSERT_TRUE(host.AddImageUI(&view));
    server_.HoldNext(MessageType::kImageClientRequest, ImageRequestCode::CreateImage);
    ASSERT_TRUE(host.OpenNewImage(&view, quote_));
    // Makes sure the server already has the create, so the release below really happens while the
    // request is pending.
    ASSERT_TRUE(server_.GetTranscript().WaitForMessages(MessageType::kImageClientRequest,
                                                        ImageRequestCode::CreateImage, 1));
    EXPECT_FALSE(host.ReleaseImage(&view));
    journal_.lines.clear();

    // Counts dispatched messages by type alone, whatever their request code, so the count is
    // compared with one taken just before the held reply is let go, not with zero.
    const auto replies = [&] {
        return std::count(window_.dispatchedTypes.begin(), window_.dispatchedTypes.end(),
                          MessageType::kImageClientRequest);
    };
    const auto before = replies();
    server_.ReleaseHeld();
    ASSERT_TRUE(window_.PumpUntil([&] { return replies() > before; }));
    ASSERT_TRUE(server_.GetTranscript().WaitForMessages(MessageType::kImageClientRequest,
                                                        ImageRequestCode::CloseImage, 1));
    window_.Pump();
    EXPECT_TRUE(journal_.lines.empty());
    EXPECT_EQ(host.GetUsedImages().GetImageState(&view), 0);
    // The close waits for its own answer only.
    EXPECT_TRUE(window_.PumpUntil([&] { return window_.session->GetPendingCount() == 0; }));
}

TEST_F(SessionScriptedServerTest, RestoreRefusedForAScreenConflictAsksAndCreatesWhenTheUserAgrees) {
    // 6 and 7 are the Yes and No results of a Windows message box. Both rounds share one session
    // and transcript, hence the resets and the count taken at the top.
    for (const intptr_t answer : {intptr_t{6}, intptr_t{7}}) {
        SCOPED_TRACE(answer);
        if (!window_.session->IsConnected(window_.session->GetConnectionId()))
            LogOn();
        window_.answer = [answer](uint32_t, uintptr_t) { return answer; };
        window_.sent.clear();
        journal_.lines.clear();
        const size_t createsBefore = Creates().size();
        RecordingImageUI view(journal_, "view");
        view.SetTitle("Quotes of the day");
        ImageHost& host = session_->host;
        ASSERT_TRUE(host.AddImageUI(&view));
        server_.RefuseNext(MessageType::kImageClientRequest, ImageRequestCode::RestoreImage, 0,
                           CreateImageCommand::kScreenIdConflict);
        GuidString gone;
        ASSERT_TRUE(
            (new RestoreImageCommandChain(&view, gone, quote_, true, host.GetCommandKey()))->Execute());
        // Yes: the view gets a new image of the screen. No: it closes with the restore's failure.
        ASSERT_TRUE(PumpUntilJournal(answer == 6 ? "view: image 42 " : "view: close"))
            << ::testing::PrintToString(journal_.lines) << server_.GetTranscript().Describe();

        // Comparing the whole vector also proves that the question was asked only once in this
        // round.
        EXPECT_EQ(window_.sent, (std::vector<Notice>{{SessionNotice::kMessageBox, 0,
                                                      "The image Quotes of the day cannot be restored.\n "
                                                      "Would you like to create it?"}}));
        EXPECT_NE(std::find(journal_.lines.begin(), journal_.lines.end(),
                            "view: end 3 Invalid Request Data. Create New Screen"),
                  journal_.lines.end());
        const bool closed =
            std::find(journal_.lines.begin(), journal_.lines.end(), "view: close") != journal_.lines.end();
        EXPECT_EQ(closed, answer != 6);
        // The count grows by one after Yes and stays the same after No, because the refused
        // restore is not a create.
        EXPECT_EQ(Creates().size(), createsBefore + (answer == 6 ? 1 : 0));
        EXPECT_EQ(host.GetUsedImages().GetImageState(&view),
                  answer == 6 ? UsedImages::kActive : UsedImages::kRegistered);
        // The view lives only for this round, so it is released and the queue pumped before it is
        // destroyed.
        host.ReleaseImage(&view);
        window_.Pump();
    }
}

// A restore the server takes and never answers waits its own long time-out, then fails as timed
// out as every request does: the lapse asks the window to fail it, and failing it tells the view,
// which closes with the failure.
TEST_F(SessionScriptedServerTest, ARestoreNobodyAnswersEndsAsTimedOutAndClosesItsView) {
    LogOn();
    RecordingImageUI view(journal_, "view");
    ImageHost& host = session_->host;
    ASSERT_TRUE(host.AddImageUI(&view));
    server_.LeaveNextUnanswered(MessageType::kImageClientRequest, ImageRequestCode::RestoreImage);
    ASSERT_TRUE((new RestoreImageCommandChain(&view, GuidString(), quote_, true, host.GetCommandKey()))->Execute());
    ASSERT_TRUE(server_.GetTranscript().WaitForMessages(MessageType::kImageClientRequest,
                                                        ImageRequestCode::RestoreImage, 1));
    window_.Pump();
    EXPECT_TRUE(window_.Only({SessionNotice::kCommandTimedOut}).empty());

    // The deadline passed, as the dispatcher's own check finds it.
    window_.session->GetDispatcher().ExpireTransactions(
        Dispatcher::NowSeconds() + RestoreImageCommandChain::kRestoreTimeout + 1, true);
    // The expiry check is given a time one second past the limit, so nothing really waits. The
    // notice must have arrived before front() is read, and its wParam names the command to fail.
    ASSERT_TRUE(window_.PumpUntil([&] { return !window_.Only({SessionNotice::kCommandTimedOut}).empty(); }));
    // What the main frame does with the notice.
    window_.session->FailCommand(static_cast<uint32_t>(window_.Only({SessionNotice::kCommandTimedOut}).front().wParam));
    ASSERT_TRUE(PumpUntilJournal("view: close")) << ::testing::PrintToString(journal_.lines);
    for (const char* line : {"view: end 3 Request Timed Out", "view: failure Request Timed Out"})
        EXPECT_NE(std::find(journal_.lines.begin(), journal_.lines.end(), line), journal_.lines.end())
            << line << ": " << ::testing::PrintToString(journal_.lines);
    EXPECT_EQ(window_.session->GetPendingCount(), 0u);
    host.ReleaseImage(&view);
    window_.Pump();
}

TEST_F(SessionScriptedServerTest, DynamicListsAreAskedForOnceAndFollowTheServersRows) {
    server_.SetRequestList(7, {{"Short Name", ListColumnType::kString}, {"Value", ListColumnType::kInt}},
                           {{std::string("EUR"), 1}, {std::string("USD"), 2}});
    LogOn();
    FieldList firstScreen(1);
    FieldList secondScreen(2);
    auto* first = new DynamicListField(5, &firstScreen);
    auto* second = new DynamicListField(5, &secondScreen);
    // The values are set before any list is known, so the texts can only come from the server's
    // rows: 2 gives USD and 1 gives EUR.
    first->SetIntValue(2);
    second->SetIntValue(1);
    first->SetListDataId(7);
    second->SetListDataId(7);
    ASSERT_TRUE(window_.PumpUntil([&] { return first->GetText() == "USD" && second->GetText() == "EUR"; }))
        << server_.GetTranscript().Describe();
    // Two fields on different screens use list 7, yet one request must serve both.
    EXPECT_EQ(server_.GetTranscript().Of(MessageType::kImageClientRequest, ImageRequestCode::ListRequest).size(),
              1u);

    // The lists end with the session; the fields keep their ids.
    session_.reset();
    EXPECT_EQ(first->GetDynamicList(), nullptr);
    EXPECT_EQ(first->GetListDataId(), 7);
}

} // namespace
} // namespace TheTovrik::testing
