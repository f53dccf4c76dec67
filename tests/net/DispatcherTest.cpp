/*
 * Checks how Dispatcher and MessageDispatcher route a message: first to the pending transaction
 * whose id it carries, then to the handler of its type and command, and in MessageDispatcher to an
 * any-command or default entry when that pair has none. The entries mostly are probes that note
 * each call in a ProbeLog, with -1 for a time-out. Tests either dispatch on their own thread
 * through DispatchNow or post to the queue thread and wait. The fixture installs a manual clock,
 * so time-outs pass by advancing it.
 */
#include "net/Dispatcher.h"
#include "../common/BoundedWait.h"
#include "net/DispatchHandler.h"
#include "net/MessageDispatcher.h"
#include "net/MessageTypes.h"
#include "net/TransactionalMessageBase.h"

#include "../util/ClockDriver.h"
#include "../util/RecordingLogSink.h"
#include "DispatchProbe.h"
#include "SharedClock.h"
#include "WireBytes.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace TheTovrik {
namespace {

using dispatchtest::Probe;
using dispatchtest::ProbeLog;
using testing::Bytes;
using testing::Concat;
using testing::Hex;

constexpr uint32_t kType = 1003;
constexpr uint32_t kCmd = 100;

std::unique_ptr<MessageObject> Plain(int32_t type, int32_t cmd) {
    return std::make_unique<MessageObject>(type, cmd, 0, true);
}

ObjectId NewId() {
    ObjectId id;
    id.NewTransactionId();
    return id;
}

// The defaults equal the pair the tests register, so one message can match both a transaction by
// its id and a handler by its key, which the tests of their order need.
std::unique_ptr<MessageObject> Reply(const ObjectId& id, int32_t type = kType, int32_t cmd = kCmd) {
    auto reply = std::make_unique<TransactionalMessageBase>(type, cmd, 0, 0);
    reply->SetTransactionId(id);
    return reply;
}

// Dispatches on the test's thread, as the GUI thread does with window-marshalled messages; the
// caller deletes what no entry kept.
bool DispatchNow(Dispatcher& dispatcher, std::unique_ptr<MessageObject> message) {
    // The entry gets a bare pointer and says by its result who owns the message: on true it has
    // kept it, and release prevents a second deletion here; on false the unique_ptr deletes it on
    // return.
    const bool kept = dispatcher.Dispatch(message.get());
    if (kept)
        message.release();
    return kept;
}

class DispatcherTest : public ::testing::Test {
protected:
    // clock_ has to stand before installed_, which is built from it. The clock is shared and not
    // reset here, so tests measure from its current value instead of assuming a start.
    platform::ManualClock& clock_ = nettest::SharedManualClock();
    platform::ScopedClock installed_{clock_};
    testing::RecordingLogSink log_;
};

TEST_F(DispatcherTest, HandlerOfTheTypeAndCommandReceivesTheMessage) {
    Dispatcher dispatcher;
    ProbeLog exact, other;
    ASSERT_TRUE(dispatcher.RegisterHandler(kType, kCmd, Probe(exact)));
    ASSERT_TRUE(dispatcher.RegisterHandler(kType, kCmd + 1, Probe(other)));
    EXPECT_FALSE(DispatchNow(dispatcher, Plain(kType, kCmd)));
    EXPECT_EQ(exact.Calls(), std::vector<int32_t>{static_cast<int32_t>(kType)});
    EXPECT_EQ(other.Count(), 0u);
}

TEST_F(DispatcherTest, KeepingEntryTakesTheMessage) {
    Dispatcher dispatcher;
    ProbeLog log;
    ASSERT_TRUE(dispatcher.RegisterHandler(kType, kCmd, Probe(log, true)));
    EXPECT_TRUE(DispatchNow(dispatcher, Plain(kType, kCmd)));
    EXPECT_EQ(log.kept.size(), 1u);
}

TEST_F(DispatcherTest, DuplicateActiveRegistrationIsRefusedAndLeavesTheEntryWithTheCaller) {
    Dispatcher dispatcher;
    ProbeLog first, second;
    ASSERT_TRUE(dispatcher.RegisterHandler(kType, kCmd, Probe(first)));
    auto entry = Probe(second);
    // std::move only offers the entry; a refusal must leave it in the caller's pointer, so
    // registration may take it over only after the duplicate check.
    EXPECT_FALSE(dispatcher.RegisterHandler(kType, kCmd, std::move(entry)));
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(second.destroyed);
}

TEST_F(DispatcherTest, UnregisteredKeyIsFoundButCallsNothingUntilRegisteredAgain) {
    MessageDispatcher dispatcher;
    ProbeLog old, any, fallback, renewed;
    ASSERT_TRUE(dispatcher.RegisterHandler(kType, kCmd, Probe(old)));
    ASSERT_TRUE(dispatcher.RegisterAnyCommand(kType, Probe(any)));
    dispatcher.SetDefaultEntry(Probe(fallback));
    // Unregistering only switches the entry off. It stays under its key, so the lookup still ends
    // there, and neither the any-command entry nor the default gets the message. Registering the
    // key again replaces the old entry, and only then is it destroyed.
    ASSERT_TRUE(dispatcher.UnregisterHandler(kType, kCmd));
    EXPECT_FALSE(old.destroyed);

    EXPECT_FALSE(DispatchNow(dispatcher, Plain(kType, kCmd)));
    EXPECT_EQ(old.Count(), 0u);
    EXPECT_EQ(any.Count(), 0u);
    EXPECT_EQ(fallback.Count(), 0u);

    ASSERT_TRUE(dispatcher.RegisterHandler(kType, kCmd, Probe(renewed)));
    EXPECT_TRUE(old.destroyed);
    DispatchNow(dispatcher, Plain(kType, kCmd));
    EXPECT_EQ(renewed.Count(), 1u);
}

TEST_F(DispatcherTest, UnregisterOfAnUnknownKeyFails) {
    Dispatcher dispatcher;
    EXPECT_FALSE(dispatcher.UnregisterHandler(kType, kCmd));
    EXPECT_FALSE(dispatcher.UnregisterAnyCommand(kType));
}

TEST_F(DispatcherTest, AnyCommandEntryServesOnlyAMessageDispatcher) {
    ProbeLog anyMessage, anyPlain;
    MessageDispatcher messageDispatcher;
    ASSERT_TRUE(messageDispatcher.RegisterAnyCommand(kType, Probe(anyMessage)));
    DispatchNow(messageDispatcher, Plain(kType, 7));
    EXPECT_EQ(anyMessage.Count(), 1u);

    Dispatcher plain;
    // The plain Dispatcher accepts the registration but does not consult it when dispatching, so
    // true here does not mean that the entry will run.
    ASSERT_TRUE(plain.RegisterAnyCommand(kType, Probe(anyPlain)));
    DispatchNow(plain, Plain(kType, 7));
    EXPECT_EQ(anyPlain.Count(), 0u);
}

TEST_F(DispatcherTest, AnyCommandAndDefaultRunOnlyWhenNoEntryExistsForThePair) {
    MessageDispatcher dispatcher;
    ProbeLog exact, any, fallback;
    ASSERT_TRUE(dispatcher.RegisterHandler(kType, kCmd, Probe(exact)));
    ASSERT_TRUE(dispatcher.RegisterAnyCommand(kType, Probe(any)));
    dispatcher.SetDefaultEntry(Probe(fallback));

    DispatchNow(dispatcher, Plain(kType, kCmd)); // not kept by the exact entry: still no others
    EXPECT_EQ(exact.Count(), 1u);
    EXPECT_EQ(any.Count(), 0u);
    EXPECT_EQ(fallback.Count(), 0u);

    DispatchNow(dispatcher, Plain(kType + 1, kCmd));
    EXPECT_EQ(fallback.Count(), 1u);
    EXPECT_EQ(any.Count(), 0u);
}

TEST_F(DispatcherTest, MessageWithoutAnyEntryIsNotKept) {
    Dispatcher dispatcher;
    EXPECT_FALSE(DispatchNow(dispatcher, Plain(kType, kCmd)));
}

TEST_F(DispatcherTest, ReplyNotKeptByItsTransactionGoesToTheHandlersNext) {
    Dispatcher dispatcher;
    ProbeLog transaction, handler;
    const ObjectId id = NewId();
    ASSERT_TRUE(dispatcher.RegisterHandler(kType, kCmd, Probe(handler)));
    // The time-out is 30 seconds and the sequence 0. One call finishes the transaction even if its
    // entry does not keep the message: the entry is destroyed, and the same message goes on to the
    // handler.
    ASSERT_TRUE(dispatcher.AddTransaction(id, Probe(transaction, false), 30, 0));
    DispatchNow(dispatcher, Reply(id));
    EXPECT_EQ(transaction.Count(), 1u);
    EXPECT_EQ(handler.Count(), 1u);
    EXPECT_TRUE(transaction.destroyed);
}

TEST_F(DispatcherTest, ReplyKeptByItsTransactionSkipsTheHandlers) {
    Dispatcher dispatcher;
    ProbeLog transaction, handler;
    const ObjectId id = NewId();
    ASSERT_TRUE(dispatcher.RegisterHandler(kType, kCmd, Probe(handler)));
    ASSERT_TRUE(dispatcher.AddTransaction(id, Probe(transaction, true), 30, 0));
    EXPECT_TRUE(DispatchNow(dispatcher, Reply(id)));
    EXPECT_EQ(transaction.Count(), 1u);
    EXPECT_EQ(handler.Count(), 0u);
}

TEST_F(DispatcherTest, TransactionIsAnsweredOnce) {
    Dispatcher dispatcher;
    ProbeLog transaction;
    const ObjectId id = NewId();
    ASSERT_TRUE(dispatcher.AddTransaction(id, Probe(transaction), 30, 0));
    DispatchNow(dispatcher, Reply(id));
    DispatchNow(dispatcher, Reply(id));
    EXPECT_EQ(transaction.Count(), 1u);
    // Its deadline went with it: a later expiry finds nothing.
    dispatcher.ExpireTransactions(Dispatcher::NowSeconds() + 1000, true);
    EXPECT_EQ(transaction.Count(), 1u);
}

TEST_F(DispatcherTest, DuplicatePendingTransactionIsRefused) {
    Dispatcher dispatcher;
    ProbeLog first, second;
    const ObjectId id = NewId();
    ASSERT_TRUE(dispatcher.AddTransaction(id, Probe(first), 30, 0));
    auto entry = Probe(second);
    // As with handlers, a refusal leaves the entry with the caller, which is why it can be moved
    // again below, for sequence 1.
    EXPECT_FALSE(dispatcher.AddTransaction(id, std::move(entry), 30, 0));
    EXPECT_NE(entry, nullptr);
    // Another sequence of the same id is a different key.
    EXPECT_TRUE(dispatcher.AddTransaction(id, std::move(entry), 30, 1));
}

TEST_F(DispatcherTest, CancelledTransactionIsNeverCalled) {
    Dispatcher dispatcher;
    ProbeLog deactivated, erased;
    const ObjectId a = NewId();
    const ObjectId b = NewId();
    ASSERT_TRUE(dispatcher.AddTransaction(a, Probe(deactivated), 5, 0));
    ASSERT_TRUE(dispatcher.AddTransaction(b, Probe(erased), 5, 0));
    // The flag chooses between switching the entry off in place, with false, and erasing it at
    // once, with true. The one switched off is cleared later, by the reply and expiry pass below,
    // without being called.
    EXPECT_TRUE(dispatcher.CancelTransaction(a, false, 0));
    EXPECT_TRUE(dispatcher.CancelTransaction(b, true, 0));
    EXPECT_TRUE(erased.destroyed);
    EXPECT_FALSE(deactivated.destroyed);
    EXPECT_FALSE(dispatcher.CancelTransaction(NewId(), true, 0));

    DispatchNow(dispatcher, Reply(a));
    dispatcher.ExpireTransactions(Dispatcher::NowSeconds() + 1000, true);
    EXPECT_EQ(deactivated.Count(), 0u);
    EXPECT_TRUE(deactivated.destroyed);
    // The inactive entry no longer blocks its key.
    ProbeLog again;
    EXPECT_TRUE(dispatcher.AddTransaction(a, Probe(again), 0, 0));
}

TEST_F(DispatcherTest, ExpiryHonoursTheDeadlineStrictly) {
    Dispatcher dispatcher;
    ProbeLog timed, never;
    const int64_t start = Dispatcher::NowSeconds();
    const ObjectId id = NewId();
    ASSERT_TRUE(dispatcher.AddTransaction(id, Probe(timed), 5, 0));
    ASSERT_TRUE(dispatcher.AddTransaction(NewId(), Probe(never), 0, 0));

    // The deadline, start + 5, has to lie strictly before the time given: nothing happens at start
    // + 5, and the entry is called at start + 6. The -1 shows a call without a message. Time-out 0
    // means no deadline at all, even 100,000 seconds on.
    dispatcher.ExpireTransactions(start + 5, true);
    EXPECT_EQ(timed.Count(), 0u);
    dispatcher.ExpireTransactions(start + 6, true);
    EXPECT_EQ(timed.Calls(), std::vector<int32_t>{-1});
    dispatcher.ExpireTransactions(start + 100000, true);
    EXPECT_EQ(timed.Count(), 1u);
    EXPECT_EQ(never.Count(), 0u);
    EXPECT_FALSE(never.destroyed);
}

TEST_F(DispatcherTest, ExpiryWithoutCallRemovesSilently) {
    Dispatcher dispatcher;
    ProbeLog log;
    ASSERT_TRUE(dispatcher.AddTransaction(NewId(), Probe(log), 1, 0));
    dispatcher.ExpireTransactions(Dispatcher::NowSeconds() + 10, false);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_TRUE(log.destroyed);
}

TEST_F(DispatcherTest, DestructionDeletesPendingTransactionsWithoutCallingThem) {
    // The logs stand outside the block so that they can be read after the dispatcher is gone. One
    // transaction has a deadline and the other none, as both kinds have to be released.
    ProbeLog timed, untimed;
    {
        MessageDispatcher dispatcher;
        ASSERT_TRUE(dispatcher.AddTransaction(NewId(), Probe(timed), 5, 0));
        ASSERT_TRUE(dispatcher.AddTransaction(NewId(), Probe(untimed), 0, 0));
    }
    EXPECT_TRUE(timed.destroyed);
    EXPECT_TRUE(untimed.destroyed);
    EXPECT_EQ(timed.Count(), 0u);
    EXPECT_EQ(untimed.Count(), 0u);
}

TEST_F(DispatcherTest, TimeoutNoticeBytes) {
    ObjectId id;
    id.SetNumber(7);
    std::unique_ptr<MessageObject> notice = MessageDispatcher::MakeTimeoutNotice(id, true);
    EXPECT_EQ(notice->GetType(), MessageType::kTransactionTimedOut);
    EXPECT_EQ(notice->GetCmd(), 0);
    EXPECT_EQ(notice->GetVersion(), 0);
    EXPECT_EQ(notice->GetTransactionId(), id);
    notice->SeekToBody();
    EXPECT_EQ(notice->Tell(), 38);
    notice->Pack();
    // The 42 = 0x2A bytes are 10 of header with type 3000 = 0x0BB8, 28 for the transaction id,
    // where the number 7 is stored lowest byte first, and a 4-byte flag, highest byte first, that
    // is 1 when the entry is to be called. The body position 38 is therefore 10 + 28. With false
    // the size is the same, so the flag is present either way.
    EXPECT_EQ(Bytes(*notice), Concat({Hex("00 00 00 2A 00 00 0B B8 00 00"), std::vector<uint8_t>(16, 0),
                                      Hex("07 00 00 00  00 00 00 00  00 00 00 00  00 00 00 01")}));
    EXPECT_EQ(MessageDispatcher::MakeTimeoutNotice(id, false)->GetSize(), 42);
}

TEST_F(DispatcherTest, TimeoutNoticeWithoutCallRemovesTheTransaction) {
    MessageDispatcher dispatcher;
    ProbeLog log;
    const ObjectId id = NewId();
    ASSERT_TRUE(dispatcher.AddTransaction(id, Probe(log), 5, 0));
    // The notice itself carries the decision, here false: the transaction goes, but its entry is
    // not called. Nobody keeps the notice, so DispatchNow deletes it.
    EXPECT_FALSE(DispatchNow(dispatcher, MessageDispatcher::MakeTimeoutNotice(id, false)));
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_TRUE(log.destroyed);
}

TEST_F(DispatcherTest, LateTimeoutNoticeFindsNothing) {
    MessageDispatcher dispatcher;
    ProbeLog log, handler;
    const ObjectId id = NewId();
    ASSERT_TRUE(dispatcher.AddTransaction(id, Probe(log), 5, 0));
    ASSERT_TRUE(dispatcher.RegisterHandler(MessageType::kTransactionTimedOut, 0, Probe(handler)));
    DispatchNow(dispatcher, Reply(id));
    // The reply has already ended the transaction, so the notice comes too late and must not call
    // the entry a second time.
    EXPECT_FALSE(DispatchNow(dispatcher, MessageDispatcher::MakeTimeoutNotice(id, true)));
    EXPECT_EQ(log.Calls(), std::vector<int32_t>{static_cast<int32_t>(kType)});
    // The notice never reaches registered entries.
    EXPECT_EQ(handler.Count(), 0u);
}

TEST_F(DispatcherTest, TimeoutNoticeWithoutBodyCompletesNothing) {
    MessageDispatcher dispatcher;
    ProbeLog log;
    const ObjectId id = NewId();
    ASSERT_TRUE(dispatcher.AddTransaction(id, Probe(log), 5, 0));
    // Type and id are right, but the message ends at offset 38, where the 4-byte flag of a real
    // notice begins. Without the flag nothing may be completed, and the transaction stays pending.
    auto forged = std::make_unique<TransactionalMessageBase>(MessageType::kTransactionTimedOut, 0, 0, 0);
    forged->SetTransactionId(id);
    EXPECT_FALSE(DispatchNow(dispatcher, std::move(forged)));
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_FALSE(log.destroyed);
}

TEST_F(DispatcherTest, QueuedTimeOutCompletesTheTransactionOnTheQueueThread) {
    MessageDispatcher dispatcher;
    ProbeLog log;
    const ObjectId id = NewId();
    ASSERT_TRUE(dispatcher.AddTransaction(id, Probe(log), 5, 0));
    dispatcher.CompleteTransaction(id, true);
    // CompleteTransaction only queues the work, so the call comes from another thread and must be
    // awaited before the log is compared.
    log.WaitForCalls(1);
    EXPECT_EQ(log.Calls(), std::vector<int32_t>{-1});
}

TEST_F(DispatcherTest, TimerCompletesATimedOutTransactionOnceAfterItsTimeOut) {
    MessageDispatcher dispatcher;
    ProbeLog log;
    const int64_t start = clock_.NowMs();
    ASSERT_TRUE(dispatcher.AddTransaction(NewId(), Probe(log), 5, 0));
    ASSERT_TRUE(testing::AdvanceUntil(clock_, [&] { return log.Count() > 0; }))
        << "the transaction's time-out";
    EXPECT_GT(clock_.NowMs() - start, 5000);
    EXPECT_EQ(log.Calls(), std::vector<int32_t>{-1});
    // Further ticks find nothing more to complete.
    const int64_t later = clock_.NowMs() + 6000;
    ASSERT_TRUE(testing::AdvanceUntil(clock_, [&] { return clock_.NowMs() >= later; }));
    // The sentinel is posted behind anything the timer may have queued, so once its handler has
    // run, a second completion would already be in the count.
    ProbeLog sentinel;
    ASSERT_TRUE(dispatcher.RegisterHandler(kType, kCmd, Probe(sentinel)));
    ASSERT_TRUE(dispatcher.Post(Plain(kType, kCmd).release()));
    sentinel.WaitForCalls(1);
    EXPECT_EQ(log.Count(), 1u);
}

// A transaction added with time-out 0 survives any number of checks.
TEST_F(DispatcherTest, TimerNeverCompletesATransactionWithoutTimeOut) {
    MessageDispatcher dispatcher;
    ProbeLog untimed, timed;
    ASSERT_TRUE(dispatcher.AddTransaction(NewId(), Probe(untimed), 0, 0));
    // This one serves as the yardstick: when its 20 seconds are over and it completes, the timer
    // has run its check while the untimed one was pending.
    ASSERT_TRUE(dispatcher.AddTransaction(NewId(), Probe(timed), 20, 0));
    ASSERT_TRUE(testing::AdvanceUntil(clock_, [&] { return timed.Count() > 0; }))
        << "the timed transaction's time-out";
    EXPECT_EQ(untimed.Count(), 0u);
}

TEST_F(DispatcherTest, CallbacksMayRegisterAndAddTransactionsWhileDispatching) {
    MessageDispatcher dispatcher;
    ProbeLog late;
    const ObjectId id = NewId();
    class Reentrant final : public DispatchEntryBase<MessageObject*> {
    public:
        Reentrant(Dispatcher& d, ProbeLog& log, const ObjectId& id) : d_(d), log_(log), id_(id) {}
        // Changes the dispatcher from inside one of its own calls. This would hang if Dispatch
        // called entries while holding a non-recursive lock that these methods need. Unregistering
        // its own key is possible here because that only switches the entry off and does not
        // destroy it while it runs.
        bool Invoke(MessageObject*) override {
            d_.UnregisterHandler(kType, kCmd);
            d_.RegisterHandler(kType, kCmd + 1, Probe(log_));
            d_.AddTransaction(id_, Probe(log_), 1, 0);
            d_.CancelTransaction(id_, true, 0);
            return false;
        }

    private:
        Dispatcher& d_;
        ProbeLog& log_;
        ObjectId id_;
    };
    ASSERT_TRUE(dispatcher.RegisterHandler(kType, kCmd, std::make_unique<Reentrant>(dispatcher, late, id)));
    DispatchNow(dispatcher, Plain(kType, kCmd));
    DispatchNow(dispatcher, Plain(kType, kCmd + 1));
    // The one call is from the handler registered inside the callback; the cancelled transaction
    // writes to the same log and would show as a second.
    EXPECT_EQ(late.Count(), 1u);
}

// Handlers are looked up without the lock; one registered late, on another thread, while the
// queue thread dispatches, is found from then on, and the earlier ones stay found.
TEST_F(DispatcherTest, AHandlerRegisteredLateOnAnotherThreadIsFound) {
    MessageDispatcher dispatcher;
    ProbeLog early, late;
    ASSERT_TRUE(dispatcher.RegisterHandler(kType, kCmd, Probe(early)));
    ASSERT_TRUE(dispatcher.Post(Plain(kType, kCmd).release(), false));
    std::thread registrar([&] {
        for (uint32_t command = 1; command <= 50; ++command)
            ASSERT_TRUE(dispatcher.RegisterHandler(kType + 1, command, Probe(late)));
    });
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(dispatcher.Post(Plain(kType, kCmd).release(), false));
    // After the join all 50 registrations are complete, so each command posted below must find its
    // handler.
    registrar.join();
    for (int32_t command = 1; command <= 50; ++command)
        ASSERT_TRUE(dispatcher.Post(Plain(kType + 1, command).release(), false));
    // With true the queue is worked off before it stops, which makes the counts final: 1 + 50 = 51
    // early calls and one late call for each of the 50 commands.
    ASSERT_TRUE(dispatcher.Shutdown(true, kTestWaitLimitMs)) << "the dispatcher never drained";
    EXPECT_EQ(early.Count(), 51u);
    EXPECT_EQ(late.Count(), 50u);
}

TEST_F(DispatcherTest, ShutdownEndsTheTimeoutCheck) {
    MessageDispatcher dispatcher;
    ProbeLog log;
    ASSERT_TRUE(dispatcher.AddTransaction(NewId(), Probe(log), 1, 0));
    ASSERT_TRUE(dispatcher.Shutdown(false, 1000));
    EXPECT_FALSE(dispatcher.IsRunning());
    // Moving 10,000 ms on goes well past the 1-second deadline, so a check that was still running
    // would have called the entry.
    const int64_t later = clock_.NowMs() + 10'000;
    ASSERT_TRUE(testing::AdvanceUntil(clock_, [&] { return clock_.NowMs() >= later; }));
    EXPECT_FALSE(log_.Contains(Dispatcher::kTimeoutTimerName));
    EXPECT_EQ(log.Count(), 0u);
}

// A handler whose hook refuses the message: nothing is dispatched and the queue deletes it.
class RefusingHandler final : public DispatchHandler {
public:
    bool DispatchHook(MessageObject* message) override { return message->GetType() != 108; }
};

TEST_F(DispatcherTest, HookDecidesWhetherAQueuedMessageIsDispatched) {
    RefusingHandler handler;
    ProbeLog refused, passed;
    ASSERT_TRUE(handler.GetDispatcher().RegisterHandler(108, 0, Probe(refused)));
    ASSERT_TRUE(handler.GetDispatcher().RegisterHandler(kType, 0, Probe(passed)));
    ASSERT_TRUE(handler.GetDispatcher().Post(Plain(108, 0).release()));
    ASSERT_TRUE(handler.GetDispatcher().Post(Plain(kType, 0).release()));
    // Only the second message can be waited for. It was posted after the refused one, so when it
    // arrives the first has been dealt with and a count of 0 is final.
    passed.WaitForCalls(1);
    EXPECT_EQ(refused.Count(), 0u);
}

} // namespace
} // namespace TheTovrik
