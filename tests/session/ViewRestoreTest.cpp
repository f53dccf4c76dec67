/*
 * Drops a scripted server under open views and checks what becomes of them after the next logon:
 * reopened, attached to a shared image, restored, or reported and closed. The first fixture takes
 * a hosted session through the drop and the logon and then makes the restore's timer ticks itself
 * by calling CheckProgress(). Later tests fill the registry and the stock list by hand and need no
 * server. A restore has to be started and resumed, and begins its work once it has the lists or
 * has waited long enough for the active one. Meanwhile its view manager is filed in place of the
 * application's.
 */
#include "HostedServerTest.h"

#include "../util/ClockDriver.h"
#include "../util/RecordingLogSink.h"
#include "lists/StringMapping.h"
#include "net/ImageClientRequestMessage.h"
#include "net/MessageTypes.h"
#include "net/Dispatcher.h"
#include "session/ImageCommandChains.h"
#include "session/SessionWindow.h"
#include "session/ViewRestoreManager.h"
#include "util/NetworkStream.h"

#include <gtest/gtest.h>

#include <map>

namespace TheTovrik::testing {
namespace {

// After a restore without failures StatusTexts() must hold exactly this one line.
const std::string kAllRestored = "All images were restored on 127.0.0.1 successfully.";

// Views of the application's server through a drop of the scripted test server and the logon after.
class ViewRestoreTest : public HostedServerTest {
protected:
    // Registers the view, asks for the screen and pumps until the view is active. A failed ASSERT
    // leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as
    // well.
    void Open(ClosingView& view, int32_t screenId) {
        ASSERT_TRUE(Host().AddImageUI(&view));
        view.SetVersion(FixtureScreens::kVersion);
        ImageParameters parameters{screenId, 0, FixtureScreens::kVersion, 0, view.GetText(), ""};
        ASSERT_TRUE(Host().OpenNewImage(&view, parameters));
        ASSERT_TRUE(PumpUntilActive(view));
    }
    // The server drops the client (the script runs meanwhile); the session logs on again.
    void DropAndLogOnAgain(const std::function<void()>& whileAway) {
        // The notices of earlier logons stay recorded, so the wait below compares against this
        // count: with one logon noted so far it ends at two. Waiting for just any logon notice
        // would end at once.
        const size_t logons = window_.Only({SessionNotice::kLoggedOn}).size();
        // The images outlive this restart. A test that needs an image gone must kill it in its
        // callback.
        server_.Restart(RestartMode::KeepImages);
        ASSERT_TRUE(window_.PumpUntilNotice(SessionNotice::kConnectionLost, 0));
        // Runs after the loss has been noticed and before the clock is moved on, so whatever it
        // changes on the server or the views is in place when the session logs on again. An ASSERT
        // failing inside it leaves only the callback.
        whileAway();
        // The reconnect follows the shared manual clock, so the clock is stepped by 10 up to the
        // limit. The window is pumped at each check, since the logon notice is recorded only when
        // the window handles it.
        ASSERT_TRUE(AdvanceUntil(
            nettest::SharedManualClock(),
            [&] {
                window_.Pump();
                return window_.Only({SessionNotice::kLoggedOn}).size() == logons + 1;
            },
            10, nettest::kReconnectClockLimitMs))
            << "the second logon";
    }
    // Timer ticks of the restore until it has gone, the window's posts handled between them.
    bool TickUntilDone() {
        // No tick is made until both lists are in, so these tests do not depend on the bounded
        // wait for the active list. That list may rightly be empty, so it is asked whether it was
        // received, while the stock list must have rows.
        if (!window_.PumpUntil([&] {
                return Host().GetStockImages().GetRowCount() > 0 && Host().GetActiveImages().IsReceived();
            }))
            return false;
        // The cap of 200 ticks turns a restore that does not end into a failed test instead of a
        // hang. GetCurrent() is asked again after each tick because CheckProgress() may end the
        // restore, and a pointer kept from before would then be stale. Requests still open are
        // given time to be answered before the next tick.
        for (int tick = 0; tick < 200 && ServerConversationRestore::GetCurrent(); ++tick) {
            window_.Pump();
            ServerConversationRestore::GetCurrent()->CheckProgress();
            if (ServerConversationRestore::GetCurrent() && !window_.PumpUntil([&] { return OpeningCount() == 0; }))
                return false;
        }
        window_.Pump();
        // A restore still here has used up its ticks. Each view left on its list is reported with
        // its registry state, which tells a view still opening from one that was not dealt with.
        if (ServerConversationRestore* restore = ServerConversationRestore::GetCurrent()) {
            std::vector<ImageUI*> views;
            restore->GetRestoreManager()->CopyViewList(views);
            for (ImageUI* view : views)
                ADD_FAILURE() << view->GetTitle() << " in state " << Host().GetUsedImages().GetImageState(view)
                              << (restore->IsStarted() ? " (started)" : " (waiting)");
        }
        return !ServerConversationRestore::GetCurrent();
    }
    // Zero means that no view waits for an answer, whether its request succeeded or failed.
    int OpeningCount() {
        std::vector<ImageUI*> opening;
        Host().GetUsedImages().CollectImages(opening, UsedImages::kOpening);
        return static_cast<int>(opening.size());
    }
    std::vector<TranscriptEntry> Requests(int32_t code) {
        return server_.GetTranscript().Of(MessageType::kImageClientRequest, code);
    }
    // Keeps the attempt texts except those beginning with "Attempting". With position 0, rfind()
    // can match only at the very start, so the same word further on in a text does not drop it.
    std::vector<std::string> StatusTexts() {
        std::vector<std::string> texts;
        for (const Notice& notice : window_.Only({SessionNotice::kStatusText}))
            if (notice.wParam == SessionNotice::kTextAttempt && notice.text.rfind("Attempting", 0) != 0)
                texts.push_back(notice.text);
        return texts;
    }
};

// Three views meet three outcomes. The first image still runs and is opened again under its own
// GUID. The second was killed, but a shareable image with the same screen and information runs, so
// the view attaches to that. The third was killed too and its only match may not be shared, so the
// image is restored under its old GUID.
TEST_F(ViewRestoreTest, ReopensARunningImageAttachesToASharedOneAndRestoresTheGoneOne) {
    LogOn();
    ClosingView first(journal_, "first", "Desk A");
    ClosingView second(journal_, "second", "Desk B");
    ClosingView third(journal_, "third", "Desk C");
    ASSERT_NO_FATAL_FAILURE(Open(first, FixtureScreens::kQuoteScreen));
    ASSERT_NO_FATAL_FAILURE(Open(second, FixtureScreens::kQuoteScreen));
    ASSERT_NO_FATAL_FAILURE(Open(third, FixtureScreens::kChartScreen));
    const GuidString firstImage = first.GetImageGuid();
    const GuidString thirdImage = third.GetImageGuid();
    GuidString shared{0};
    GuidString unshared{0};

    DropAndLogOnAgain([&] {
        ServerConversationRestore* restore = ServerConversationRestore::GetCurrent();
        ASSERT_NE(restore, nullptr);
        // The restore's manager is filed as soon as the connection drops, not at the next logon,
        // so the swap can already be seen while the restore is idle.
        EXPECT_EQ(session_->manager, restore->GetRestoreManager()) << "filed as the server's view manager";
        EXPECT_FALSE(restore->IsRunning()) << "it waits for the next logon";
        std::vector<ImageUI*> views;
        restore->GetRestoreManager()->CopyViewList(views);
        EXPECT_EQ(views.size(), 3u);
        ASSERT_TRUE(server_.KillImage(second.GetImageGuid()));
        ASSERT_TRUE(server_.KillImage(thirdImage));
        // The same screen and information, one that may be shared and one that may not.
        unshared = server_.StartImage(FixtureScreens::kChartScreen, FixtureScreens::kVersion, "desk c", 0);
        // "DESK B" stands against the view's "Desk B", so the match has to ignore case. The last
        // argument is what sets the two images apart: 2 here lets the view attach, 0 above does
        // not.
        shared = server_.StartImage(FixtureScreens::kQuoteScreen, FixtureScreens::kVersion, "DESK B", 2);
    });
    ServerConversationRestore* restore = ServerConversationRestore::GetCurrent();
    ASSERT_NE(restore, nullptr);
    EXPECT_TRUE(restore->IsRunning());
    EXPECT_EQ(restore->GetInterval(), ServerConversationRestore::kInterval);
    ASSERT_TRUE(TickUntilDone());

    EXPECT_EQ(first.GetImageGuid(), firstImage);
    EXPECT_EQ(second.GetImageGuid(), shared);
    // Restoring keeps the identity of the image: the view has the GUID it had before the drop
    // although the server had killed that image.
    EXPECT_EQ(third.GetImageGuid(), thirdImage);
    for (ClosingView* view : {&first, &second, &third})
        EXPECT_EQ(Host().GetUsedImages().GetImageState(view), UsedImages::kActive) << view->GetTitle();
    // Two opens for three views: the surviving image and the shared one are opened, while the
    // third view goes out as a RestoreImage request and must not appear here.
    const std::vector<TranscriptEntry> opens = Requests(ImageRequestCode::OpenImage);
    ASSERT_EQ(opens.size(), 2u) << server_.GetTranscript().Describe();
    // The views go in the registry's order, which is not the order they were opened in.
    const std::string openBodies = opens[0].body + opens[1].body;
    EXPECT_NE(openBodies.find(firstImage.GetText()), std::string::npos) << openBodies;
    EXPECT_NE(openBodies.find(shared.GetText()), std::string::npos) << openBodies;
    const std::vector<TranscriptEntry> restores = Requests(ImageRequestCode::RestoreImage);
    ASSERT_EQ(restores.size(), 1u);
    EXPECT_NE(restores[0].body.find(thirdImage.GetText()), std::string::npos) << restores[0].body;
    EXPECT_TRUE(server_.HasImage(thirdImage));

    EXPECT_EQ(StatusTexts(), std::vector<std::string>{kAllRestored});
    EXPECT_TRUE(window_.sent.empty()) << "no message box";
    EXPECT_EQ(session_->manager, &application_) << "the application's manager is back";
    EXPECT_FALSE(first.closed || second.closed || third.closed);
}

TEST_F(ViewRestoreTest, EveryViewIsRestoredWhenAllImagesDiedAndTheActiveListIsEmpty) {
    LogOn();
    ClosingView first(journal_, "first", "Desk A");
    ClosingView second(journal_, "second", "Desk B");
    ASSERT_NO_FATAL_FAILURE(Open(first, FixtureScreens::kQuoteScreen));
    ASSERT_NO_FATAL_FAILURE(Open(second, FixtureScreens::kChartScreen));

    DropAndLogOnAgain([&] {
        for (const GuidString& image : server_.GetImageGuids())
            ASSERT_TRUE(server_.KillImage(image));
    });
    ASSERT_TRUE(window_.PumpUntil([&] { return Host().GetActiveImages().IsReceived(); }));
    EXPECT_EQ(Host().GetActiveImages().GetRowCount(), 0);
    // One tick is enough, because a list that arrived with no rows counts as received. Were it
    // taken for a missing one, the restore would go on waiting for kActiveListWaitTicks ticks.
    ServerConversationRestore::GetCurrent()->CheckProgress();
    EXPECT_TRUE(ServerConversationRestore::GetCurrent()->IsStarted()) << "an empty active list is a list";
    ASSERT_TRUE(TickUntilDone());

    // With no image running there is nothing to reopen or attach to, so both views ask for a
    // restore.
    EXPECT_EQ(Requests(ImageRequestCode::RestoreImage).size(), 2u);
    EXPECT_TRUE(server_.HasImage(first.GetImageGuid()));
    EXPECT_TRUE(server_.HasImage(second.GetImageGuid()));
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{kAllRestored});
}

TEST_F(ViewRestoreTest, AScreenNoLongerOfferedIsReportedInOneBoxAndItsViewClosed) {
    LogOn();
    ClosingView kept(journal_, "kept", "Desk A");
    ClosingView gone(journal_, "gone", "Desk B");
    ASSERT_NO_FATAL_FAILURE(Open(kept, FixtureScreens::kQuoteScreen));
    ASSERT_NO_FATAL_FAILURE(Open(gone, FixtureScreens::kChartScreen));

    DropAndLogOnAgain([&] {
        // The test kills no image here; that the screen is no longer in the stock list is enough
        // for its view to fail.
        ASSERT_TRUE(server_.RemoveStockScreen(FixtureScreens::kChartScreen, FixtureScreens::kVersion));
    });
    ASSERT_TRUE(TickUntilDone());

    ASSERT_EQ(window_.sent.size(), 1u);
    EXPECT_EQ(window_.sent[0].message, SessionNotice::kMessageBox);
    // The box joins the view's title and its failure text without adding a separator; the space
    // between them is the first character of the failure text. Only the failed view is named.
    EXPECT_EQ(window_.sent[0].text, "The folllowing images could not be opened\n on server 127.0.0.1:\nTitle gone"
                                    " SID 46 does not exists.\nServer Connection Restore Error");
    EXPECT_TRUE(gone.closed);
    EXPECT_EQ(gone.GetFailureText(), " SID 46 does not exists.");
    // State 0 is what the registry gives for a view it does not hold, so closing the view has also
    // taken it out.
    EXPECT_EQ(Host().GetUsedImages().GetImageState(&gone), 0);
    EXPECT_FALSE(kept.closed);
    EXPECT_EQ(Host().GetUsedImages().GetImageState(&kept), UsedImages::kActive);
    // A restore with failures is told by the box alone; the status line for complete success must
    // not appear beside it.
    EXPECT_TRUE(StatusTexts().empty());
}

// The user quits while the box of what could not be restored is up: the program's end takes the
// restore with it, in the box's own loop, and the restore that showed the box is not reached again.
TEST_F(ViewRestoreTest, TheProgramMayEndWhileTheBoxOfTheRestoreFailuresIsUp) {
    LogOn();
    ClosingView gone(journal_, "gone", "Desk B");
    ASSERT_NO_FATAL_FAILURE(Open(gone, FixtureScreens::kChartScreen));
    DropAndLogOnAgain([&] {
        ASSERT_TRUE(server_.RemoveStockScreen(FixtureScreens::kChartScreen, FixtureScreens::kVersion));
    });
    // The hook runs inside the sending of the box, so the restore is discarded while its own
    // CheckProgress() is still on the call stack. Whatever follows the box there must not touch
    // the restore's members. TickUntilDone() then finds GetCurrent() null and ends its loop.
    window_.onSend = [](uint32_t message, uintptr_t) {
        if (message == SessionNotice::kMessageBox)
            ServerConversationRestore::Discard();
    };
    ASSERT_TRUE(TickUntilDone());

    ASSERT_EQ(window_.sent.size(), 1u);
    EXPECT_EQ(window_.sent[0].message, SessionNotice::kMessageBox);
    EXPECT_TRUE(gone.closed);
    EXPECT_EQ(session_->manager, &application_) << "the application's manager is back";
}

TEST_F(ViewRestoreTest, AViewStillOpeningIsLoggedAndWaitedFor) {
    RecordingLogSink log;
    LogOn();
    ClosingView view(journal_, "view", "Desk A");
    ASSERT_NO_FATAL_FAILURE(Open(view, FixtureScreens::kQuoteScreen));
    DropAndLogOnAgain([] {});
    ASSERT_TRUE(window_.PumpUntil([&] { return Host().GetActiveImages().IsReceived(); }))
        << Host().GetActiveImages().GetRowCount() << " " << Host().GetStockImages().GetRowCount() << " "
        << Host().GetStockImages().IsReceived();
    // Must be set before the first tick, since that tick sends the OpenImage request. With the
    // answer held back the view stays in the opening state for as long as the test needs.
    server_.HoldNext(MessageType::kImageClientRequest, ImageRequestCode::OpenImage);
    ServerConversationRestore* restore = ServerConversationRestore::GetCurrent();
    restore->CheckProgress();
    ASSERT_TRUE(restore->IsStarted());
    EXPECT_EQ(Host().GetUsedImages().GetImageState(&view), UsedImages::kOpening);
    // The first tick began the restore; this one finds the view still opening. It logs the view
    // and one summary line, and leaves the same restore in place to be ticked again.
    restore->CheckProgress();
    EXPECT_EQ(ServerConversationRestore::GetCurrent(), restore);
    EXPECT_EQ(log.Count("Image  Title view is not handled"), 1u);
    EXPECT_EQ(log.Count("NOT ALL IMAGES ARE HANDLED "), 1u);

    // The restore sends its request before the server has necessarily read it. Releasing too early
    // could find nothing held and return 0, so the transcript is awaited first.
    ASSERT_TRUE(
        server_.GetTranscript().WaitForMessages(MessageType::kImageClientRequest, ImageRequestCode::OpenImage, 1));
    EXPECT_GT(server_.ReleaseHeld(), 0);
    ASSERT_TRUE(TickUntilDone());
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{kAllRestored});
}

