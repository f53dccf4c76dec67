/*
 * Follows overlapped socket requests from their start to the report of their outcome, over a
 * connected loopback pair. A request either ends at once or stays pending, and then reports
 * through a routine queued to a thread or through an event that the caller waits on. Routines run
 * while their thread sits in an alertable SleepEx, so the tests must enter that wait to see them.
 * The remaining cases cover what closing the socket, cancelling, or the end of the issuing thread
 * does to a pending request.
 */
#include "platform/Overlapped.h"
#include "../common/BoundedWait.h"
#include "platform/Sockets.h"
#include "platform/ThreadTaskQueue.h"
#include "platform/WaitableEvent.h"

#include "LoopbackPair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <sys/socket.h>
#include <thread>

namespace TheTovrik::platform {
namespace {

using testing::LoopbackPair;
using testing::SendAll;

// Its error hides the member of the same name in Overlapped: this one holds what the routine was
// told, the base one what the request recorded. It starts at -1 because 0 means success.
struct Recorded : Overlapped {
    int calls = 0;
    int error = -1;
    size_t transferred = 0;
    std::thread::id thread;
};

// The downcast holds only for blocks that really are Recorded, so a plain Overlapped must not be
// started with this routine.
void Record(int error, size_t transferred, Overlapped* block) {
    auto* recorded = static_cast<Recorded*>(block);
    ++recorded->calls;
    recorded->error = error;
    recorded->transferred = transferred;
    recorded->thread = std::this_thread::get_id();
}

// Runs this thread's queued tasks until the block's routine has run.
void WaitForRoutine(const Recorded& block) {
    // calls is a plain int and needs no lock here, because the routine raises it on this same
    // thread, inside SleepEx.
    while (block.calls == 0)
        SleepEx(-1, true);
}

TEST(OverlappedTest, TheRoutineOfARequestDoneAtOnceStillRunsInAnAlertableWait) {
    LoopbackPair pair;
    ASSERT_TRUE(SendAll(pair.server, "data", 4));
    char peek[4];
    // Peeking with MSG_WAITALL blocks until all four bytes have arrived yet leaves them in the
    // socket, so the receive below is sure to finish at once.
    ASSERT_EQ(::recv(pair.client, peek, 4, MSG_PEEK | MSG_WAITALL), 4);

    Recorded block;
    char buffer[16];
    size_t transferred = 0;
    EXPECT_TRUE(ReceiveOverlapped(pair.client, buffer, sizeof buffer, transferred, &block, Record));
    EXPECT_EQ(transferred, 4u);
    // Even a request done at once does not call its routine from within the starting call; it is
    // queued and runs in the wait below.
    EXPECT_EQ(block.calls, 0);
    WaitForRoutine(block);
    EXPECT_EQ(block.calls, 1);
    EXPECT_EQ(block.error, 0);
    EXPECT_EQ(block.transferred, 4u);
}

TEST(OverlappedTest, ARequestDoneAtOnceIsLeftToTheCallerWhenItAsks) {
    LoopbackPair pair;
    Recorded block;
    block.queueImmediate = false;
    size_t transferred = 0;
    EXPECT_TRUE(SendOverlapped(pair.client, "data", 4, transferred, &block, Record));
    EXPECT_EQ(transferred, 4u);
    EXPECT_TRUE(block.finishedAtOnce);
    // An alertable wait of zero length would run a queued routine; timing out shows that none was
    // queued.
    EXPECT_EQ(SleepEx(0, true), WaitTimedOut);
    EXPECT_EQ(block.calls, 0);
}

// Whoever closes a socket may read how its requests ended before their routines have run.
TEST(OverlappedTest, ARequestRecordsItsOutcomeBeforeItsRoutineRuns) {
    LoopbackPair pair;
    Recorded block;
    char buffer[16];
    size_t transferred = 0;
    EXPECT_FALSE(ReceiveOverlapped(pair.client, buffer, sizeof buffer, transferred, &block, Record));
    EXPECT_FALSE(block.finishedAtOnce);
    // Releasing the client first takes it out of the pair, whose destructor would otherwise close
    // the same descriptor a second time.
    ASSERT_TRUE(CloseSocket(pair.ReleaseClient()));
    EXPECT_TRUE(block.complete);
    // Qualified because Recorded::error is still -1 at this point: the outcome is recorded in the
    // base while the routine waits in the queue.
    EXPECT_EQ(block.Overlapped::error, ECANCELED);
    EXPECT_EQ(block.calls, 0);
    WaitForRoutine(block);
    EXPECT_EQ(block.error, ECANCELED);
}

TEST(OverlappedTest, APendingRequestsRoutineRunsOnTheThreadThatStartedIt) {
    LoopbackPair pair;
    Recorded block;
    char buffer[16];
    size_t transferred = 0;
    // Cleared so that the kIoPending checked below must come from this call and not from an
    // earlier one.
    errno = 0;
    EXPECT_FALSE(ReceiveOverlapped(pair.client, buffer, sizeof buffer, transferred, &block, Record));
    EXPECT_EQ(errno, kIoPending);
    ASSERT_TRUE(SendAll(pair.server, "later", 5));
    WaitForRoutine(block);
    EXPECT_EQ(block.thread, std::this_thread::get_id());
    EXPECT_EQ(block.transferred, 5u);
    EXPECT_EQ(std::string(buffer, 5), "later");
}

// A block may name another thread to run its routine: for a request done at once and for one
// that finishes later alike.
TEST(OverlappedTest, ARoutineRunsOnTheThreadOfTheBlocksCompletionQueue) {
    LoopbackPair pair;
    std::promise<std::shared_ptr<ThreadTaskQueue>> queued;
    Recorded later;
    Recorded atOnce;
    // Both blocks are changed by routines on this thread, which also tests them in its loop. The
    // main thread looks at them after join(), so the plain fields are not shared at the same time.
    std::thread other([&] {
        queued.set_value(ThreadTaskQueue::CurrentShared());
        while (later.calls == 0 || atOnce.calls == 0)
            SleepEx(-1, true);
    });
    const std::shared_ptr<ThreadTaskQueue> queue = queued.get_future().get();
    later.completionQueue = queue;
    atOnce.completionQueue = queue;
    char buffer[16];
    size_t transferred = 0;
    EXPECT_FALSE(ReceiveOverlapped(pair.client, buffer, sizeof buffer, transferred, &later, Record));
    EXPECT_TRUE(SendOverlapped(pair.client, "x", 1, transferred, &atOnce, Record));
    ASSERT_TRUE(SendAll(pair.server, "later", 5));
    // Taken before join(), after which get_id() would return the empty id that stands for no
    // thread.
    const std::thread::id otherId = other.get_id();
    other.join();
    EXPECT_EQ(later.thread, otherId);
    EXPECT_EQ(later.transferred, 5u);
    EXPECT_EQ(atOnce.thread, otherId);
    EXPECT_EQ(atOnce.transferred, 1u);
}

TEST(OverlappedTest, ARequestWithoutRoutineSetsItsEventAndLeavesTheOutcome) {
    LoopbackPair pair;
    WaitableEvent event(false, false);
    Overlapped block;
    block.event = &event;
    char buffer[16];
    size_t transferred = 0;
    EXPECT_FALSE(ReceiveOverlapped(pair.client, buffer, sizeof buffer, transferred, &block, nullptr));
    EXPECT_EQ(errno, kIoPending);
    // False covers both pending and failed; errno tells them apart, with kIoPending here and the
    // socket's error once the request has failed.
    EXPECT_FALSE(GetOverlappedResult(&block, transferred));
    EXPECT_EQ(errno, kIoPending);
    ASSERT_TRUE(SendAll(pair.server, "xyz", 3));
    ASSERT_TRUE(WaitForEvent(event, "event"));
    ASSERT_TRUE(GetOverlappedResult(&block, transferred));
    EXPECT_EQ(transferred, 3u);
}

TEST(OverlappedTest, AFailedRequestReportsTheSocketsError) {
    LoopbackPair pair;
    WaitableEvent event(false, false);
    Overlapped block;
    block.event = &event;
    char buffer[16];
    size_t transferred = 0;
    EXPECT_FALSE(ReceiveOverlapped(pair.client, buffer, sizeof buffer, transferred, &block, nullptr));
    CloseSocket(pair.ReleaseClient());
    ASSERT_TRUE(WaitForEvent(event, "event"));
    EXPECT_FALSE(GetOverlappedResult(&block, transferred));
    EXPECT_EQ(errno, ECANCELED);
}

TEST(OverlappedTest, ACancelledRequestLeavesNoSignalBehind) {
    LoopbackPair pair;
    WaitableEvent event(false, false);
    Overlapped block;
    block.event = &event;
    char buffer[16];
    size_t transferred = 0;
    EXPECT_FALSE(ReceiveOverlapped(pair.client, buffer, sizeof buffer, transferred, &block, nullptr));
    CancelOverlapped(pair.client, &block);
    ASSERT_TRUE(SendAll(pair.server, "q", 1));
    char peek;
    // Waits until the byte has really arrived, so the checks below do not pass merely because it
    // was still on its way. Peeking leaves it for the second request.
    ASSERT_EQ(::recv(pair.client, &peek, 1, MSG_PEEK | MSG_WAITALL), 1);
    EXPECT_FALSE(event.Wait(0));
    EXPECT_FALSE(block.complete);

    // A request that finished before the cancel leaves its signal, which the cancel clears.
    Overlapped second;
    second.event = &event;
    EXPECT_TRUE(ReceiveOverlapped(pair.client, buffer, sizeof buffer, transferred, &second, nullptr));
    EXPECT_EQ(transferred, 1u);
    // Set by hand so that a signal is certainly there for the cancel to clear, whatever the
    // receive itself did to the event.
    event.Set();
    CancelOverlapped(pair.client, &second);
    EXPECT_FALSE(event.Wait(0));
}

} // namespace
} // namespace TheTovrik::platform

namespace TheTovrik::platform {
namespace {

// Counted outside the test because the handler captures nothing, and atomic because it may run on
// a thread other than the one polling it.
std::atomic<int> lostBlocks{0};

TEST(OverlappedTest, ARequestWhoseThreadEndedFirstGoesToItsLostHandler) {
    LoopbackPair pair;
    lostBlocks = 0;
    Recorded block;
    block.lost = [](Overlapped*) { ++lostBlocks; };
    char buffer[16];
    // The block and the buffer belong to the test, not to this thread, so they outlive it while
    // the read is still pending.
    std::thread issuer([&] {
        size_t transferred = 0;
        EXPECT_FALSE(ReceiveOverlapped(pair.client, buffer, sizeof buffer, transferred, &block, Record));
        // The thread ends with its read pending: its queue closes.
        ThreadTaskQueue::Current().Close();
    });
    issuer.join();
    ASSERT_TRUE(SendAll(pair.server, "late", 4));
    // The handler wakes nobody, so the count is polled, for ten seconds at most; the checks
    // afterwards then fail instead of the test hanging.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (lostBlocks == 0 && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(lostBlocks, 1);
    EXPECT_EQ(block.calls, 0);
}

} // namespace
} // namespace TheTovrik::platform
