#include "CommandTestSupport.h"
#include "SessionTestSupport.h"

#include "../net/FaultProxy.h"
#include "../util/ClockDriver.h"
#include "../util/RecordingLogSink.h"
#include "net/TCPSocket.h"
#include "platform/ThreadTaskQueue.h"
#include "platform/WallClock.h"
#include "platform/gui/GuiTimerQueue.h"
#include "session/ChangePasswordCommand.h"
#include "session/ListRequestCommand.h"
#include "session/SimpleImageCommand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace TheTovrik::testing {
namespace {

PasswordDigest DigestOf(std::string password) {
    return PasswordDigest(password, 0);
}

std::vector<uint8_t> BytesOf(const PasswordDigest& digest) {
    return std::vector<uint8_t>(digest.GetDigest(), digest.GetDigest() + digest.GetLength());
}

const GuidString kFirstGuid = [] {
    GuidString guid;
    guid.SetFromString("6b2e0a11-42c4-4f5e-9d1a-0c3f5e7a9b21");
    return guid;
}();
const GuidString kSecondGuid = [] {
    GuidString guid;
    guid.SetFromString("0d9c4f3a-7e21-4b6d-8a55-93e1c2b4f607");
    return guid;
}();

// A request for a list, told to the journal when it ends.
ListRequestCommand* ListRequest(Journal& journal, int32_t listId) {
    auto* command = new ListRequestCommand(listId, ServerKey(1, 0));
    command->SetNotification(
        std::make_unique<RecordingNotification>(journal, "list" + std::to_string(listId)));
    return command;
}

// The workstation's session against a logon server on the loopback interface. The test thread is
// the window thread; the GUI timers and the framework's timers run on the shared manual clock.
class SessionLoopbackTest : public ::testing::Test {
protected:
    SessionLoopbackTest() { Configure(); }
    ~SessionLoopbackTest() override {
        directory_.reset();
        session_.reset();
        // The completions of the last writes this thread issued.
        platform::ThreadTaskQueue::Current().RunPending();
    }

    void Configure() {
        folder_.WriteUser(QuietApplication() + LoopbackBank("Loop", server_.GetListenPort()));
    }
    ServerConnection& Make() {
        directory_.reset();
        session_.reset();
        platform::ThreadTaskQueue::Current().RunPending();
        window_ = std::make_unique<FakeSessionWindow>();
        session_ = std::make_unique<ServerConnection>(window_.get(), nullptr);
        window_->session = session_.get();
        session_->SetImageSink(&images_);
        directory_ = std::make_unique<SessionDirectory>(*session_);
        return *session_;
    }
    // Connects and waits for the logon's outcome.
    void LogOn(const std::string& user = "jane") {
        session_->SetLogon(user, DigestOf("secret"));
        ASSERT_TRUE(session_->Connect(-1, 0));
        ASSERT_TRUE(window_->PumpUntil([&] {
            const std::vector<Notice> status = window_->Only({SessionNotice::kLogonStatus});
            return window_->Has(SessionNotice::kLoggedOn, 0) ||
                   (!status.empty() && status.back().wParam > LogonStatus::kPrompted);
        }));
    }
    // Advances the clock past a GUI timer's deadline and fires what is due.
    void RunGuiTimers(int64_t ms) {
        nettest::SharedManualClock().Advance(ms);
        platform::GuiTimerQueue::Instance().RunDue();
        window_->Pump();
    }

