/*
 * Drives an endpoint adaptor from below through a wire end and collects in a recording entry what
 * it hands up. Connects, disconnects, session failures and failed writes must all come out as
 * messages. The cookie jar holds a heartbeat stamp in whole seconds, taken from the wall clock, so
 * the tests that check it install their own clock before they build the stack. Start itself
 * delivers a connect notice, which several tests take out first to keep their counts simple.
 */
#include "StackHarness.h"

#include "net/DefaultMessageBuilder.h"
#include "net/EndPointAdaptor.h"
#include "platform/WallClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace TheTovrik::testing {
namespace {

struct AdaptorStack {
    RecordingEntry entry;
    TestRegistry registry;
    // Not owned: the adaptor belongs to the message builder inside wire and is valid only as long
    // as wire is.
    EndPointAdaptor* adaptor = nullptr;
    // Declared last so that it is destroyed first: the adaptor inside it was given the entry and,
    // through the jar, a pointer to the registry's list.
    std::unique_ptr<WireEnd> wire;

    AdaptorStack() {
        auto jar = std::make_unique<StackCookieJar>();
        jar->Set(StackCookie::kMsgTypeRegListPtr, &registry.List());
        // The cookie's pointer carries the plain number 77 and is not an address; the notices give
        // it back as GetProtocolServer.
        jar->Set(StackCookie::kProtocolSvr, reinterpret_cast<void*>(uintptr_t{77}));
        auto a = std::make_unique<EndPointAdaptor>(entry, std::move(jar));
        // The raw pointer has to be taken before the next line moves the adaptor away.
        adaptor = a.get();
        wire = std::make_unique<WireEnd>(std::make_unique<DefaultMessageBuilder>(std::move(a)));
    }

    // The stamp is a number of seconds stored in the pointer value itself, so it must never be
    // dereferenced.
    uintptr_t LastHeartbeat() {
        void* value = nullptr;
        EXPECT_TRUE(adaptor->GetCookieJar().Get(StackCookie::kLastHeartbeat, value));
        return reinterpret_cast<uintptr_t>(value);
    }
};

TEST(EndPointAdaptorTest, ConnectNoticeNamesTheAdaptorAndTheJar) {
    // The clock counts milliseconds and the stamp drops the fraction: 1'700'000'000'500 becomes
    // 1'700'000'000.
    platform::ManualWallClock clock(1'700'000'000'500);
    platform::ScopedWallClock scoped(clock);
    AdaptorStack stack;
    EXPECT_TRUE(stack.wire->Start());
    auto got = stack.entry.Take();
    ASSERT_EQ(got.size(), 1u);
    auto* notice = dynamic_cast<EndPointAdaptor::ConnectMessage*>(got[0].get());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetType(), 109);
    EXPECT_EQ(notice->GetCmd(), 0);
    EXPECT_EQ(notice->GetAdaptor(), stack.adaptor);
    // The same address, so a handler that changes the jar through the notice changes the adaptor's
    // own.
    EXPECT_EQ(notice->GetCookieJar(), &stack.adaptor->GetCookieJar());
    EXPECT_EQ(notice->GetConnectionId(), ConnectionId(7, 0));
    EXPECT_EQ(notice->GetKind(), MessageKind::Inbound);
    EXPECT_STREQ(notice->GetSender(), "TCP:PEER:5000");
    EXPECT_EQ(notice->GetProtocolServer(), 77u);
    // The connect notice counts as traffic.
    EXPECT_EQ(stack.LastHeartbeat(), 1'700'000'000u);
}

TEST(EndPointAdaptorTest, EveryReceivedMessageRefreshesTheHeartbeatAlsoWhenRefused) {
    platform::ManualWallClock clock(1'000'000);
    platform::ScopedWallClock scoped(clock);
    RecordingLog log;
    AdaptorStack stack;
    stack.wire->Start();
    stack.entry.Take();
    clock.Set(5'000'000);
    // The entry now refuses messages, yet Receive must still return true: a refusal above does not
    // count as a failure of the connection.
    stack.entry.SetAccept(false);
    EXPECT_TRUE(stack.wire->Receive(Frame(2000, 9)));
    EXPECT_EQ(stack.LastHeartbeat(), 5000u);
    // The connection that refused it tells of it.
    EXPECT_EQ(log.Count("EndPointAdaptor"), 0u);
    EXPECT_EQ(stack.entry.Count(), 0u);
}

// The stamp costs one cheap clock read per message; the jar is written once a second at most.
TEST(EndPointAdaptorTest, HeartbeatStampIsWrittenOncePerSecond) {
    platform::ManualWallClock clock(7'000'000);
    platform::ScopedWallClock scoped(clock);
    AdaptorStack stack;
    stack.wire->Start();
    EXPECT_EQ(stack.LastHeartbeat(), 7000u);
    // Whoever else writes the cookie keeps its value while the second has not moved on.
    stack.adaptor->GetCookieJar().Change(StackCookie::kLastHeartbeat, reinterpret_cast<void*>(uintptr_t{1}), false);
    // The clock stands at 7'000'999, still in second 7000, so the message leaves the planted 1
    // alone. One millisecond more starts second 7001 and the stamp is written again.
    clock.Advance(999);
    EXPECT_TRUE(stack.wire->Receive(Frame(2000, 1)));
    EXPECT_EQ(stack.LastHeartbeat(), 1u);
    clock.Advance(1);
    EXPECT_TRUE(stack.wire->Receive(Frame(2000, 2)));
    EXPECT_EQ(stack.LastHeartbeat(), 7001u);
    EXPECT_EQ(stack.entry.Take().size(), 3u);
}

// A received block reads the clock once for all its messages; the next block reads it again.
TEST(EndPointAdaptorTest, HeartbeatClockIsReadOncePerReceivedBlock) {
    // Counts its reads. The counter is mutable because NowUtcMs is const.
    class CountingClock final : public platform::WallClock {
    public:
        int64_t NowUtcMs() const override {
            reads.fetch_add(1);
            return now.load();
        }
        mutable std::atomic<int> reads{0};
        std::atomic<int64_t> now{9'000'000};
    };
    CountingClock clock;
    platform::ScopedWallClock scoped(clock);
    AdaptorStack stack;
    stack.wire->Start();
    Octets block;
    for (int cmd = 1; cmd <= 5; ++cmd) {
        const Octets frame = Frame(2000, cmd);
        block.insert(block.end(), frame.begin(), frame.end());
    }
    // Start may have read the clock for the connect notice, so counting begins afresh here.
    clock.reads = 0;
    EXPECT_TRUE(stack.wire->Receive(block));
    EXPECT_EQ(clock.reads.load(), 1);
    clock.now = 9'001'000;
    EXPECT_TRUE(stack.wire->Receive(block));
    EXPECT_EQ(clock.reads.load(), 2);
    EXPECT_EQ(stack.LastHeartbeat(), 9001u);
    // The connect notice and two blocks of five messages.
    EXPECT_EQ(stack.entry.Take().size(), 11u);
}

TEST(EndPointAdaptorTest, DisconnectCarriesTheIdOfTheConnect) {
    AdaptorStack stack;
    stack.wire->Start();
    stack.entry.Take();
    EXPECT_TRUE(stack.wire->OnDisconnect());
    auto got = stack.entry.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->GetType(), 101);
    EXPECT_EQ(got[0]->GetConnectionId(), ConnectionId(7, 0));
    EXPECT_EQ(got[0]->GetKind(), MessageKind::Inbound);
    EXPECT_EQ(got[0]->GetProtocolServer(), 77u);
    // Ten bytes is the header alone; the notice has no body.
    EXPECT_EQ(got[0]->GetSize(), 10);
}