TEST_F(ViewRestoreTest, AViewClosedDuringTheRestoreLeavesItsList) {
    LogOn();
    ClosingView closing(journal_, "closing", "Desk A");
    ClosingView other(journal_, "other", "Desk B");
    ASSERT_NO_FATAL_FAILURE(Open(closing, FixtureScreens::kQuoteScreen));
    ASSERT_NO_FATAL_FAILURE(Open(other, FixtureScreens::kQuoteScreen));
    // The view closes while the restore is idle between the two sessions. It has to leave the
    // restore's list at that moment, or the restore would later work on a view that is closed.
    DropAndLogOnAgain([&] { closing.CloseView(); });
    std::vector<ImageUI*> views;
    ServerConversationRestore::GetCurrent()->GetRestoreManager()->CopyViewList(views);
    EXPECT_EQ(views, std::vector<ImageUI*>{&other});
    ASSERT_TRUE(TickUntilDone());
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{kAllRestored});
}

// A screen opened on the new session while the restore waits for the lists (the logon's workspace
// load, the user) stays the session's: updates reach it and its edits go out, beside the view the
// restore brings back. Should that session go too before the restore begins, the screen comes back
// with the others.
class OpenedMeanwhileTest : public ViewRestoreTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OpenedMeanwhileTest, AScreenOpenedBeforeTheRestoreBeginsStaysLive) {
    const bool anotherOutage = GetParam();
    LogOn();
    ClosingView kept(journal_, "kept", "Desk A");
    ClosingView opened(journal_, "opened", "Desk B");
    ASSERT_NO_FATAL_FAILURE(Open(kept, FixtureScreens::kQuoteScreen));
    // No tick is made between this logon and the opening of the second view, so the restore exists
    // but has not begun. That gap is what the test is about.
    ASSERT_NO_FATAL_FAILURE(DropAndLogOnAgain([] {}));
    ServerConversationRestore* restore = ServerConversationRestore::GetCurrent();
    ASSERT_NE(restore, nullptr);
    ASSERT_FALSE(restore->IsStarted());
    ASSERT_NO_FATAL_FAILURE(Open(opened, FixtureScreens::kQuoteScreen));
    if (anotherOutage) {
        ASSERT_NO_FATAL_FAILURE(DropAndLogOnAgain([] {}));
        // The second drop must not replace the restore: a new one would lose the views that the
        // first is still waiting to bring back.
        ASSERT_EQ(ServerConversationRestore::GetCurrent(), restore) << "the same restore waits longer";
    }
    ASSERT_TRUE(TickUntilDone());