    platform::ScopedClock installedClock_{nettest::SharedManualClock()};
    ServerBankTestFolder folder_;
    // A test's log that the server's threads may still write to as they close their side: it goes
    // after the server.
    std::unique_ptr<RecordingLogSink> log_;
    LoopbackLogonServer server_;
    RecordingImageSink images_;
    std::unique_ptr<FakeSessionWindow> window_;
    std::unique_ptr<ServerConnection> session_;
    std::unique_ptr<SessionDirectory> directory_;
};

TEST_F(SessionLoopbackTest, AcceptedLogonTellsTheWindowEachStep) {
    Make();
    LogOn();

    EXPECT_EQ(window_->Only({SessionNotice::kLogonStatus, SessionNotice::kConnectionState,
                             SessionNotice::kLoggedOn, SessionNotice::kLinkIndicator}),
              (std::vector<Notice>{
                  {SessionNotice::kLinkIndicator, 2, ""},
                  {SessionNotice::kLogonStatus, LogonStatus::kAttempting, ""},
                  {SessionNotice::kLinkIndicator, 1, ""},
                  {SessionNotice::kConnectionState, ConnectionState::kConnected, ""},
                  {SessionNotice::kLogonStatus, LogonStatus::kPrompted, ""},
                  {SessionNotice::kLinkIndicator, 0, ""},
                  {SessionNotice::kLogonStatus, LogonStatus::kLoggedOn, ""},
                  {SessionNotice::kLoggedOn, 0, ""},
              }));
    EXPECT_EQ(window_->Only({SessionNotice::kStatusText}),
              (std::vector<Notice>{
                  {SessionNotice::kStatusText, 3, "Not Connected"},
                  {SessionNotice::kStatusText, 0, "Attempting connection to 127.0.0.1, retry count 0"},
                  {SessionNotice::kStatusText, 3, "Negotiating with 127.0.0.1 "},
                  {SessionNotice::kStatusText, 3, "jane Connected to 127.0.0.1 on Loop  "},
              }));

    const std::vector<LoopbackLogonServer::LogonRequest> logons = server_.WaitForLogons(1);
    ASSERT_EQ(logons.size(), 1u);
    EXPECT_EQ(logons[0].userName, "jane");
    EXPECT_EQ(logons[0].password, BytesOf(DigestOf("secret")));
    EXPECT_EQ(logons[0].guid, GuidString(0x5E55));
    EXPECT_EQ(logons[0].transactionId.GetGuid(), GuidString(0x5E55));
    EXPECT_EQ(session_->GetSessionGuid(), GuidString(0x5E55));
    EXPECT_EQ(images_.connectionId, session_->GetConnectionId());
    EXPECT_EQ(session_->GetLinkStatus().GetState(), LinkStatus::kStateLoggedOn);
    EXPECT_TRUE(session_->GetCheckClientVersion());
    EXPECT_EQ(session_->GetLinkStatistics().count, 1);
    EXPECT_EQ(session_->GetPendingCount(), 0u);
    // Logged on: the prompt's 30 seconds no longer matter.
    RunGuiTimers(31000);
    EXPECT_FALSE(window_->Has(SessionNotice::kConnectionState, ConnectionState::kNoPromptReconnecting));
}

TEST_F(SessionLoopbackTest, RefusalReasonsReachTheWindowAsTheirCodes) {
    const std::pair<int, uintptr_t> cases[] = {{0, 4}, {1, 5}, {2, 6},  {3, 7},
                                               {4, 8}, {5, 2}, {6, 12}, {7, 13}};
    for (const auto& [reason, status] : cases) {
        SCOPED_TRACE(reason);
        server_.SetRefusal(reason, "refused");
        Make();
        LogOn();
        EXPECT_EQ(window_->Only({SessionNotice::kLogonStatus}).back(),
                  (Notice{SessionNotice::kLogonStatus, status, ""}));
        EXPECT_FALSE(window_->Has(SessionNotice::kLoggedOn, 0));
        // Nothing the server refused is kept for a later automatic logon.
        EXPECT_EQ(session_->GetUserName(), "");
        EXPECT_FALSE(session_->HasPassword());
    }
    server_.SetRefusal(9, "Account locked <b>now</b>");
    Make();
    LogOn();
    EXPECT_EQ(
        window_->Only({SessionNotice::kLogonStatus}).back(),
        (Notice{SessionNotice::kLogonStatus, LogonStatus::kRefusedWithText, "Account locked <b>now</b>"}));
}

// A refusal whose text reads as a time-out is a refusal all the same: the name is forgotten and
// the connection kept, where a logon that got no answer keeps the name and connects again.
TEST_F(SessionLoopbackTest, ARefusalThatReadsLikeATimeOutIsARefusal) {
    server_.SetRefusal(9, ServerConnection::kRequestTimedOutText);
    Make();
    LogOn();
    EXPECT_EQ(window_->Only({SessionNotice::kLogonStatus}).back(),
              (Notice{SessionNotice::kLogonStatus, LogonStatus::kRefusedWithText, ServerConnection::kRequestTimedOutText}));
    EXPECT_FALSE(window_->Has(SessionNotice::kLogonStatus, LogonStatus::kTimedOut));
    EXPECT_EQ(session_->GetUserName(), "");
    EXPECT_FALSE(session_->GetConnectionId().IsNone());
}

// Only a command the session failed for want of an answer is timed out, whatever the text of
// another failure says.
TEST_F(SessionLoopbackTest, ATimeOutIsTheSessionsFailingOfACommandNotItsText) {
    Make();
    LogOn();
    // The command and its notification are gone once it has been told.
    struct Seen final : CommandNotification {
        explicit Seen(std::vector<bool>& timedOut) : timedOut_(timedOut) {}
        void Notify(AsyncCommand* command) override { timedOut_.push_back(ServerConnection::IsTimedOut(*command)); }
        std::vector<bool>& timedOut_;
    };
    Journal journal;
    std::vector<bool> timedOut;
    auto* lapsed = new TestCommand(nullptr, journal, "lapsed");
    auto* refused = new TestCommand(nullptr, journal, "refused");
    lapsed->SetNotification(std::make_unique<Seen>(timedOut));
    refused->SetNotification(std::make_unique<Seen>(timedOut));
    ASSERT_TRUE(lapsed->Execute());
    ASSERT_TRUE(refused->Execute());
    session_->FailCommand(lapsed->GetTransactionNumber());
    EXPECT_EQ(timedOut, std::vector<bool>{true});

    refused->SetState(AsyncCommandState::Failed);
    refused->SetErrorText(ServerConnection::kRequestTimedOutText);
    EXPECT_FALSE(ServerConnection::IsTimedOut(*refused));
    session_->CancelCommandsOf(nullptr);
}

// A connection not logged on yet carries nothing but the logon: a request made meanwhile fails as
// unsent, an outage the next logon ends.
TEST_F(SessionLoopbackTest, NothingButTheLogonGoesOutBeforeTheLogon) {
    server_.SetPrompt(false, {});
    Make();
    session_->SetLogon("jane", DigestOf("secret"));
    ASSERT_TRUE(session_->Connect(-1, 0));
    ASSERT_TRUE(window_->PumpUntilNotice(SessionNotice::kConnectionState, ConnectionState::kConnected));
    Journal journal;
    auto* early = new TestCommand(nullptr, journal, "early");
    struct Outage final : CommandNotification {
        Outage(ServerConnection& session, std::optional<bool>& lost) : session_(session), lost_(lost) {}
        void Notify(AsyncCommand* command) override { lost_ = session_.IsLostToOutage(*command); }
        ServerConnection& session_;
        std::optional<bool>& lost_;
    };
    std::optional<bool> lost;
    early->SetNotification(std::make_unique<Outage>(*session_, lost));
    EXPECT_FALSE(early->Execute());
    EXPECT_EQ(lost, std::optional<bool>(true));
    EXPECT_EQ(session_->GetPendingCount(), 0u);
    EXPECT_EQ(journal.lines, std::vector<std::string>{"execute early"});
}

// The box of a command that fails because the connection went (a Close Image) is posted, to be
// shown once the session has handled the loss, not from inside that handling, which it would hold.
TEST_F(SessionLoopbackTest, ABoxOfACommandFailedByALostConnectionComesAfterTheLossIsHandled) {
    Make();
    LogOn();
    auto* close = new SimpleImageCommand(nullptr, ImageRequestCode::CloseImage, GuidString(0x77), 0, 0, nullptr,
                                         ServerKey(1, 0));
    ASSERT_TRUE(close->Execute());
    ASSERT_TRUE(server_.DisconnectClient(server_.WaitForConnection(1)));
    ASSERT_TRUE(window_->PumpUntil([&] { return window_->Has(SessionNotice::kMessageBox, 0); }));
    for (const Notice& sent : window_->sent)
        EXPECT_NE(sent.message, SessionNotice::kMessageBox) << sent.text;
    const std::vector<Notice> boxes = window_->Only({SessionNotice::kMessageBox});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Close Application"), std::string::npos) << boxes[0].text;
}

TEST_F(SessionLoopbackTest, DevelopmentServerTurnsTheVersionCheckOff) {
    server_.SetPrompt(true, {GuidString(0x5E55)}, "development");
    Make();
    LogOn();
    EXPECT_FALSE(session_->GetCheckClientVersion());
}

TEST_F(SessionLoopbackTest, NoPromptWithinThirtySecondsReconnectsTwoSecondsLater) {
    server_.SetPrompt(false, {});
    Make();
    session_->SetLogon("jane", DigestOf("secret"));
    ASSERT_TRUE(session_->Connect(-1, 0));
    ASSERT_TRUE(window_->PumpUntilNotice(SessionNotice::kConnectionState, ConnectionState::kConnected));
    ASSERT_EQ(server_.WaitForConnection(1).IsNone(), false);

    RunGuiTimers(29999);
    EXPECT_FALSE(window_->Has(SessionNotice::kConnectionState, ConnectionState::kNoPromptReconnecting));
    RunGuiTimers(1);
    EXPECT_TRUE(window_->Has(SessionNotice::kConnectionState, ConnectionState::kNoPromptReconnecting));
    // Told as a logon that timed out, which it is to the user.
    EXPECT_TRUE(window_->Has(SessionNotice::kLogonStatus, LogonStatus::kTimedOut));
    EXPECT_TRUE(session_->GetConnectionId().IsNone());
    EXPECT_EQ(session_->GetLinkStatus().flags, 0);

    RunGuiTimers(1999);
    EXPECT_EQ(server_.ConnectionCount(), 1u);
    // The prompt comes with the second connection: the session logs on there.
    server_.SetPrompt(true, {GuidString(0x5E55), GuidString(0x5E56)});
    RunGuiTimers(1);
    EXPECT_FALSE(server_.WaitForConnection(2).IsNone());
    ASSERT_TRUE(window_->PumpUntilNotice(SessionNotice::kLoggedOn, 0));
}

// A logon that times out was not refused: the session says so, keeps the user's name and digest
// and logs on with them on a new connection after the reconnect delay.
TEST_F(SessionLoopbackTest, ATimedOutLogonIsToldKeepsTheNameAndIsTriedAgainOnANewConnection) {
    server_.SetPrompt(true, {GuidString(0x5E55), GuidString(0x5E55)});
    server_.SetAnswerLogons(false);
    Make();
    session_->SetLogon("jane", DigestOf("secret"));
    ASSERT_TRUE(session_->Connect(-1, 0));
    ASSERT_TRUE(window_->PumpUntil([&] { return session_->GetPendingCount() == 1; }));
    const std::vector<LoopbackLogonServer::LogonRequest> first = server_.WaitForLogons(1);
    ASSERT_EQ(first.size(), 1u);

    session_->FailCommand(first[0].transactionId.GetNumber());
    window_->Pump();
    EXPECT_TRUE(window_->Has(SessionNotice::kLogonStatus, LogonStatus::kTimedOut));
    EXPECT_EQ(session_->GetUserName(), "jane");
    EXPECT_TRUE(session_->HasPassword());
    EXPECT_TRUE(session_->GetConnectionId().IsNone());

    server_.SetAnswerLogons(true);
    RunGuiTimers(ServerConnection::kReconnectDelayMs);
    ASSERT_TRUE(window_->PumpUntilNotice(SessionNotice::kLoggedOn, 0));
    const std::vector<LoopbackLogonServer::LogonRequest> logons = server_.WaitForLogons(2);
    ASSERT_EQ(logons.size(), 2u);
    EXPECT_EQ(logons[1].userName, "jane");
    EXPECT_EQ(logons[1].password, logons[0].password);
}

// The session's own heartbeat monitor ends a link that went silent while the logon waited for
// its answer. That logon was lost to the outage, not refused: the session keeps the user's name
// and digest, and its automatic logon on the next connection carries them.
TEST_F(SessionLoopbackTest, ALogonLostWhenTheMonitorEndsASilentLinkIsKeptForTheReconnect) {
    // The monitor looks every second and ends a link silent for two and a half.
    constexpr int64_t kMonitorIntervalMs = 1000;
    folder_.WriteUser(AppKey() + "\"HeartBeatInterval\"=dword:00000001\n" +
                      "\"ServerHeartBeatInterval\"=dword:00000000\n" +
                      LoopbackBank("Loop", server_.GetListenPort()));
    // The monitor ages a link on the calendar clock.
    platform::ManualWallClock wall(1'700'000'000'000);
    platform::ScopedWallClock installedWall(wall);
    log_ = std::make_unique<RecordingLogSink>();
    server_.SetAnswerLogons(false);
    Make();
    session_->SetLogon("jane", DigestOf("secret"));
    ASSERT_TRUE(session_->Connect(-1, 0));
    ASSERT_TRUE(window_->PumpUntil([&] { return session_->GetPendingCount() == 1; }));
    ASSERT_EQ(server_.WaitForLogons(1).size(), 1u);
    // The logon on its way stays unanswered; the next connection's is answered.
    server_.SetAnswerLogons(true);

    wall.Advance(3 * kMonitorIntervalMs);
    ASSERT_TRUE(AdvanceUntil(
        nettest::SharedManualClock(),
        [&] {
            window_->Pump();
            return window_->Has(SessionNotice::kConnectionLost, 0);
        },
        10, nettest::kReconnectClockLimitMs))
        << "the monitor's end of the silent link";
    EXPECT_TRUE(log_->Contains("Failed to Receive HeartBeat From"));
    EXPECT_FALSE(window_->Has(SessionNotice::kLogonStatus, LogonStatus::kTimedOut));
    EXPECT_EQ(session_->GetUserName(), "jane");
    EXPECT_TRUE(session_->HasPassword());

    ASSERT_TRUE(AdvanceUntil(
        nettest::SharedManualClock(), [&] { return server_.ConnectionCount() >= 2; }, 10,
        nettest::kReconnectClockLimitMs))
        << "the reconnection";
    ASSERT_TRUE(window_->PumpUntilNotice(SessionNotice::kLoggedOn, 0)) << "the logon on the new connection";
    const std::vector<LoopbackLogonServer::LogonRequest> logons = server_.WaitForLogons(2);
    ASSERT_EQ(logons.size(), 2u);
    EXPECT_EQ(logons[1].userName, "jane");
    EXPECT_EQ(logons[1].password, logons[0].password);
}

TEST_F(SessionLoopbackTest, RelogonAfterADropKeepsTheFirstSessionGuid) {
    server_.SetPrompt(true, {kFirstGuid, kSecondGuid});
    Make();
    LogOn();
    const ConnectionId first = server_.WaitForConnection(1);
    ASSERT_TRUE(server_.DisconnectClient(first));
    ASSERT_TRUE(window_->PumpUntilNotice(SessionNotice::kConnectionLost, 0));

    // The base reconnects after "InitialReconnectDelay" seconds of the clock.
    ASSERT_TRUE(AdvanceUntil(
        nettest::SharedManualClock(), [&] { return server_.ConnectionCount() >= 2; }, 10,
        nettest::kReconnectClockLimitMs))
        << "the reconnection";
    ASSERT_TRUE(window_->PumpUntil([&] { return window_->Only({SessionNotice::kLoggedOn}).size() == 2; }));

    const std::vector<LoopbackLogonServer::LogonRequest> logons = server_.WaitForLogons(2);
    ASSERT_EQ(logons.size(), 2u);
    EXPECT_EQ(logons[1].guid, kFirstGuid);
    EXPECT_EQ(logons[0].transactionId.GetGuid(), kFirstGuid);
    EXPECT_EQ(logons[1].transactionId.GetGuid(), kFirstGuid);
    EXPECT_GT(logons[1].transactionId.GetNumber(), logons[0].transactionId.GetNumber());
    EXPECT_EQ(logons[1].userName, "jane");
    EXPECT_EQ(session_->GetSessionGuid(), kFirstGuid);
    EXPECT_EQ(ObjectId::GetProcessOrigin().GetGuid(), kFirstGuid);
}

// Holds the session's next connect attempt, once armed, as it tells the window it is attempting:
// on the dispatcher thread, before the attempt connects, until the test releases it.
struct AttemptHold {
    std::atomic<bool> armed{false};
    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    bool released = false;

