/*
 * Follows single commands from Execute to their end against a fake connection and a clock set by
 * hand. A successful send files a transaction and registers the command as pending under its
 * transaction number. A final reply of the matching type then notifies and deletes the command,
 * and a send that fails does the same inside Execute. When the transaction lapses, the command
 * either files it again once or leaves its number with the session to be failed as timed out.
 * Tests that end while the command still waits delete it themselves.
 */
#include "CommandTestSupport.h"

#include "platform/Clock.h"
#include "session/CommandNotificationAdaptor.h"

#include <gtest/gtest.h>

namespace TheTovrik::testing {
namespace {

class AsyncCommandTest : public ::testing::Test {
protected:
    // Starts a stand-alone command and returns it while it waits for its reply.
    TestCommand* StartCommand(int32_t timeout = 0) {
        // The command deletes itself when it completes, hence the plain new. The deleted flag is
        // how a test learns of this without touching the pointer.
        auto* command = new TestCommand(nullptr, journal, "Load Screen Definition", &deleted);
        command->SetTimeout(timeout);
        EXPECT_TRUE(command->Execute());
        return command;
    }

    // The clock stands at 5000, so the send time can be compared exactly. It is declared before
    // the scope that puts it to use and so outlives it.
    platform::ManualClock clock{5000};
    platform::ScopedClock useClock{clock};
    FakeDirectory directory;
    // A reference into the directory, so it has to be declared after it.
    FakeServerConnection& connection = directory.connection;
    Journal journal;
    bool deleted = false;
};

TEST_F(AsyncCommandTest, SendFilesTheTransactionAndRegistersTheCommand) {
    TestCommand* command = StartCommand();

    EXPECT_EQ(command->GetState(), AsyncCommandState::InProgress);
    EXPECT_EQ(command->GetSendTime(), 5000);
    ASSERT_EQ(directory.requested.size(), 1u);
    EXPECT_EQ(directory.requested[0], ServerKey(1, 0));
    EXPECT_EQ(command->GetServerKey(), ServerKey(1, 0));
    ASSERT_EQ(connection.logged.size(), 1u);
    EXPECT_EQ(connection.logged[0], std::make_pair(MessageType::kImageClientRequest, true));
    ASSERT_EQ(connection.sentOn.size(), 1u);
    EXPECT_EQ(connection.sentOn[0], ConnectionId(7, 0));
    ASSERT_EQ(connection.transactions.size(), 1u);
    const auto& [id, filed] = *connection.transactions.begin();
    EXPECT_EQ(id, command->GetTransactionId());
    EXPECT_NE(command->GetTransactionNumber(), 0u);
    // The transaction number is part of the transaction id and also the key under which the
    // waiting command is registered.
    EXPECT_EQ(command->GetTransactionNumber(), id.GetNumber());
    ASSERT_EQ(connection.pending.count(command->GetTransactionNumber()), 1u);
    EXPECT_EQ(connection.pending[command->GetTransactionNumber()], command);
    // Only the execution is in the journal: sending notifies nobody.
    EXPECT_TRUE(journal.lines.size() == 1);
    delete command;
}

TEST_F(AsyncCommandTest, TimeoutZeroTakesTheRequestTimeOut) {
    // A timeout of 0 is replaced at sending by the connection's 45, and the command keeps that
    // value. A timeout of its own, such as 300, is filed as it stands.
    connection.requestTimeOut = 45;
    TestCommand* command = StartCommand(0);
    EXPECT_EQ(connection.transactions.begin()->second.timeout, 45);
    EXPECT_EQ(command->GetTimeout(), 45);
    delete command;

    TestCommand* own = StartCommand(300);
    // Looked up by the command's own id and not by its place in the map.
    EXPECT_EQ(connection.transactions[own->GetTransactionId()].timeout, 300);
    delete own;
}

TEST_F(AsyncCommandTest, NoConnectionFailsTheCommandLikeAFailedSend) {
    directory.available = false;
    auto* command = new TestCommand(nullptr, journal, "Open Application", &deleted);

    EXPECT_FALSE(command->Execute());

    EXPECT_TRUE(deleted);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                 "execute Open Application",
                                 "notify Open Application 3 -1 Unable to send message to server",
                             }));
    // Without a session the command fails before anything is logged or registered.
    EXPECT_TRUE(connection.pending.empty());
    EXPECT_TRUE(connection.logged.empty());
}