    for (ClosingView* view : {&kept, &opened})
        EXPECT_EQ(Host().GetUsedImages().GetImageState(view), UsedImages::kActive) << view->GetTitle();
    // Being active in the registry is not enough, so both directions are tried on the view opened
    // meanwhile: a change from the server has to reach its journal, and an edit of its own has to
    // be accepted.
    ASSERT_TRUE(server_.SetFieldValue(opened.GetImageGuid(), FixtureScreens::kBidField, 99.5));
    ASSERT_TRUE(server_.SendIncrementalUpdate(opened.GetImageGuid()));
    EXPECT_TRUE(window_.PumpUntil([&] { return journal_.HasLineStarting("opened: incremental"); }))
        << "the server's update of the screen opened meanwhile";
    // An empty stream will do, since only the acceptance of the edit is checked and not its
    // contents.
    NetworkStream values;
    EXPECT_TRUE(Host().ManualUpdate(&opened, values)) << "its edit goes to the server";
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{kAllRestored});
    // Each restored view is opened again on the image it had, which outlived the server's restart.
    std::string opens;
    for (const TranscriptEntry& open : Requests(ImageRequestCode::OpenImage))
        opens += open.body + "\n";
    EXPECT_NE(opens.find(kept.GetImageGuid().GetText()), std::string::npos) << opens;
    // One comparison covers both parameters. Without another outage the opened screen was not
    // lost, so no OpenImage request may name its GUID; after one it is reopened like the rest, so
    // a request must.
    EXPECT_EQ(opens.find(opened.GetImageGuid().GetText()) != std::string::npos, anotherOutage) << opens;
}