    void OnPost(const SessionNote& note) {
        if (note.message != SessionNotice::kLogonStatus || note.wParam != LogonStatus::kAttempting ||
            !armed.exchange(false))
            return;
        std::unique_lock guard(lock);
        held = true;
        changed.notify_all();
        WaitOrFail(changed, guard, [&] { return released; }, "the test's release of the held attempt");
    }
    bool IsHeld() {
        std::lock_guard guard(lock);
        return held;
    }
    void Release() {
        {
            std::lock_guard guard(lock);
            released = true;
        }
        changed.notify_all();
    }
};

// The server drops the link, and the user confirms the quit at the moment the session's reconnect
// is due: its attempt has begun and is held before it connects while the quit stops the session's
// connecting; then the quit disconnects it. Nothing connects: no connection is opened only to be
// closed again.
TEST_F(SessionLoopbackTest, AReconnectDueAsTheQuitIsConfirmedConnectsNothing) {
    Make();
    const auto hold = std::make_shared<AttemptHold>();
    window_->onPost = [hold](const SessionNote& note) { hold->OnPost(note); };
    LogOn();
    const ConnectionId first = server_.WaitForConnection(1);
    hold->armed = true;
    ASSERT_TRUE(server_.DisconnectClient(first));
    ASSERT_TRUE(window_->PumpUntilNotice(SessionNotice::kConnectionLost, 0));
    ASSERT_TRUE(AdvanceUntil(
        nettest::SharedManualClock(), [&] { return hold->IsHeld(); }, 10, nettest::kReconnectClockLimitMs))
        << "the reconnect attempt";

    log_ = std::make_unique<RecordingLogSink>();
    session_->StopReconnecting();
    hold->Release();
    ASSERT_TRUE(SpinUntil([&] { return !session_->IsConnecting(); }, "the end of the held attempt"));
    session_->Disconnect();
    EXPECT_EQ(log_->Count("Destroy Called on Protocol"), 0u)
        << "a connection opened after the quit, and closed";
    EXPECT_FALSE(session_->IsRetryPending());
    EXPECT_EQ(server_.ConnectionCount(), 1u);
}

TEST_F(SessionLoopbackTest, DropFailsEachPendingCommandOnceAndDropsLateUpdates) {
    Make();
    LogOn();
    Journal journal;
    for (int n = 0; n < 3; ++n)
        ASSERT_TRUE(ListRequest(journal, 40 + n)->Execute());
    EXPECT_EQ(session_->GetPendingCount(), 3u);
    ASSERT_EQ(server_.WaitForRequests(3).size(), 3u);

    // An update on its way when the connection drops is handled only after the drop.
    window_->holdTypes = {MessageType::kImageUpdate};
    const ConnectionId id = server_.WaitForConnection(1);
    ImageUpdateMessage update(ImageUpdateMessage::kFullUpdate, GuidString(77));
    ASSERT_TRUE(server_.SendMessage(&update, id, 0));
    ASSERT_TRUE(window_->PumpUntil([&] { return window_->held_.size() == 1; }));
    const size_t before = window_->notices.size();
    ASSERT_TRUE(server_.DisconnectClient(id));
    ASSERT_TRUE(window_->PumpUntilNotice(SessionNotice::kLinkIndicator, 3));

    EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                 "notify list40 3 0 Server Connection Closed",
                                 "notify list41 3 0 Server Connection Closed",
                                 "notify list42 3 0 Server Connection Closed",
                             }));
    EXPECT_EQ(session_->GetPendingCount(), 0u);
    const std::vector<Notice> after(window_->notices.begin() + static_cast<std::ptrdiff_t>(before),
                                    window_->notices.end());
    EXPECT_EQ(after, (std::vector<Notice>{
                         {SessionNotice::kStatusText, 3, "Not Connected"},
                         {SessionNotice::kLinkIndicator, 2, ""},
                         {SessionNotice::kStatusText, 3, "Not Connected"},
                         {SessionNotice::kLinkIndicator, 2, ""},
                         {SessionNotice::kConnectionLost, 0, ""},
                         {SessionNotice::kLinkIndicator, 3, ""},
                     }));

    MessageObject* late = window_->held_.front();
    window_->held_.clear();
    EXPECT_TRUE(session_->DispatchPosted(late));
    delete late;
    EXPECT_EQ(images_.journal, std::vector<std::string>{"lost"});
}