TEST_F(AsyncCommandTest, FailedSendNotifiesOnceAndDeletesTheCommand) {
    for (bool noTransport : {false, true}) {
        SCOPED_TRACE(noTransport);
        journal.lines.clear();
        deleted = false;
        // The first pass has a valid connection id but a send that fails; the second would send
        // but has an empty id. Both end with the same status and text.
        connection.sendSucceeds = noTransport;
        connection.connectionId = noTransport ? ConnectionId() : ConnectionId(7, 0);
        auto* command = new TestCommand(nullptr, journal, "Open Application", &deleted);

        EXPECT_FALSE(command->Execute());

        EXPECT_TRUE(deleted);
        EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                     "execute Open Application",
                                     "notify Open Application 3 -1 Unable to send message to server"}));
        // The command is already deleted, so an entry left here would point to freed memory.
        EXPECT_TRUE(connection.pending.empty());
    }
}

TEST_F(AsyncCommandTest, RepliesCompleteByCommandCode) {
    struct Case {
        int32_t cmd;
        uint32_t status;
        const char* text;
        std::vector<std::string> expected;
    };
    // The expected lines hold the resulting state, the status and the text. Success has status 0
    // and no text, so its line ends in a blank.
    const Case cases[] = {
        {TransactionResult::Succeeded, 0, "", {"notify Load Screen Definition 2 0 "}},
        {TransactionResult::Failed,
         17,
         "Screen not found",
         {"notify Load Screen Definition 3 17 Screen not found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        journal.lines.clear();
        deleted = false;
        TestCommand* command = StartCommand();
        // Drops the line written by Execute, leaving what the reply itself causes.
        journal.lines.clear();

        auto reply = MakeReply(MessageType::kImageClientRequest, c.cmd, c.status, c.text);
        command->OnResponse(reply.get());

        EXPECT_TRUE(deleted);
        EXPECT_EQ(journal.lines, c.expected);
    }
}

TEST_F(AsyncCommandTest, ResultPendingKeepsWaitingUntilTheFinalReply) {
    TestCommand* command = StartCommand();
    journal.lines.clear();

    // Command code 51 is not a final answer: the command neither notifies nor changes its state,
    // and a later reply with code 0 completes it as usual.
    auto pendingReply = MakeReply(MessageType::kImageClientRequest, 51);
    command->OnResponse(pendingReply.get());
    EXPECT_FALSE(deleted);
    EXPECT_EQ(command->GetState(), AsyncCommandState::InProgress);
    EXPECT_TRUE(journal.lines.empty());

    auto done = MakeReply(MessageType::kImageClientRequest, 0);
    command->OnResponse(done.get());
    EXPECT_TRUE(deleted);
    EXPECT_EQ(journal.lines, std::vector<std::string>{"notify Load Screen Definition 2 0 "});
}

TEST_F(AsyncCommandTest, ReplyOfAnotherTypeIsIgnored) {
    TestCommand* command = StartCommand();
    // Code 0 would complete the command if the type matched, so this shows that the type is
    // checked first. A null message is ignored in the same way.
    auto reply = MakeReply(MessageType::kLogon, 0);
    command->OnResponse(reply.get());
    command->OnResponse(nullptr);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(command->GetState(), AsyncCommandState::InProgress);
    delete command;
}

TEST_F(AsyncCommandTest, FailureWithoutTransactionHeaderHasNoErrorDetails) {
    TestCommand* command = StartCommand();
    journal.lines.clear();
    // Built directly, so it carries no transaction header to take a status or text from. The
    // command still fails, with status 0 and a fixed text.
    MessageObject bare(MessageType::kImageClientRequest, TransactionResult::Failed, 1, true);
    command->OnResponse(&bare);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(journal.lines, std::vector<std::string>{"notify Load Screen Definition 3 0 no error details"});
}

TEST_F(AsyncCommandTest, ReplyAtTheDispatcherIsLeftToTheTypeHandlers) {
    TestCommand* command = StartCommand();
    auto reply = MakeReply(MessageType::kImageClientRequest, 0);
    // A result of false leaves the message to others. Through OnResponse the same reply would have
    // completed the command.
    EXPECT_FALSE(command->OnTransactionEvent(reply.get()));
    EXPECT_FALSE(deleted);
    EXPECT_EQ(command->GetState(), AsyncCommandState::InProgress);
    delete command;
}

// A request nobody answers must not keep its command waiting for ever: the lapse has the session
// fail it as timed out, on the session's own thread.
TEST_F(AsyncCommandTest, ALapseWithoutRefileHasTheSessionFailTheCommandAsTimedOut) {
    TestCommand* command = StartCommand(30);

    EXPECT_TRUE(connection.Lapse(command->GetTransactionId()));

    EXPECT_EQ(connection.timedOut, std::vector<uint32_t>{command->GetTransactionNumber()});
    EXPECT_FALSE(deleted);
    EXPECT_EQ(command->GetState(), AsyncCommandState::InProgress);
    EXPECT_TRUE(connection.transactions.empty());
    EXPECT_EQ(connection.refiled, 0);
    // The transaction is gone, but the command stays registered, so the session can still find it
    // by the number it was given.
    EXPECT_EQ(connection.pending.count(command->GetTransactionNumber()), 1u);
    delete command;
}

// The first lapse uses up the refile request and files the same id again for 30. The second finds
// the request cleared and files nothing, so the count stays at 1.
TEST_F(AsyncCommandTest, LapseWithRefileFilesOnceMoreWithTheSameTimeout) {
    TestCommand* command = StartCommand(30);
    command->SetRefile(true);

    EXPECT_TRUE(connection.Lapse(command->GetTransactionId()));
    EXPECT_EQ(connection.refiled, 1);
    EXPECT_FALSE(command->GetRefile());
    ASSERT_EQ(connection.transactions.count(command->GetTransactionId()), 1u);
    EXPECT_EQ(connection.transactions[command->GetTransactionId()].timeout, 30);

    EXPECT_TRUE(connection.Lapse(command->GetTransactionId()));
    EXPECT_EQ(connection.refiled, 1);
    EXPECT_TRUE(connection.transactions.empty());
    EXPECT_EQ(command->GetState(), AsyncCommandState::InProgress);
    EXPECT_FALSE(deleted);
    delete command;
}

// A refiled command is failed as timed out once its transaction has lapsed again, and once only.
TEST_F(AsyncCommandTest, ALapseAfterTheRefiledPeriodHasTheSessionFailTheCommandOnce) {
    TestCommand* command = StartCommand(30);
    command->SetRefile(true);

    EXPECT_TRUE(connection.Lapse(command->GetTransactionId()));
    // A lapse that leads to refiling is not a timeout yet, so no number is passed on.
    EXPECT_TRUE(connection.timedOut.empty());
    EXPECT_TRUE(connection.Lapse(command->GetTransactionId()));
    EXPECT_EQ(connection.timedOut, std::vector<uint32_t>{command->GetTransactionNumber()});
    // Failing it is the session's, on its own thread: the command itself still waits here.
    EXPECT_EQ(command->GetState(), AsyncCommandState::InProgress);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(connection.refiled, 1);
    delete command;
}

TEST_F(AsyncCommandTest, RefileNeedsAConnection) {
    TestCommand* command = StartCommand(30);
    command->SetRefile(true);
    // Taken away only after the start, since Execute needs the session itself. The refile request
    // stays set, because nothing was filed to use it up.
    directory.available = false;

    EXPECT_TRUE(connection.Lapse(command->GetTransactionId()));

    EXPECT_EQ(connection.refiled, 0);
    EXPECT_TRUE(command->GetRefile());
    delete command;
}

// Uses a real dispatcher in place of the fake connection's lapse. Completing the transaction with
// true reaches the command through its entry as a lapse, and the refiling then goes to the fake
// connection.
TEST_F(AsyncCommandTest, DispatcherEntryReachesTheCommandOnLapse) {
    TestCommand* command = StartCommand(30);
    command->SetRefile(true);
    Dispatcher dispatcher;
    ASSERT_TRUE(dispatcher.AddTransaction(command->GetTransactionId(), command->NewDispatchEntry(), 30, 0));

    dispatcher.CompleteTransaction(command->GetTransactionId(), true);

    EXPECT_EQ(connection.refiled, 1);
    EXPECT_FALSE(command->GetRefile());
    EXPECT_EQ(command->GetState(), AsyncCommandState::InProgress);
    // Shut down while the command still exists, since the dispatcher was given an entry that leads
    // back to it.
    dispatcher.Shutdown(false, 1000);
    delete command;
}

struct Listener {
    // The state is copied during the call, because the command is deleted once its notification
    // has run.
    void Finished(AsyncCommand* command) { states.push_back(command->GetState()); }
    std::vector<AsyncCommandState> states;
};

TEST_F(AsyncCommandTest, AdaptorCallsTheTargetMember) {
    Listener listener;
    TestCommand* command = StartCommand();
    // The adaptor keeps a pointer to the listener, which therefore has to live until the command
    // has completed.
    command->SetNotification(
        std::make_unique<CommandNotificationAdaptor<Listener>>(&listener, &Listener::Finished));
    auto reply = MakeReply(MessageType::kImageClientRequest, 1);
    command->OnResponse(reply.get());
    EXPECT_EQ(listener.states, std::vector<AsyncCommandState>{AsyncCommandState::Failed});
    EXPECT_TRUE(deleted);
}

TEST_F(AsyncCommandTest, DeleteOutermostOfAStandAloneCommandDeletesIt) {
    TestCommand* command = StartCommand();
    // With no chain around it, the command is its own outermost one. The journal keeps just the
    // line from Execute, so deleting does not notify.
    command->DeleteOutermost();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(journal.lines.size(), 1u);
}

} // namespace
} // namespace TheTovrik::testing