INSTANTIATE_TEST_SUITE_P(Restore, OpenedMeanwhileTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Replaces the index in the test's name, giving
                             // Restore/OpenedMeanwhileTest.AScreenOpenedBeforeTheRestoreBeginsStaysLive/ThroughAnotherOutage
                             // for true. GoogleTest needs these names to be unique and free of
                             // spaces.
                             return info.param ? "ThroughAnotherOutage" : "OnTheNewSession";
                         });

// Two views of one image that went with the server: each view's restore asks for it, and each
// request lapses or is answered on its own. The server answers the second view's and never the
// first's: the first waits its own long time-out, then fails as timed out and the box names it
// and closes it, whether it would have gone at once or kept showing its requests a while; the
// second view, live on the same image, stays open.
class LapsedRestoreTest : public ViewRestoreTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LapsedRestoreTest, TwoViewsOfOneGoneImageAreEachRestoredOrToldOnTheirOwn) {
    RecordingLogSink log;
    LogOn();
    ClosingView first(journal_, "first", "Desk A");
    ClosingView second(journal_, "second", "Desk A");
    first.showsRequests = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(first, FixtureScreens::kQuoteScreen));
    const GuidString image = first.GetImageGuid();
    ASSERT_TRUE(Host().AddImageUI(&second));
    // Attaches to the image already running instead of opening another, so both views hold one
    // GUID and the later restore has two views asking for the same image.
    ASSERT_TRUE(Host().OpenImageFromList(&second, image));
    ASSERT_TRUE(PumpUntilActive(second));
    ASSERT_EQ(second.GetImageGuid(), image);

    DropAndLogOnAgain([&] {
        ASSERT_TRUE(server_.KillImage(image));
        // Exactly one RestoreImage request is swallowed, and the checks below expect it to be the
        // first view's. The next one is answered as usual and brings the second view back.
        server_.LeaveNextUnanswered(MessageType::kImageClientRequest, ImageRequestCode::RestoreImage);
    });
    ASSERT_TRUE(window_.PumpUntil([&] { return Host().GetActiveImages().IsReceived(); }));
    ServerConversationRestore* restore = ServerConversationRestore::GetCurrent();
    restore->CheckProgress();
    ASSERT_TRUE(restore->IsStarted());
    // Two requests must arrive although they name one image: the restore does not merge them,
    // which is why one can lapse while the other succeeds.
    ASSERT_TRUE(server_.GetTranscript().WaitForMessages(MessageType::kImageClientRequest,
                                                        ImageRequestCode::RestoreImage, 2));
    ASSERT_TRUE(PumpUntilActive(second));
    EXPECT_EQ(Host().GetUsedImages().GetImageState(&first), UsedImages::kOpening);
    restore->CheckProgress();
    EXPECT_EQ(log.Count("Image  Title first is not handled"), 1u);

    // The first restore's deadline passed, as the dispatcher's own check finds it; the main frame
    // hands the notice back.
    window_.session->GetDispatcher().ExpireTransactions(
        Dispatcher::NowSeconds() + RestoreImageCommandChain::kRestoreTimeout + 1, true);
    // The deadline was passed to the dispatcher as a time one second beyond the restore's own
    // time-out, so the test does not really wait. The notice still has to come through the
    // window's queue.
    ASSERT_TRUE(window_.PumpUntil([&] { return !window_.Only({SessionNotice::kCommandTimedOut}).empty(); }));
    // The notice's wParam identifies the lapsed command, and failing it is left to whoever
    // receives the notice. Without this call the first view would stay opening and the ticks would
    // not end the restore.
    window_.session->FailCommand(static_cast<uint32_t>(window_.Only({SessionNotice::kCommandTimedOut}).front().wParam));
    ASSERT_TRUE(TickUntilDone());

    EXPECT_EQ(log.Count("Request Timed Out: "), 1u);
    EXPECT_EQ(log.Count("Image  Title first is not handled"), 1u) << "no longer waited for once it lapsed";
    EXPECT_TRUE(StatusTexts().empty()) << ::testing::PrintToString(StatusTexts());
    ASSERT_EQ(window_.sent.size(), 1u);
    // This failure text has no leading space, so it follows the title directly in the box.
    EXPECT_EQ(window_.sent[0].text, "The folllowing images could not be opened\n on server 127.0.0.1:\nTitle first"
                                    "Request Timed Out\nServer Connection Restore Error");
    EXPECT_TRUE(first.closed);
    EXPECT_FALSE(second.closed);
    EXPECT_EQ(Host().GetUsedImages().GetImageState(&second), UsedImages::kActive);
    EXPECT_EQ(second.GetImageGuid(), image);
    first.GoAway();
}