// A server that has stopped reading while the session still had much to send: the link between
// them goes silent, the session's messages fill the socket buffers and the rest waits in the
// reactor. Then the session disconnects, or also goes at once.
struct SilentServerClose {
    const char* what;
    bool sessionGoes;
};

const SilentServerClose kSilentServerCloses[] = {
    {"the session disconnects", false},
    {"the session disconnects and goes", true},
};

// The graceful close waits up to its bound for such a server: the window's thread must not wait
// with it. The close goes on behind, ends within the bound, and what never left is reported as
// failed to a session still there to hear of it.
TEST_F(SessionLoopbackTest, ADisconnectFromAServerThatStoppedReadingDoesNotWaitForTheClose) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kAnswerLimit = std::chrono::milliseconds(TCPSocket::kGracefulCloseMs / 4);
    constexpr int32_t kUnreadType = 5000;
    log_ = std::make_unique<RecordingLogSink>();
    RecordingLogSink& log = *log_;
    size_t closes = 0;
    for (const SilentServerClose& close : kSilentServerCloses) {
        SCOPED_TRACE(close.what);
        ++closes;
        FaultProxy proxy(server_.GetListenPort());
        folder_.WriteUser(QuietApplication() + LoopbackBank("Loop", proxy.GetPort()));
        Make();
        LogOn();
        ASSERT_TRUE(window_->Has(SessionNotice::kLoggedOn, 0));
        ASSERT_TRUE(proxy.GoSilent());
        MessageObject unread(kUnreadType, 1, 0, true);
        const std::vector<uint8_t> body(1 << 20, 0x5A);
        unread.Write(body.data(), static_cast<int32_t>(body.size()));
        for (int n = 0; n < 8; ++n)
            ASSERT_TRUE(session_->Send(session_->GetConnectionId(), &unread, false));

        const Clock::time_point start = Clock::now();
        session_->Disconnect();
        if (close.sessionGoes) {
            directory_.reset();
            session_.reset();
        }
        const auto answered = Clock::now() - start;
        EXPECT_LT(answered, kAnswerLimit)
            << "the window's thread waited "
            << std::chrono::duration_cast<std::chrono::milliseconds>(answered).count() << " ms";

        log.WaitForCount("did not take what was left to send within " +
                             std::to_string(TCPSocket::kGracefulCloseMs) + " ms; closed without the rest",
                         closes);
        log.WaitForCount("messages unsent; reporting them as failed", closes);
        if (!close.sessionGoes) {
            EXPECT_TRUE(window_->PumpUntil([&] {
                return log.Contains("Asynch Send Type:" + std::to_string(kUnreadType));
            })) << "the session hears of what never left";
        }
        // The completions of the writes this thread issued, which the close failed.
        platform::ThreadTaskQueue::Current().RunPending();
    }
}

