/*
 * Drives the reactor over loopback socket pairs and checks when requests finish, in which order
 * and with which bytes. A request either completes at once, with its result in the return value
 * and transferred, or stays pending and reports later through its completion, on another thread.
 * Outcomes gathers those reports under a lock, so a test starts its requests, acts on the peer and
 * then waits for the number of reports it expects. Buffers and Outcomes objects must stay alive
 * until the requests using them have completed or been cancelled.
 */
#include "platform/Reactor.h"
#include "../common/BoundedWait.h"
#include "platform/Sockets.h"
#include "platform/WaitableEvent.h"

#include "LoopbackPair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <sys/socket.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace TheTovrik::platform {
namespace {

using testing::LoopbackPair;
using testing::Pattern;
using testing::ReceiveExactly;
using testing::SendAll;

// Collects completions as the reactor thread reports them.
class Outcomes {
public:
    // The completion keeps a pointer to this object, so the object must outlive the request. The
    // tag tells requests apart when several report to the same object.
    Reactor::Completion Record(int tag) {
        return [this, tag](int error, size_t transferred) {
            // Set under the lock: a waiter that sees the result may end the test and destroy the
            // event at once.
            std::lock_guard guard(lock_);
            results_.push_back({tag, error, transferred});
            arrived_.Set();
        };
    }
    // One report, stored in the order of arrival, so the position in the list shows the order of
    // completion.
    struct Result {
        int tag;
        int error;
        size_t transferred;
    };
    // Gives a copy of all results once at least count have arrived. The count is checked before
    // each wait because several completions can fall into one signal of arrived_: a waiter for two
    // may wake once and find both. If the wait gives up, the result can be shorter than count,
    // which is why many tests check its size first.
    std::vector<Result> WaitFor(size_t count) {
        for (;;) {
            {
                std::lock_guard guard(lock_);
                if (results_.size() >= count)
                    return results_;
            }
            if (!WaitForEvent(arrived_, "the reactor's completions")) {
                std::lock_guard guard(lock_);
                return results_;
            }
        }
    }
    // Does not wait, so it can show that nothing has been reported up to now.
    size_t Count() {
        std::lock_guard guard(lock_);
        return results_.size();
    }

private:
    std::mutex lock_;
    std::vector<Result> results_;
    // Resets itself when a wait takes the signal; the results, not the event, say how many
    // completions there were.
    WaitableEvent arrived_{false, false};
};

TEST(ReactorTest, AReadWithDataWaitingCompletesAtOnce) {
    LoopbackPair pair;
    ASSERT_TRUE(SendAll(pair.server, "abc", 3));
    // The bytes may take a moment to cross; wait until they are there.
    char peek[3];
    // MSG_PEEK leaves the three bytes in the socket for the read under test, and MSG_WAITALL holds
    // out for all three.
    ASSERT_EQ(::recv(pair.client, peek, 3, MSG_PEEK | MSG_WAITALL), 3);

    Outcomes outcomes;
    char buffer[16] = {};
    size_t transferred = 0;
    uint64_t id = 0;
    EXPECT_EQ(
        Reactor::Instance().Receive(pair.client, buffer, sizeof buffer, transferred, outcomes.Record(1), id),
        Reactor::Outcome::Completed);
    EXPECT_EQ(transferred, 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // A request that completes at once must not report a second time through its completion.
    EXPECT_EQ(outcomes.Count(), 0u);
}

TEST(ReactorTest, APendingReadCompletesOnTheReactorThreadWhenDataArrives) {
    LoopbackPair pair;
    Outcomes outcomes;
    char buffer[16] = {};
    size_t transferred = 99;
    uint64_t id = 0;
    std::thread::id completedOn;
    Reactor::Completion record = outcomes.Record(1);
    // The thread is noted before record is called: record takes the lock that WaitFor takes later,
    // so the test thread is sure to see completedOn once it has the result.
    auto done = [&](int error, size_t n) {
        completedOn = std::this_thread::get_id();
        record(error, n);
    };
    ASSERT_EQ(Reactor::Instance().Receive(pair.client, buffer, sizeof buffer, transferred, done, id),
              Reactor::Outcome::Pending);
    // A pending request gets an id other than zero, the one Cancel takes.
    EXPECT_NE(id, 0u);
    ASSERT_TRUE(SendAll(pair.server, "hello", 5));
    auto results = outcomes.WaitFor(1);
    EXPECT_EQ(results[0].error, 0);
    EXPECT_EQ(results[0].transferred, 5u);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_NE(completedOn, std::this_thread::get_id());
}

// Two reads wait on one socket. The end of the stream is not an error: both finish with error 0
// and no bytes, in the order they were asked for.
TEST(ReactorTest, ThePeersCloseCompletesEveryPendingReadWithNoBytes) {
    LoopbackPair pair;
    Outcomes outcomes;
    char a[8], b[8];
    size_t transferred = 0;
    uint64_t id = 0;
    ASSERT_EQ(Reactor::Instance().Receive(pair.client, a, sizeof a, transferred, outcomes.Record(1), id),
              Reactor::Outcome::Pending);
    ASSERT_EQ(Reactor::Instance().Receive(pair.client, b, sizeof b, transferred, outcomes.Record(2), id),
              Reactor::Outcome::Pending);
    CloseSocket(pair.ReleaseServer());
    auto results = outcomes.WaitFor(2);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].tag, 1);
    EXPECT_EQ(results[1].tag, 2);
    for (const auto& r : results) {
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.transferred, 0u);
    }
}