INSTANTIATE_TEST_SUITE_P(FirstViewGoes, LapsedRestoreTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "AfterShowingItsRequests" : "AtOnce";
                         });

// Makes a view look as if its screen were open, without a server: it gets an image, screen and
// version, is registered and then marked active. The view must be registered before its state can
// be set.
void ShowOn(ImageHost& host, ClosingView& view, int32_t screenId, int32_t version) {
    const GuidString image;
    view.SetImage(screenId, &image.GetGuid());
    view.SetVersion(version);
    ASSERT_TRUE(host.AddImageUI(&view));
    ASSERT_TRUE(host.GetUsedImages().SetImageState(&view, UsedImages::kActive));
}

// Adds one offered screen to the host's stock list. Both cells are written before EndInsertRow(),
// and the whole change sits between BeginUpdate() and EndUpdate(). The active list is left alone,
// so a restore that relies on this helper has stock rows but no active list and must sit out the
// bounded wait.
void OfferOn(ImageHost& host, int32_t screenId, int32_t version) {
    StockImages& stock = host.GetStockImages();
    stock.BeginUpdate();
    const int row = stock.InsertRows(-1, 1);
    stock.UpdateInt(screenId, row, stock.ScreenIdColumn());
    stock.UpdateInt(version, row, stock.VersionColumn());
    stock.EndInsertRow(row);
    stock.EndUpdate();
}

// Without a session: the restore's own rules.
class RestoreRulesTest : public ::testing::Test {
protected:
    // The initialiser reads cacheFolder_, which therefore has to stay declared before directory_.
    // The body runs when all members exist, so application_ can be filed although it is declared
    // later.
    RestoreRulesTest() : directory_(cacheFolder_.Folder() + "/cache") { directory_.manager = &application_; }
    // The current restore is held statically and not by the fixture, so one left over from a test
    // would carry into the next.
    ~RestoreRulesTest() override { ServerConversationRestore::Discard(); }

    void OfferScreen(int32_t screenId, int32_t version) { OfferOn(directory_.host, screenId, version); }
    void Show(ClosingView& view, int32_t screenId, int32_t version) {
        ASSERT_NO_FATAL_FAILURE(ShowOn(directory_.host, view, screenId, version));
    }