// Tells, as the command ends, whether the session takes its failure for an outage.
class OutageVerdict final : public CommandNotification {
public:
    OutageVerdict(ServerConnection& session, std::vector<bool>& verdicts) : session_(session), verdicts_(verdicts) {}
    void Notify(AsyncCommand* command) override { verdicts_.push_back(session_.IsLostToOutage(*command)); }

private:
    ServerConnection& session_;
    std::vector<bool>& verdicts_;
};

// A command lost to an outage: the connection closed under it, or was gone when it was to be sent.
// A refusal is none, nor is a send that failed with the link up.
TEST_F(SessionLoopbackTest, ACommandIsLostToAnOutageOnlyWhenTheLinkWentUnderIt) {
    Make();
    LogOn();
    const struct {
        AsyncCommandState state;
        const char* text;
        bool up;
        bool down;
    } kCases[] = {
        {AsyncCommandState::Succeeded, "", false, false},
        {AsyncCommandState::Failed, CommandConnection::kConnectionClosedText, true, true},
        {AsyncCommandState::Failed, AsyncCommand::kSendFailedText, false, true},
        {AsyncCommandState::Failed, "Refused by the server", false, false},
        {AsyncCommandState::InProgress, "", false, false},
    };
    auto verdicts = [&](bool up) {
        for (const auto& c : kCases) {
            ListRequestCommand command(40, ServerKey(1, 0));
            command.SetState(c.state);
            command.SetErrorText(c.text);
            EXPECT_EQ(session_->IsLostToOutage(command), up ? c.up : c.down)
                << c.text << (up ? " with the link up" : " with it down");
        }
    };
    verdicts(true);

    const ConnectionId id = server_.WaitForConnection(1);
    ASSERT_TRUE(server_.DisconnectClient(id));
    ASSERT_TRUE(window_->PumpUntilNotice(SessionNotice::kConnectionLost, 0));
    verdicts(false);
    // The real thing: a request made while the link is down fails at once as unsent.
    std::vector<bool> real;
    auto* request = new ListRequestCommand(41, ServerKey(1, 0));
    request->SetNotification(std::make_unique<OutageVerdict>(*session_, real));
    EXPECT_FALSE(request->Execute());
    EXPECT_EQ(real, std::vector<bool>{true});
}