TEST(ReactorTest, WritesThatWaitForTheSocketKeepTheirOrderAndCompleteWhole) {
    LoopbackPair pair;
    constexpr size_t kWrites = 8;
    constexpr size_t kSize = 1 << 20;
    // The writes refer to these buffers while they wait, so the messages are all built first and
    // outlive the last completion.
    std::vector<std::vector<uint8_t>> messages;
    for (size_t i = 0; i < kWrites; ++i)
        messages.push_back(Pattern(kSize, static_cast<uint32_t>(i)));

    Outcomes outcomes;
    size_t pending = 0;
    for (size_t i = 0; i < kWrites; ++i) {
        size_t transferred = 0;
        uint64_t id = 0;
        auto outcome = Reactor::Instance().Send(pair.client, messages[i].data(), kSize, transferred,
                                                outcomes.Record(static_cast<int>(i)), id);
        ASSERT_NE(outcome, Reactor::Outcome::Failed);
        // Only pending writes report to outcomes, so they are counted here for the wait below. A
        // write that completes at once must have taken the whole mebibyte, not a part of it.
        if (outcome == Reactor::Outcome::Pending)
            ++pending;
        else
            EXPECT_EQ(transferred, kSize);
    }
    EXPECT_GT(pending, 0u) << "the peer reads nothing yet: some writes must wait";

    for (size_t i = 0; i < kWrites; ++i)
        ASSERT_EQ(ReceiveExactly(pair.server, kSize), messages[i]) << "write " << i;
    // Reading everything at the peer lets the waiting writes finish; their reports may still be on
    // the way when the last byte has been read.
    auto results = outcomes.WaitFor(pending);
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].error, 0);
        EXPECT_EQ(results[i].transferred, kSize);
        // Tags need not start at zero. If writes 0 and 1 completed at once, the first report has
        // tag 2, and the report at index i must have tag 2 + i.
        EXPECT_EQ(results[i].tag, results[0].tag + static_cast<int>(i));
    }
}