    platform::testing::SettingsTestFolder cacheFolder_;
    HostedSession directory_;
    BaseViewManager application_{ImageHost::kApplicationServer};
    Journal journal_;
};

TEST_F(RestoreRulesTest, NoViewsNoRestore) {
    // With an empty registry Start() makes no restore, so Resume() and Pause() have nothing to act
    // on and return false, and the application's manager stays filed.
    EXPECT_FALSE(ServerConversationRestore::Start());
    EXPECT_EQ(ServerConversationRestore::GetCurrent(), nullptr);
    EXPECT_FALSE(ServerConversationRestore::Resume());
    EXPECT_FALSE(ServerConversationRestore::Pause());
    EXPECT_EQ(directory_.manager, &application_);
}

// The application's view manager as far as opening goes: each open is written down.
class RecordingOpens final : public BaseViewManager {
public:
    RecordingOpens() : BaseViewManager(ImageHost::kApplicationServer) {}
    // Each open becomes one line of text, here for example "stock 42 1 Walk", so a test can
    // compare the kind, the arguments and the order of all opens at once. Returning true tells the
    // caller that the open succeeded.
    bool OpenStockImage(int screenId, int version, int, int, bool, const char* name, const std::string&) override {
        opened.push_back("stock " + std::to_string(screenId) + " " + std::to_string(version) + " " + name);
        return true;
    }
    bool OpenImageWithValues(int screenId, int version, const StringMapping&, bool) override {
        opened.push_back("values " + std::to_string(screenId) + " " + std::to_string(version));
        return true;
    }
    bool ActivateImageByGuid(const GuidString& image, bool) override {
        opened.push_back("activate " + image.GetText());
        return true;
    }
    std::vector<std::string> opened;
};

// While the restore is the server's view manager, what the user or the server opens (a shortcut,
// an image's command, the server's image create request) goes to the manager it stands in for.
TEST_F(RestoreRulesTest, WhatIsOpenedWhileTheRestoreRunsGoesToTheManagerItStandsIn) {
    RecordingOpens opens;
    directory_.manager = &opens;
    ClosingView view(journal_, "view", "Desk A");
    ASSERT_NO_FATAL_FAILURE(Show(view, 9, 3));
    ASSERT_TRUE(ServerConversationRestore::Start());
    // The calls below go through the manager found in the directory, as callers elsewhere would
    // make them, and not to the recording one directly.
    BaseViewManager* filed = directory_.manager;
    ASSERT_EQ(filed, ServerConversationRestore::GetCurrent()->GetRestoreManager());
    const GuidString image(7);
    EXPECT_TRUE(filed->OpenStockImage(42, 1, 0, 0, true, "Walk", ""));
    EXPECT_TRUE(filed->OpenImageWithValues(43, 2, StringMapping(), true));
    EXPECT_TRUE(filed->ActivateImageByGuid(image, true));
    EXPECT_EQ(opens.opened,
              (std::vector<std::string>{"stock 42 1 Walk", "values 43 2", "activate " + image.GetText()}));
    // The restore puts back the manager it stood in for, and that one is local to this test.
    // Discarding here does so while it still exists; left to the fixture's destructor, it would
    // happen after the local had gone.
    ServerConversationRestore::Discard();
    EXPECT_EQ(directory_.manager, &opens);
}

TEST_F(RestoreRulesTest, WithoutTheActiveListTheRestoreStartsAfterABoundedWait) {
    ClosingView view(journal_, "view", "Desk A");
    ASSERT_NO_FATAL_FAILURE(Show(view, 9, 3));
    ASSERT_TRUE(ServerConversationRestore::Start());
    // Start() only creates the restore and files its manager; it has to be resumed before its
    // ticks count for anything.
    ASSERT_TRUE(ServerConversationRestore::Resume());
    ServerConversationRestore* restore = ServerConversationRestore::GetCurrent();
    // No stock rows: the restore waits however long it takes.
    for (int tick = 0; tick < 2 * ServerConversationRestore::kActiveListWaitTicks; ++tick)
        restore->CheckProgress();
    // Twice the wait has gone by without effect, so ticks made without stock rows do not count
    // towards it. The count begins only once a screen is offered.
    EXPECT_FALSE(restore->IsStarted());

    OfferScreen(9, 4);
    // With a wait of N ticks this loop makes N - 1 of them, which must not be enough. The single
    // tick after it is the Nth and begins the restore without the active list.
    for (int tick = 1; tick < ServerConversationRestore::kActiveListWaitTicks; ++tick)
        restore->CheckProgress();
    EXPECT_FALSE(restore->IsStarted());
    restore->CheckProgress();
    EXPECT_TRUE(restore->IsStarted());
    // Version 3 is gone, version 4 offered: the view takes it.
    EXPECT_EQ(view.GetVersion(), 4);
}