TEST_F(SessionLoopbackTest, RepliesReachTheirCommandsThroughResultPending) {
    Make();
    LogOn();
    Journal journal;
    ASSERT_TRUE(ListRequest(journal, 7)->Execute());
    ASSERT_EQ(server_.WaitForRequests(1).size(), 1u);

    server_.Reply(0, ImageRequestCode::ResultPending);
    ASSERT_TRUE(window_->PumpUntil([&] {
        return std::count(window_->dispatchedTypes.begin(), window_->dispatchedTypes.end(),
                          MessageType::kImageClientRequest) == 1;
    }));
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_EQ(session_->GetPendingCount(), 1u);
    EXPECT_EQ(session_->GetLinkStatistics().count, 1);

    nettest::SharedManualClock().Advance(250);
    server_.Reply(0, TransactionResult::Succeeded);
    ASSERT_TRUE(window_->PumpUntil([&] { return !journal.lines.empty(); }));
    EXPECT_EQ(journal.lines, std::vector<std::string>{"notify list7 2 0 "});
    EXPECT_EQ(session_->GetPendingCount(), 0u);
    const LinkStatistics statistics = session_->GetLinkStatistics();
    EXPECT_EQ(statistics.count, 2);
    EXPECT_GE(statistics.last, 250);
    EXPECT_EQ(statistics.max, statistics.last);
}