// Writes queued behind a blocked one leave in batches: more than one batch's worth of small
// writes, one of them empty, each arriving whole, in order, and completing with its own size.
TEST(ReactorTest, QueuedSmallWritesGoOutTogetherWholeAndInOrder) {
    LoopbackPair pair;
    // 32 MiB, more than the socket takes while the peer reads nothing, so this write stays at the
    // head of the queue.
    const std::vector<uint8_t> blocker = Pattern(32 << 20, 99);
    std::vector<std::vector<uint8_t>> messages;
    // Sizes run from 1 byte for message 0 to 1394 for message 199 (199 * 7 + 1); message 100 is
    // the empty one.
    for (uint32_t i = 0; i < 200; ++i)
        messages.push_back(Pattern(i == 100 ? 0 : i * 7 + 1, i));

    Outcomes outcomes;
    size_t transferred = 0;
    uint64_t id = 0;
    ASSERT_EQ(Reactor::Instance().Send(pair.client, blocker.data(), blocker.size(), transferred,
                                       outcomes.Record(-1), id),
              Reactor::Outcome::Pending);
    std::vector<uint8_t> expected = blocker;
    for (size_t i = 0; i < messages.size(); ++i) {
        // Even the empty write has to wait its turn: completing it at once would report it ahead
        // of the writes before it.
        ASSERT_EQ(Reactor::Instance().Send(pair.client, messages[i].data(), messages[i].size(), transferred,
                                           outcomes.Record(static_cast<int>(i)), id),
                  Reactor::Outcome::Pending)
            << "queued behind the blocked write";
        expected.insert(expected.end(), messages[i].begin(), messages[i].end());
    }

    ASSERT_EQ(ReceiveExactly(pair.server, expected.size()), expected);
    // 200 messages and the blocker make 201 reports.
    auto results = outcomes.WaitFor(messages.size() + 1);
    ASSERT_EQ(results.size(), messages.size() + 1);
    EXPECT_EQ(results[0].tag, -1);
    EXPECT_EQ(results[0].transferred, blocker.size());
    for (size_t i = 0; i < messages.size(); ++i) {
        // The blocker's report is at index 0, so message i is found at index i + 1.
        EXPECT_EQ(results[i + 1].tag, static_cast<int>(i));
        EXPECT_EQ(results[i + 1].error, 0);
        EXPECT_EQ(results[i + 1].transferred, messages[i].size());
    }
}