// As the program closes, a restore that has every answer tells what it found at once, without
// waiting for its next tick; one still waiting for the lists or for an answer is left as it is.
TEST_F(RestoreRulesTest, AtTheCloseOnlyARestoreWithEveryAnswerTellsItNow) {
    ClosingView view(journal_, "view", "Desk A");
    ASSERT_NO_FATAL_FAILURE(Show(view, 9, 3));
    OfferScreen(9, 3);
    ASSERT_TRUE(ServerConversationRestore::Start());
    ASSERT_TRUE(ServerConversationRestore::Resume());
    ServerConversationRestore* restore = ServerConversationRestore::GetCurrent();
    // No tick has been made and the active list has not come, so nothing is answered yet. The call
    // must neither begin the restore nor end it.
    ServerConversationRestore::TellIfAnswered();
    ASSERT_EQ(ServerConversationRestore::GetCurrent(), restore);
    EXPECT_FALSE(restore->IsStarted()) << "begun as the program closes";

    for (int tick = 0; tick < ServerConversationRestore::kActiveListWaitTicks; ++tick)
        restore->CheckProgress();
    ASSERT_TRUE(restore->IsStarted());
    UsedImages& used = directory_.host.GetUsedImages();
    // The state is set by hand in place of a real request: opening stands for one whose answer is
    // still to come.
    ASSERT_TRUE(used.SetImageState(&view, UsedImages::kOpening));
    ServerConversationRestore::TellIfAnswered();
    EXPECT_EQ(ServerConversationRestore::GetCurrent(), restore) << "told with an answer still to come";

    // Registered is neither opening nor active: the request is over even though the screen did not
    // come up. That counts as an answer, so the call reports and ends the restore.
    ASSERT_TRUE(used.SetImageState(&view, UsedImages::kRegistered));
    ServerConversationRestore::TellIfAnswered();
    EXPECT_EQ(ServerConversationRestore::GetCurrent(), nullptr);
}

TEST_F(RestoreRulesTest, ScreenGoneInEveryVersionIsAFailureTheOthersStillRestore) {
    ClosingView gone(journal_, "gone", "Desk A");
    ClosingView kept(journal_, "kept", "Desk B");
    ASSERT_NO_FATAL_FAILURE(Show(gone, 9, 3));
    ASSERT_NO_FATAL_FAILURE(Show(kept, 12, 1));
    OfferScreen(12, 1);
    ViewRestoreManager manager({&gone, &kept}, ImageHost::kApplicationServer);
    directory_.manager = &manager;
    // Empties the registry, as if the session had gone, while the manager keeps its own list of
    // views. The state checked at the end shows that RestoreViews() registers even the view that
    // fails.
    directory_.host.GetUsedImages().RemoveAll();
    EXPECT_FALSE(manager.RestoreViews());
    std::vector<ViewRestoreManager::FAILED_DATA> failures;
    EXPECT_TRUE(manager.CollectRestoreData(failures));
    // The number of failures is left open, and only the first is examined. It belongs to the view
    // given first to the manager.
    ASSERT_FALSE(failures.empty());
    EXPECT_EQ(failures[0].name, "Title gone");
    EXPECT_EQ(failures[0].imageGuid, gone.GetImageGuid());
    EXPECT_EQ(failures[0].text, " SID 9 does not exists.");
    EXPECT_EQ(directory_.host.GetUsedImages().GetImageState(&gone), UsedImages::kRegistered);
    // The restore manager is local to this test, so the application's has to be filed again before
    // it goes out of scope, or the directory would keep a pointer to a destroyed object.
    directory_.manager = &application_;
}

TEST_F(RestoreRulesTest, AViewDroppedWithItsStatusShownLeavesTheRestoreAsAFailure) {
    ClosingView dropped(journal_, "dropped", "Desk A");
    ClosingView kept(journal_, "kept", "Desk B");
    ASSERT_NO_FATAL_FAILURE(Show(dropped, 12, 1));
    ASSERT_NO_FATAL_FAILURE(Show(kept, 12, 1));
    // Registered with a failure text is how a view looks after its request has failed while it
    // still shows that status.
    ASSERT_TRUE(directory_.host.GetUsedImages().SetImageState(&dropped, UsedImages::kRegistered));
    dropped.SetFailureText("Screen not available");
    ViewRestoreManager manager({&dropped, &kept}, ImageHost::kApplicationServer);
    directory_.manager = &manager;
    ImageHostViewServices services(&directory_.host);
    // A view closing while its request status shows leaves the registry by itself.
    services.DropImageUI(&dropped);
    std::vector<ImageUI*> views;
    manager.CopyViewList(views);
    EXPECT_EQ(views, std::vector<ImageUI*>{&kept});
    std::vector<ViewRestoreManager::FAILED_DATA> failures;
    ASSERT_TRUE(manager.CollectRestoreData(failures));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].name, "Title dropped");
    EXPECT_EQ(failures[0].text, "Screen not available");
    EXPECT_EQ(directory_.host.GetUsedImages().GetImageState(&dropped), 0);
    directory_.manager = &application_;
}

// Two servers without sessions, the application's and a second one, each with its image host and
// view manager.
class TwoServers final : public ServerConnectionDirectory {
public:
    static constexpr ServerKey kFirst = ImageHost::kApplicationServer;
    static constexpr ServerKey kSecond{2, 0};

    // Installed when the hosts and the map already exist, and removed in the destructor's body,
    // which runs before they are destroyed. A lookup through the installed directory therefore
    // does not meet a host that is gone.
    explicit TwoServers(const std::string& cacheFolder) : cache(cacheFolder, false) { Install(this); }
    ~TwoServers() override { Install(nullptr); }
    CommandConnection* GetServerConnection(const ServerKey& key) override { return Host(key).GetConnection(); }
    ImageHost* GetImageHost(const ServerKey& key) override { return &Host(key); }
    KQInterfaceList& GetInterfaceCache() override { return cache; }
    // Indexing the map files a null for a key not seen before, so a server without a manager gives
    // nullptr.
    BaseViewManager* GetViewManager(const ServerKey& key) override { return managers[key]; }
    void SetViewManager(BaseViewManager* next, const ServerKey& key) override { managers[key] = next; }
    // Every key other than kSecond gives the first host, including (0, 0), which the restore
    // reports before it is given a current server.
    ImageHost& Host(const ServerKey& key) { return key == kSecond ? second : first; }

    KQInterfaceList cache;
    ImageHost first;
    ImageHost second;
    std::map<ServerKey, BaseViewManager*> managers;
};