TEST(EndPointAdaptorTest, SessionFailureBecomesType106WithTheGivenId) {
    AdaptorStack stack;
    // The stack was not started, and the id differs from the 7, 0 that a connect reports, so it
    // can only come from the argument.
    EXPECT_TRUE(stack.wire->GetFront()->OnSessionFailed(ConnectionId(9, 1)));
    auto got = stack.entry.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->GetType(), 106);
    EXPECT_EQ(got[0]->GetConnectionId(), ConnectionId(9, 1));
}

TEST(EndPointAdaptorTest, AFailedWriteBecomesASendFailedNoticeOfACopy) {
    AdaptorStack stack;
    stack.wire->Start();
    stack.entry.Take();
    StreamPtr written(new MessageObject(2000, 3, 1, true));
    // A successful write is reported to nobody above; only the failure below makes a notice.
    stack.wire->GetFront()->WriteCompleted(written, StackElement::kWriteSucceeded);
    EXPECT_EQ(stack.entry.Count(), 0u);
    stack.wire->GetFront()->WriteCompleted(written, StackElement::kWriteFailed);
    auto got = stack.entry.Take();
    ASSERT_EQ(got.size(), 1u);
    // The written message is shared through a counted pointer, so it must not be turned into a
    // notice in place while others may hold it.
    EXPECT_NE(got[0].get(), written.Raw());
    EXPECT_EQ(got[0]->GetType(), 102);
    EXPECT_EQ(got[0]->GetFailedType(), 2000);
    EXPECT_EQ(got[0]->GetCmd(), 3);
    EXPECT_STREQ(got[0]->GetSender(), "TCP:PEER:5000");
    // Back to the test's own reference: the adaptor kept none.
    EXPECT_EQ(written->RefCount(), 1);
}

TEST(EndPointAdaptorTest, AFailedStreamWriteHandsOverTheMessageItself) {
    AdaptorStack stack;
    auto message = std::make_unique<MessageObject>(2001, 0, 1, true);
    // Kept only to compare addresses, since ownership passes to the adaptor with the move. Being
    // sole owner, it can turn the message itself into the notice without a copy.
    MessageObject* raw = message.get();
    stack.wire->GetFront()->WriteCompletedStream(std::move(message), StackElement::kWriteFailed);
    auto got = stack.entry.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].get(), raw);
    EXPECT_EQ(got[0]->GetFailedType(), 2001);
    // A plain stream is not a message and has no type to report, so its failure produces no
    // notice.
    stack.wire->GetFront()->WriteCompletedStream(std::make_unique<NetworkStream>(),
                                                 StackElement::kWriteFailed);
    EXPECT_EQ(stack.entry.Count(), 0u);
}

} // namespace
} // namespace TheTovrik::testing