TEST(ReactorTest, AWaitingWriteFailsWithTheErrorOfAResetConnection) {
    LoopbackPair pair;
    std::vector<uint8_t> bytes(32 << 20, 0x33);
    Outcomes outcomes;
    size_t transferred = 0;
    uint64_t id = 0;
    ASSERT_EQ(Reactor::Instance().Send(pair.client, bytes.data(), bytes.size(), transferred,
                                       outcomes.Record(1), id),
              Reactor::Outcome::Pending);
    // Lingering switched on with a time of zero makes the close reset the connection instead of
    // ending it in an orderly way.
    linger abort{1, 0};
    ASSERT_EQ(::setsockopt(pair.server, SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
    CloseSocket(pair.ReleaseServer());
    auto results = outcomes.WaitFor(1);
    // Which of the two errors appears depends on whether the write meets the reset itself or a
    // socket already broken by it.
    EXPECT_TRUE(results[0].error == ECONNRESET || results[0].error == EPIPE) << results[0].error;
    // A failed write still tells how much the socket had taken: more than nothing, less than the
    // full 32 MiB.
    EXPECT_GT(results[0].transferred, 0u);
    EXPECT_LT(results[0].transferred, bytes.size());
}

TEST(ReactorTest, ACancelledReadIsNeverCompleted) {
    LoopbackPair pair;
    Outcomes outcomes;
    char a[8], b[8];
    size_t transferred = 0;
    uint64_t first = 0, second = 0;
    ASSERT_EQ(Reactor::Instance().Receive(pair.client, a, sizeof a, transferred, outcomes.Record(1), first),
              Reactor::Outcome::Pending);
    ASSERT_EQ(Reactor::Instance().Receive(pair.client, b, sizeof b, transferred, outcomes.Record(2), second),
              Reactor::Outcome::Pending);
    // True means the read was still waiting and has been taken out; the second call finds nothing
    // under that id and gives false.
    EXPECT_TRUE(Reactor::Instance().Cancel(pair.client, first));
    EXPECT_FALSE(Reactor::Instance().Cancel(pair.client, first));
    // With the first read gone, the byte belongs to the second. Had the first stayed in line, it
    // would have taken the byte and reported tag 1.
    ASSERT_TRUE(SendAll(pair.server, "x", 1));
    auto results = outcomes.WaitFor(1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].tag, 2);
    EXPECT_EQ(b[0], 'x');
    // A completed read can no longer be cancelled.
    EXPECT_FALSE(Reactor::Instance().Cancel(pair.client, second));
}

// A read's completion runs with the socket free: while it runs, the same socket takes its next
// read; and a cancel that finds the read gone returns only once its completion has returned.
TEST(ReactorTest, AReadCompletionRunsWithTheSocketFreeAndACancelWaitsForIt) {
    LoopbackPair pair;
    char first[8] = {}, second[8] = {};
    size_t transferred = 0;
    uint64_t firstId = 0, secondId = 0;
    WaitableEvent entered(true, false), nextAsked(true, false), release(true, false);
    std::atomic<bool> returned{false};
    Outcomes outcomes;
    // Holds the completion open until release is set, which keeps the first read in the state
    // between finished and returned. The flag is set last, so it marks the end of the callback.
    auto done = [&](int, size_t) {
        entered.Set();
        WaitForEvent(release, "release");
        returned = true;
    };
    ASSERT_EQ(Reactor::Instance().Receive(pair.client, first, sizeof first, transferred, done, firstId),
              Reactor::Outcome::Pending);
    ASSERT_TRUE(SendAll(pair.server, "a", 1));
    WaitForEvent(entered, "entered");
    // Would wait for the completion if it held the socket's lock.
    ASSERT_EQ(Reactor::Instance().Receive(pair.client, second, sizeof second, transferred, outcomes.Record(2),
                                          secondId),
              Reactor::Outcome::Pending);
    // Starts as true so that the false expected at the end can only come from Cancel.
    std::atomic<bool> cancelled{true};
    std::thread canceller([&] {
        nextAsked.Set();
        cancelled = Reactor::Instance().Cancel(pair.client, firstId);
        // If Cancel came back while the completion was still held, returned would be false here.
        EXPECT_TRUE(returned);
    });
    // The signal comes just before the call to Cancel, so the release may overtake that call. The
    // checks hold either way: Cancel waits for the completion or finds it already over.
    WaitForEvent(nextAsked, "nextAsked");
    release.Set();
    canceller.join();
    EXPECT_FALSE(cancelled);
    // Shows that the read asked for during the first one's completion is still in line and gets
    // the next byte in its own buffer.
    ASSERT_TRUE(SendAll(pair.server, "b", 1));
    EXPECT_EQ(outcomes.WaitFor(1)[0].transferred, 1u);
    EXPECT_EQ(first[0], 'a');
    EXPECT_EQ(second[0], 'b');
}

TEST(ReactorTest, ForgettingASocketCancelsWhatIsPending) {
    LoopbackPair pair;
    Outcomes outcomes;
    char buffer[8];
    size_t transferred = 0;
    uint64_t id = 0;
    ASSERT_EQ(
        Reactor::Instance().Receive(pair.client, buffer, sizeof buffer, transferred, outcomes.Record(1), id),
        Reactor::Outcome::Pending);
    // Closing through CloseSocket is enough to end the pending read; the test makes no call to
    // Forget itself.
    CloseSocket(pair.ReleaseClient());
    auto results = outcomes.WaitFor(1);
    EXPECT_EQ(results[0].error, ECANCELED);
    EXPECT_EQ(results[0].transferred, 0u);
}

TEST(ReactorTest, ADescriptorNumberUsedAgainAfterForgetStartsAfresh) {
    Outcomes outcomes;
    char old[8];
    size_t transferred = 0;
    uint64_t id = 0;
    LoopbackPair first;
    const int number = first.client;
    ASSERT_EQ(Reactor::Instance().Receive(number, old, sizeof old, transferred, outcomes.Record(1), id),
              Reactor::Outcome::Pending);
    CloseSocket(first.ReleaseClient());
    ASSERT_EQ(outcomes.WaitFor(1)[0].error, ECANCELED);

    // The next socket takes the same number.
    LoopbackPair second;
    // The system may hand out another number. Then the client is moved onto the old one with dup2
    // and its first descriptor closed, so that the number is used again in this case too.
    if (second.client != number) {
        ASSERT_EQ(::dup2(second.client, number), number);
        ::close(second.client);
        second.client = number;
    }
    char fresh[8] = {};
    ASSERT_EQ(Reactor::Instance().Receive(number, fresh, sizeof fresh, transferred, outcomes.Record(2), id),
              Reactor::Outcome::Pending);
    ASSERT_TRUE(SendAll(second.server, "new", 3));
    auto results = outcomes.WaitFor(2);
    ASSERT_EQ(results.size(), 2u);
    // Index 0 still holds the cancelled read of the first socket, so the new read is the second
    // report. Its three bytes must land in fresh, not in old.
    EXPECT_EQ(results[1].tag, 2);
    EXPECT_EQ(results[1].error, 0);
    EXPECT_EQ(results[1].transferred, 3u);
    EXPECT_EQ(std::string(fresh, 3), "new");
}

// Threads open, use and close sockets at once, so that the numbers pass between them: every
// request completes once, with its own socket's bytes.
TEST(ReactorTest, SocketsOpenedAndForgottenOnSeveralThreadsKeepTheirOwnRequests) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int round = 0; round < kRounds; ++round) {
                LoopbackPair pair;
                Outcomes outcomes;
                char buffer[8] = {};
                size_t transferred = 0;
                uint64_t id = 0;
                // The bytes name their sender: thread 2 in round 5 sends 'c' and 5. Bytes that
                // reached the wrong socket's read differ in one or the other.
                const char mark[2] = {static_cast<char>('a' + t), static_cast<char>(round)};
                if (Reactor::Instance().Receive(pair.client, buffer, sizeof buffer, transferred,
                                                outcomes.Record(round), id) == Reactor::Outcome::Pending) {
                    SendAll(pair.server, mark, 2);
                    auto results = outcomes.WaitFor(1);
                    // The pending read leaves its count in the report, not in the local variable,
                    // so it is copied for the check that serves both outcomes.
                    transferred = results[0].transferred;
                }
                if (transferred != 2 || buffer[0] != mark[0] || buffer[1] != mark[1])
                    ++wrong;
                // Closing after the read is done must not report it again; a second entry in
                // outcomes would be counted as wrong.
                CloseSocket(pair.ReleaseClient());
                if (outcomes.Count() > 1)
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(ReactorTest, PostedTasksRunOnTheReactorThreadInTheOrderTheyFallDue) {
    std::mutex lock;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    WaitableEvent done{true, false};
    auto record = [&](int tag) {
        return [&, tag] {
            bool last = false;
            {
                std::lock_guard guard(lock);
                order.push_back(tag);
                threads.push_back(std::this_thread::get_id());
                // Worked out under the lock, so just one of the four tasks sees the full list and
                // signals the end.
                last = order.size() == 4;
            }
            // Once woken, the test ends and its lock goes with it: nothing may unlock it after.
            if (last)
                done.Set();
        };
    };
    // Tag 3 is posted first but with a delay, so tags 1 and 2, due at once, go ahead of it in the
    // order they were posted. Tag 4 has the longest delay and ends the list.
    Reactor::Instance().Post(record(3), 50'000'000);
    Reactor::Instance().Post(record(1), 0);
    Reactor::Instance().Post(record(2), 0);
    Reactor::Instance().Post(record(4), 60'000'000);
    WaitForEvent(done, "done");
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    for (std::thread::id thread : threads)
        EXPECT_NE(thread, std::this_thread::get_id());
}

TEST(ReactorTest, AGatheredSendTakesThePartsInOrderButNeverOvertakesAWaitingWrite) {
    LoopbackPair pair;
    char a[] = "gath", b[] = "ered";
    // Two parts of four letters each; the terminating zeros of the arrays are left out, so 8 bytes
    // are sent.
    iovec parts[] = {{a, 4}, {b, 4}};
    size_t taken = 0;
    ASSERT_TRUE(Reactor::Instance().SendGathered(pair.client, parts, 2, taken));
    EXPECT_EQ(taken, 8u);
    const std::vector<uint8_t> first = ReceiveExactly(pair.server, 8);
    EXPECT_EQ(std::string(first.begin(), first.end()), "gathered");

    // Fill the socket until a write has to wait.
    Outcomes outcomes;
    const std::vector<uint8_t> big = Pattern(16 << 20, 7);
    size_t transferred = 0;
    uint64_t id = 0;
    ASSERT_EQ(
        Reactor::Instance().Send(pair.client, big.data(), big.size(), transferred, outcomes.Record(1), id),
        Reactor::Outcome::Pending);
    // With a write waiting, the call still succeeds but takes nothing. Taking the 8 bytes now
    // would put them in the middle of the big message.
    ASSERT_TRUE(Reactor::Instance().SendGathered(pair.client, parts, 2, taken));
    EXPECT_EQ(taken, 0u);
    // The peer gets exactly the big message, with no part of the gathered bytes among it.
    const std::vector<uint8_t> rest = ReceiveExactly(pair.server, big.size());
    EXPECT_TRUE(rest == big);
    EXPECT_EQ(outcomes.WaitFor(1)[0].transferred, big.size());

    // The number is kept so that it can be tried after the close, when the result is false with
    // the reason in errno.
    const int closed = pair.ReleaseClient();
    CloseSocket(closed);
    EXPECT_FALSE(Reactor::Instance().SendGathered(closed, parts, 2, taken));
    EXPECT_EQ(errno, EBADF);
}

// A read asked for while another thread closes the socket either fails or is completed by the
// close: none stays pending on a descriptor the system no longer watches, where it would take the
// first bytes of the next socket given the number.
TEST(ReactorTest, ARequestRacingTheCloseOfItsSocketNeverStaysPending) {
    constexpr int kRounds = 300;
    int stranded = 0;
    // Stops at the first round that leaves a read behind.
    for (int round = 0; round < kRounds && stranded == 0; ++round) {
        LoopbackPair pair;
        const int socket = pair.ReleaseClient();
        // Holds the closing thread back until one request has been made, so the close falls among
        // the requests that follow.
        std::atomic<bool> closing{false};
        std::atomic<bool> closed{false};
        std::thread closer([&] {
            while (!closing)
                std::this_thread::yield();
            CloseSocket(socket);
            closed = true;
        });
        std::atomic<int> completions{0};
        std::vector<uint64_t> pending;
        char buffer[8];
        // Goes on until the close has been seen and at least two requests have been made. The
        // reads can share one buffer because the peer sends nothing.
        for (int i = 0; !closed || i < 2; ++i) {
            size_t transferred = 0;
            uint64_t id = 0;
            if (Reactor::Instance().Receive(
                    socket, buffer, sizeof buffer, transferred,
                    [&completions](int, size_t) { ++completions; }, id) == Reactor::Outcome::Pending)
                pending.push_back(id);
            closing = true;
        }
        closer.join();
        // Before any later socket can take the number.
        for (uint64_t id : pending)
            stranded += Reactor::Instance().Cancel(socket, id) ? 1 : 0;
        // Clears what the late requests may have set up under this number before the next round's
        // sockets can take it.
        Reactor::Instance().Forget(socket);
        // Each pending read must be accounted for once: with 5 pending and 1 found stranded, 4
        // completions are due. The wait also keeps completions, a local of this round, alive until
        // the last callback has counted.
        ASSERT_TRUE(SpinUntil([&] { return completions + stranded == static_cast<int>(pending.size()); },
                              "the cancelled reads' completions"));
    }
    EXPECT_EQ(stranded, 0) << "reads left pending on a closed socket";
}

TEST(ReactorTest, ARequestOnAClosedDescriptorFailsAtOnce) {
    LoopbackPair pair;
    int socket = pair.ReleaseClient();
    CloseSocket(socket);
    char buffer[8];
    size_t transferred = 0;
    uint64_t id = 0;
    // Cleared first, so that EBADF below cannot be left over from an earlier call.
    errno = 0;
    EXPECT_EQ(Reactor::Instance().Receive(
                  socket, buffer, sizeof buffer, transferred, [](int, size_t) {}, id),
              Reactor::Outcome::Failed);
    EXPECT_EQ(errno, EBADF);
    Reactor::Instance().Forget(socket);
}

} // namespace
} // namespace TheTovrik::platform