// The per-server form works only the current server's manager, stops its timer at the end and
// stays; its registration goes with it.
TEST(MultiServerRestoreTest, OnlyTheCurrentServersViewsAreRestoredAndTheTimerStopsAtTheEnd) {
    platform::testing::SettingsTestFolder cacheFolder;
    TwoServers servers(cacheFolder.Folder() + "/cache");
    Journal journal;
    ClosingView onFirst(journal, "first", "Desk A");
    ClosingView onSecond(journal, "second", "Desk B");
    ASSERT_NO_FATAL_FAILURE(ShowOn(servers.first, onFirst, 12, 1));
    ASSERT_NO_FATAL_FAILURE(ShowOn(servers.second, onSecond, 9, 3));
    // The second server offers screens, but no longer screen 9.
    OfferOn(servers.first, 12, 1);
    OfferOn(servers.second, 12, 1);
    ViewRestoreManager firstManager({&onFirst}, TwoServers::kFirst);
    ViewRestoreManager secondManager({&onSecond}, TwoServers::kSecond);
    BaseViewManager application(TwoServers::kFirst);
    servers.managers[TwoServers::kFirst] = &application;
    servers.managers[TwoServers::kSecond] = &secondManager;
    {
        MultiServerConversationRestore restore;
        EXPECT_FALSE(restore.IsRunning()) << "idle until it is given work";
        EXPECT_EQ(restore.GetCurrentServer(), ServerKey(0, 0));
        // Both servers get a manager, but only the current server's is worked. The first is there
        // to show that its views are left alone.
        restore.SetRestoreManager(TwoServers::kFirst, &firstManager);
        restore.SetRestoreManager(TwoServers::kSecond, &secondManager);
        restore.SetCurrentServer(TwoServers::kSecond);
        restore.Resume();
        EXPECT_TRUE(restore.IsRunning());
        // Again one tick short of the wait, for neither server has received an active list; the
        // tick after the check is the one that begins the restore.
        for (int tick = 1; tick < ServerConversationRestore::kActiveListWaitTicks; ++tick)
            restore.CheckProgress();
        EXPECT_FALSE(restore.IsStarted()) << "waiting for the active list";
        restore.CheckProgress();
        ASSERT_TRUE(restore.IsStarted());
        // Screen 9 is not offered, so the second view fails without any request and falls back to
        // registered. Had the first server been worked too, its view would no longer be active.
        EXPECT_EQ(servers.second.GetUsedImages().GetImageState(&onSecond), UsedImages::kRegistered);
        EXPECT_EQ(servers.first.GetUsedImages().GetImageState(&onFirst), UsedImages::kActive) << "not the current server";
        // No view is opening, so the next tick finds the work finished and stops the timer. The
        // object itself remains, unlike the single-server form, where GetCurrent() becomes null.
        restore.CheckProgress();
        EXPECT_FALSE(restore.IsRunning());
        std::vector<ViewRestoreManager::FAILED_DATA> failures;
        ASSERT_TRUE(secondManager.CollectRestoreData(failures));
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].text, " SID 9 does not exists.");
        std::vector<ViewRestoreManager::FAILED_DATA> none;
        EXPECT_FALSE(firstManager.CollectRestoreData(none));
    }
    // The block above ended the restore's life, and that cleared the second server's entry. It
    // becomes null and does not go back to an earlier manager; the first server's entry still
    // names the application's.
    EXPECT_EQ(servers.managers[TwoServers::kSecond], nullptr);
    EXPECT_EQ(servers.managers[TwoServers::kFirst], &application);
}

// Takes the session's notices in place of a window.
class RecordingSink final : public ConnectionNotifySink {
public:
    struct Note {
        uint32_t message;
        std::string text;
        intptr_t extra;
    };
    // A wParam that is not zero is read as the address of a std::string, so this sink suits only
    // notices that carry text that way. The text is copied, which keeps the note valid after the
    // sender's string has gone.
    void Notify(uint32_t message, uintptr_t wParam, intptr_t, intptr_t reserved) override {
        notes.push_back({message, wParam ? *reinterpret_cast<const std::string*>(wParam) : std::string(), reserved});
    }
    std::vector<Note> notes;
};

TEST(RestoreReportTest, WithoutAWindowTheFailureBoxGoesToTheSinkWithTheExtraArgumentOne) {
    platform::testing::SettingsTestFolder cacheFolder;
    TwoServers servers(cacheFolder.Folder() + "/cache");
    RecordingSink sink;
    // The null window is the point of the test: with only a sink to turn to, the report must
    // arrive there.
    ASSERT_NE(servers.first.CreateConnection(nullptr, &sink), nullptr);
    BaseViewManager application(TwoServers::kFirst);
    Journal journal;
    ClosingView failed(journal, "failed", "Desk A");
    failed.SetFailureText("Gone");
    application.AddFailedImage(&failed);
    application.ReportRestoreFailures(0);
    ASSERT_EQ(sink.notes.size(), 1u);
    EXPECT_EQ(sink.notes[0].message, SessionNotice::kMessageBox);
    EXPECT_EQ(sink.notes[0].extra, 1);
    // Only the end of the text is compared. This report puts a colon and a line break between
    // title and failure text, whereas the restore's own box joins them directly.
    EXPECT_NE(sink.notes[0].text.find("Title failed:\nGone\nServer Connection Restore Error"), std::string::npos)
        << sink.notes[0].text;
    // The connection was given the sink's address, and the sink, declared after the servers, is
    // destroyed before them. Ending the connection here keeps it from outliving its sink.
    servers.first.DestroyConnection();
}

} // namespace
} // namespace TheTovrik::testing