TEST_F(SessionLoopbackTest, TimedOutAndCancelledCommandsLeaveTheTable) {
    Make();
    LogOn();
    Journal journal;
    RecordingImage owner(journal);
    bool timedOutDeleted = false;
    bool cancelledDeleted = false;
    auto* timedOut = new TestCommand(nullptr, journal, "slow", &timedOutDeleted);
    auto* cancelled = new TestCommand(&owner, journal, "owned", &cancelledDeleted);
    ASSERT_TRUE(timedOut->Execute());
    ASSERT_TRUE(cancelled->Execute());
    ASSERT_EQ(session_->GetPendingCount(), 2u);

    session_->FailCommand(timedOut->GetTransactionNumber());
    session_->CancelCommandsOf(&owner);

    EXPECT_TRUE(timedOutDeleted);
    EXPECT_TRUE(cancelledDeleted);
    EXPECT_EQ(session_->GetPendingCount(), 0u);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"execute slow", "execute owned",
                                                       "notify slow 3 0 Request Timed Out"}));
}

TEST_F(SessionLoopbackTest, PasswordChangeAcceptedLogsOnAgainWithTheNewPassword) {
    Make();
    LogOn();
    window_->onSend = [&](uint32_t message, uintptr_t wParam) {
        if (message == SessionNotice::kPasswordChanged && wParam == 1)
            session_->SetLogon("jane", DigestOf("better"));
    };
    Journal journal;
    auto* command =
        new ChangePasswordCommand(nullptr, "jane", BytesOf(DigestOf("secret")), BytesOf(DigestOf("better")),
                                  ChangePasswordCommand::kChangePassword, ServerKey(1, 0));
    command->SetNotification(std::make_unique<RecordingNotification>(journal, "change"));
    ASSERT_TRUE(command->Execute());

    ASSERT_TRUE(window_->PumpUntil([&] { return window_->Only({SessionNotice::kLoggedOn}).size() == 2; }));
    const std::vector<LoopbackLogonServer::LogonRequest> logons = server_.WaitForLogons(2);
    ASSERT_EQ(logons.size(), 2u);
    EXPECT_EQ(logons[1].password, BytesOf(DigestOf("better")));
    EXPECT_EQ(window_->sent, (std::vector<Notice>{{SessionNotice::kPasswordChanged, 1, ""}}));
    EXPECT_EQ(journal.lines, std::vector<std::string>{"notify change 2 0 "});
    EXPECT_EQ(server_.WaitForChanges(1)[0], BytesOf(DigestOf("better")));
}

TEST_F(SessionLoopbackTest, PasswordChangeRefusedKeepsTheStoredLogon) {
    server_.SetAcceptPasswordChange(false);
    Make();
    LogOn();
    Journal journal;
    auto* command =
        new ChangePasswordCommand(nullptr, "jane", BytesOf(DigestOf("secret")), BytesOf(DigestOf("again")),
                                  ChangePasswordCommand::kChangePassword, ServerKey(1, 0));
    command->SetNotification(std::make_unique<RecordingNotification>(journal, "change"));
    ASSERT_TRUE(command->Execute());
    ASSERT_TRUE(window_->PumpUntilNotice(SessionNotice::kPasswordChanged, 0));

    EXPECT_EQ(journal.lines, std::vector<std::string>{"notify change 3 12 Password used before"});
    EXPECT_TRUE(window_->sent.empty());
    EXPECT_EQ(session_->GetUserName(), "jane");
    EXPECT_TRUE(session_->HasPassword());
    EXPECT_EQ(server_.WaitForLogons(1).size(), 1u);
}

} // namespace
} // namespace TheTovrik::testing
