// Sockets homed to a thread: their reads are serviced by that thread while it waits alertably,
// by the reactor whenever it waits in another way, has ended or never slept on them.
#include "platform/Clock.h"
#include "../common/BoundedWait.h"
#include "platform/Reactor.h"
#include "platform/Sockets.h"
#include "platform/ThreadTaskQueue.h"
#include "platform/WaitableEvent.h"

#include "LoopbackPair.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace TheTovrik::platform {
namespace {

using testing::LoopbackPair;
using testing::Pattern;
using testing::SendAll;

// Long enough for any machine; only a fault makes a wait last that long.
constexpr int64_t kHangGuardMs = 30000;

// The outcome of one read, and the thread that finished it.
struct ReadOutcome {
    WaitableEvent done{true, false};
    std::thread::id thread;
    int error = -1;
    size_t transferred = 0;
    std::atomic<int> calls{0};

    Reactor::Completion Record() {
        return [this](int readError, size_t readBytes) {
            thread = std::this_thread::get_id();
            error = readError;
            transferred = readBytes;
            ++calls;
            done.Set();
        };
    }
};

// The calling thread becomes a home and starts a read of the socket homed there.
std::shared_ptr<ThreadTaskQueue> HomeAndRead(int socket, char* buffer, size_t length, ReadOutcome& outcome,
                                             uint64_t& id) {
    std::shared_ptr<ThreadTaskQueue> queue = ThreadTaskQueue::CurrentShared();
    EXPECT_TRUE(queue->HomeReads());
    size_t transferred = 0;
    EXPECT_EQ(Reactor::Instance().Receive(socket, buffer, length, transferred, outcome.Record(), id,
                                          queue->GetHome()),
              Reactor::Outcome::Pending);
    return queue;
}

void WaitUntilSleeping(const ThreadTaskQueue& queue) {
    SpinUntil([&] { return queue.IsSleeping(); }, "the queue to sleep");
}

TEST(ReactorHomeTest, DataArrivingWhileTheHomeThreadWaitsAlertablyIsReadOnThatThread) {
    LoopbackPair pair;
    ReadOutcome outcome;
    char buffer[16] = {};
    std::shared_ptr<ThreadTaskQueue> queue;
    WaitableEvent started(true, false);
    std::atomic<int32_t> result{0};
    std::thread home([&] {
        uint64_t id = 0;
        queue = HomeAndRead(pair.client, buffer, sizeof buffer, outcome, id);
        started.Set();
        WaitableEvent* events[] = {&outcome.done};
        result = WaitableEvent::WaitMultiple(events, kHangGuardMs, true);
    });
    WaitForEvent(started, "started");
    // Asleep with the read lent to it: no other thread watches the socket now.
    WaitUntilSleeping(*queue);
    ASSERT_TRUE(SendAll(pair.server, "hello", 5));
    const std::thread::id homeId = home.get_id();
    home.join();
    EXPECT_EQ(result, WaitObject0);
    EXPECT_EQ(outcome.thread, homeId);
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(std::string(buffer, outcome.transferred), "hello");
}

// Whatever keeps the home thread from its alertable wait, the reactor reads for it.
enum class Away { NonAlertableWait, Busy, NonAlertableWaitAfterALentSleep, Ended, EndedAfterALentSleep };

class ReactorHomeAwayTest : public ::testing::TestWithParam<Away> {};

TEST_P(ReactorHomeAwayTest, AHomeThreadThatIsNotWaitingAlertablyLeavesItsReadsToTheReactor) {
    const Away away = GetParam();
    const bool lentFirst = away == Away::NonAlertableWaitAfterALentSleep || away == Away::EndedAfterALentSleep;
    const bool ends = away == Away::Ended || away == Away::EndedAfterALentSleep;
    LoopbackPair pair;
    ReadOutcome outcome;
    char buffer[16] = {};
    std::shared_ptr<ThreadTaskQueue> queue;
    WaitableEvent started(true, false), wakeUp(true, false), release(true, false);
    std::atomic<bool> gone{false};
    std::thread home([&] {
        uint64_t id = 0;
        queue = HomeAndRead(pair.client, buffer, sizeof buffer, outcome, id);
        started.Set();
        if (lentFirst) {
            WaitableEvent* events[] = {&wakeUp};
            EXPECT_EQ(WaitableEvent::WaitMultiple(events, kHangGuardMs, true), WaitObject0);
        }
        gone = true;
        if (away == Away::Busy) {
            SpinUntil([&] { return release.IsSignalled(); }, "the release");
        } else if (!ends) {
            release.Wait(kHangGuardMs);
        }
    });
    WaitForEvent(started, "started");
    if (lentFirst) {
        WaitUntilSleeping(*queue);
        wakeUp.Set();
    }
    SpinUntil([&] { return gone.load(); }, "the home thread to end");
    const std::thread::id homeId = home.get_id();
    if (ends) {
        home.join();
        queue.reset(); // the socket alone keeps the home now
    } else if (away != Away::Busy) {
        WaitUntilSleeping(*queue);
    }
    ASSERT_TRUE(SendAll(pair.server, "abc", 3));
    const bool read = outcome.done.Wait(kHangGuardMs);
    release.Set();
    if (home.joinable())
        home.join();
    ASSERT_TRUE(read);
    EXPECT_NE(outcome.thread, homeId);
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(std::string(buffer, outcome.transferred), "abc");
}

INSTANTIATE_TEST_SUITE_P(Ways, ReactorHomeAwayTest,
                         ::testing::Values(Away::NonAlertableWait, Away::Busy,
                                           Away::NonAlertableWaitAfterALentSleep, Away::Ended,
                                           Away::EndedAfterALentSleep));

// The home thread keeps switching between alertable waits and work for which it gives its reads
// back (as any other wait does) while a stream comes in, so its reads go back and forth between it
// and the reactor: every byte arrives once, in order, and no two completions of the socket ever
// run at once.
TEST(ReactorHomeTest, AStreamReadAcrossHandOversArrivesWholeAndInOrder) {
    const std::vector<uint8_t> sent = Pattern(1 << 20, 7);
    LoopbackPair pair;
    std::vector<uint8_t> received;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::shared_ptr<ThreadTaskQueue> queue;
    WaitableEvent started(true, false);
    std::thread home([&] {
        queue = ThreadTaskQueue::CurrentShared();
        ASSERT_TRUE(queue->HomeReads());
        uint8_t buffer[1500];
        uint64_t id = 0;
        std::function<void()> readNext;
        // The bytes are taken, and the next read asked for, on the home thread.
        Reactor::Completion finished = [&](int error, size_t transferred) {
            if (inside.fetch_add(1) != 0)
                overlapped = true;
            EXPECT_EQ(error, 0);
            const std::shared_ptr<ThreadTaskQueue> target = queue;
            inside.fetch_sub(1);
            target->Queue([&, transferred] {
                received.insert(received.end(), buffer, buffer + transferred);
                readNext();
            });
        };
        readNext = [&] {
            for (;;) {
                size_t transferred = 0;
                const Reactor::Outcome outcome = Reactor::Instance().Receive(
                    pair.client, buffer, sizeof buffer, transferred, finished, id, queue->GetHome());
                if (outcome != Reactor::Outcome::Completed) {
                    EXPECT_EQ(outcome, Reactor::Outcome::Pending);
                    return;
                }
                received.insert(received.end(), buffer, buffer + transferred);
            }
        };
        readNext();
        started.Set();
        for (int turn = 0; received.size() < sent.size(); ++turn) {
            if (turn % 2 == 0) {
                EXPECT_EQ(SleepEx(kHangGuardMs, true), WaitIoCompletion);
                continue;
            }
            queue->ReturnReads();
            for (int spin = 0; spin < 200; ++spin)
                std::this_thread::yield();
        }
        // The read asked for after the last bytes is not wanted any more.
        Reactor::Instance().Cancel(pair.client, id);
    });
    WaitForEvent(started, "started");
    size_t offset = 0;
    for (size_t chunk = 1; offset < sent.size(); chunk = chunk * 7 % 4093 + 1) {
        const size_t length = std::min(chunk, sent.size() - offset);
        ASSERT_TRUE(SendAll(pair.server, sent.data() + offset, length));
        offset += length;
    }
    home.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
}

TEST(ReactorHomeTest, AReadCancelledWhileItsHomeThreadSleepsOnItIsNeverCompleted) {
    LoopbackPair pair;
    ReadOutcome cancelled, next;
    char buffer[8] = {}, nextBuffer[8] = {};
    std::shared_ptr<ThreadTaskQueue> queue;
    uint64_t id = 0;
    WaitableEvent started(true, false), finish(true, false);
    std::thread home([&] {
        queue = HomeAndRead(pair.client, buffer, sizeof buffer, cancelled, id);
        started.Set();
        WaitableEvent* events[] = {&finish};
        EXPECT_EQ(WaitableEvent::WaitMultiple(events, kHangGuardMs, true), WaitObject0);
    });
    WaitForEvent(started, "started");
    WaitUntilSleeping(*queue);
    EXPECT_TRUE(Reactor::Instance().Cancel(pair.client, id));
    // Wakes the home thread, which finds nothing to read for.
    ASSERT_TRUE(SendAll(pair.server, "x", 1));
    size_t transferred = 0;
    uint64_t nextId = 0;
    const Reactor::Outcome outcome = Reactor::Instance().Receive(pair.client, nextBuffer, sizeof nextBuffer,
                                                                 transferred, next.Record(), nextId);
    if (outcome == Reactor::Outcome::Pending)
        ASSERT_TRUE(next.done.Wait(kHangGuardMs));
    else
        EXPECT_EQ(outcome, Reactor::Outcome::Completed);
    finish.Set();
    home.join();
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_EQ(nextBuffer[0], 'x');
}

// Closing forgets the socket: its read is cancelled at once, even while lent, and the number
// taken by the next socket starts afresh, watched by the reactor.
TEST(ReactorHomeTest, ASocketClosedWhileItsHomeThreadSleepsOnItIsCancelledAndForgotten) {
    auto pair = std::make_unique<LoopbackPair>();
    ReadOutcome forgotten, next;
    char buffer[8] = {}, nextBuffer[8] = {};
    std::shared_ptr<ThreadTaskQueue> queue;
    WaitableEvent started(true, false), finish(true, false);
    std::thread home([&] {
        uint64_t id = 0;
        queue = HomeAndRead(pair->client, buffer, sizeof buffer, forgotten, id);
        started.Set();
        WaitableEvent* events[] = {&finish};
        EXPECT_EQ(WaitableEvent::WaitMultiple(events, kHangGuardMs, true), WaitObject0);
    });
    WaitForEvent(started, "started");
    WaitUntilSleeping(*queue);
    const int number = pair->client;
    CloseSocket(pair->ReleaseClient());
    EXPECT_EQ(forgotten.calls, 1);
    EXPECT_EQ(forgotten.error, ECANCELED);
    pair.reset();

    LoopbackPair again;
    size_t transferred = 0;
    uint64_t nextId = 0;
    if (again.client == number) {
        ASSERT_EQ(Reactor::Instance().Receive(again.client, nextBuffer, sizeof nextBuffer, transferred,
                                              next.Record(), nextId),
                  Reactor::Outcome::Pending);
        ASSERT_TRUE(SendAll(again.server, "y", 1));
        ASSERT_TRUE(next.done.Wait(kHangGuardMs));
        EXPECT_EQ(nextBuffer[0], 'y');
        EXPECT_NE(next.thread, home.get_id());
    }
    finish.Set();
    home.join();
    EXPECT_EQ(forgotten.calls, 1);
}

// Data and the socket's close race while the home thread sleeps on it: the read completes once,
// with the data or cancelled, never twice and never after the socket is gone.
TEST(ReactorHomeTest, DataRacingTheCloseOfALentSocketCompletesItsReadOnce) {
    std::shared_ptr<ThreadTaskQueue> queue;
    WaitableEvent started(true, false), stop(true, false);
    std::thread home([&] {
        queue = ThreadTaskQueue::CurrentShared();
        EXPECT_TRUE(queue->HomeReads());
        started.Set();
        WaitableEvent* events[] = {&stop};
        while (WaitableEvent::WaitMultiple(events, kHangGuardMs, true) == WaitIoCompletion) {
        }
    });
    WaitForEvent(started, "started");
    for (int round = 0; round < 100; ++round) {
        LoopbackPair pair;
        ReadOutcome outcome;
        char buffer[8] = {};
        size_t transferred = 0;
        uint64_t id = 0;
        ASSERT_EQ(Reactor::Instance().Receive(pair.client, buffer, sizeof buffer, transferred,
                                              outcome.Record(), id, queue->GetHome()),
                  Reactor::Outcome::Pending);
        WaitUntilSleeping(*queue);
        ASSERT_TRUE(SendAll(pair.server, "z", 1));
        CloseSocket(pair.ReleaseClient());
        ASSERT_TRUE(outcome.done.Wait(kHangGuardMs));
        EXPECT_EQ(outcome.calls, 1);
        if (outcome.error == 0)
            EXPECT_EQ(buffer[0], 'z');
        else
            EXPECT_EQ(outcome.error, ECANCELED);
    }
    stop.Set();
    home.join();
}

// With a homed socket the thread sleeps on other means: events, tasks and clock moves still
// reach it.
TEST(ReactorHomeTest, AHomeThreadWithSocketsIsWokenByEventsTasksAndClockMoves) {
    ManualClock clock;
    ScopedClock installed(clock);
    LoopbackPair pair;
    ReadOutcome outcome;
    char buffer[8] = {};
    std::shared_ptr<ThreadTaskQueue> queue;
    WaitableEvent started(true, false), event(false, false), never(true, false);
    std::atomic<int> step{0};
    std::atomic<int32_t> byEvent{0}, byTask{0}, byClock{0};
    std::atomic<int> tasksRun{0};
    std::thread home([&] {
        uint64_t id = 0;
        queue = HomeAndRead(pair.client, buffer, sizeof buffer, outcome, id);
        started.Set();
        WaitableEvent* events[] = {&event};
        // At the limit the watchdog sets the event, which the test reads as a wrong wake.
        byEvent = WatchedWait(
                      "the event", [&] { return WaitableEvent::WaitMultiple(events, -1, true); },
                      [&] { event.Set(); })
                      .first;
        step = 1;
        byTask = WatchedWait(
                     "the task", [&] { return WaitableEvent::WaitMultiple(events, -1, true); },
                     [&] { event.Set(); })
                     .first;
        step = 2;
        WaitableEvent* none[] = {&never};
        byClock = WaitableEvent::WaitMultiple(none, 300, true);
        step = 3;
        Reactor::Instance().Cancel(pair.client, id);
    });
    WaitForEvent(started, "started");
    WaitUntilSleeping(*queue);
    event.Set();
    SpinUntil([&] { return step >= 1; }, "the wait woken by the event");
    WaitUntilSleeping(*queue);
    queue->Queue([&] { ++tasksRun; });
    SpinUntil([&] { return step >= 2; }, "the wait woken by the task");
    SpinUntil(
        [&] {
            clock.Advance(10);
            return step >= 3;
        },
        "the timed wait to end on the manual clock");
    home.join();
    EXPECT_EQ(byEvent, WaitObject0);
    EXPECT_EQ(byTask, WaitIoCompletion);
    EXPECT_EQ(tasksRun, 1);
    EXPECT_EQ(byClock, WaitTimedOut);
    EXPECT_EQ(outcome.calls, 0);
}

// A socket read for answers (written to between its reads, its last try empty) has its next read
// wait for the report instead of trying at once: the answer already there still arrives, on the
// home thread. With nothing written between, a read is tried at once again.
TEST(ReactorHomeTest, AnAnswerAlreadyWaitingForAReadThatIsNotTriedAtOnceStillArrives) {
    LoopbackPair pair;
    std::thread home([&] {
        std::shared_ptr<ThreadTaskQueue> queue = ThreadTaskQueue::CurrentShared();
        ASSERT_TRUE(queue->HomeReads());
        Reactor& reactor = Reactor::Instance();
        auto waitReadable = [&] {
            pollfd readable{pair.client, POLLIN, 0};
            ASSERT_EQ(::poll(&readable, 1, static_cast<int>(kHangGuardMs)), 1);
        };
        char buffer[8] = {};
        size_t transferred = 0;
        uint64_t id = 0;
        // Nothing there yet: the try finds nothing.
        ASSERT_EQ(reactor.Receive(pair.client, buffer, sizeof buffer, transferred,
                                  [](int, size_t) { ADD_FAILURE(); }, id, queue->GetHome()),
                  Reactor::Outcome::Pending);
        ASSERT_TRUE(reactor.Cancel(pair.client, id));
        const char request = 'q';
        ASSERT_EQ(reactor.Send(pair.client, &request, 1, transferred,
                               [](int, size_t) { ADD_FAILURE(); }, id),
                  Reactor::Outcome::Completed);
        ASSERT_TRUE(SendAll(pair.server, "ans", 3));
        waitReadable();
        ReadOutcome answer;
        ASSERT_EQ(reactor.Receive(pair.client, buffer, sizeof buffer, transferred, answer.Record(), id,
                                  queue->GetHome()),
                  Reactor::Outcome::Pending);
        WaitableEvent* events[] = {&answer.done};
        ASSERT_EQ(WaitableEvent::WaitMultiple(events, kHangGuardMs, true), WaitObject0);
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.error, 0);
        EXPECT_EQ(std::string(buffer, answer.transferred), "ans");
        // Nothing written since: data waiting is taken at once.
        ASSERT_TRUE(SendAll(pair.server, "more", 4));
        waitReadable();
        ASSERT_EQ(reactor.Receive(pair.client, buffer, sizeof buffer, transferred,
                                  [](int, size_t) { ADD_FAILURE(); }, id, queue->GetHome()),
                  Reactor::Outcome::Completed);
        EXPECT_EQ(std::string(buffer, transferred), "more");
    });
    home.join();
}

// Data found waiting when the home thread asks for it is a stream only while nothing is written
// between: then the reactor reads alongside the busy thread. An answer the thread was late for,
// one per request, leaves the reads with the thread however quickly the answers come.
class ReactorHomeBusyTest : public ::testing::TestWithParam<bool> {};

TEST_P(ReactorHomeBusyTest, DataWaitingTwiceWithNothingWrittenBetweenHandsTheReadsToTheReactor) {
    const bool writeBetween = GetParam();
    LoopbackPair pair;
    std::thread home([&] {
        std::shared_ptr<ThreadTaskQueue> queue = ThreadTaskQueue::CurrentShared();
        ASSERT_TRUE(queue->HomeReads());
        Reactor::Home& place = *queue->GetHome();
        // One byte sent and readable before the read is asked for: it completes at once.
        auto readWaiting = [&] {
            const char sent = 'x';
            ASSERT_TRUE(SendAll(pair.server, &sent, 1));
            pollfd readable{pair.client, POLLIN, 0};
            ASSERT_EQ(::poll(&readable, 1, static_cast<int>(kHangGuardMs)), 1);
            char received = 0;
            size_t transferred = 0;
            uint64_t id = 0;
            ASSERT_EQ(Reactor::Instance().Receive(pair.client, &received, 1, transferred,
                                                  [](int, size_t) { ADD_FAILURE(); }, id, &place),
                      Reactor::Outcome::Completed);
            EXPECT_EQ(received, sent);
        };
        // Without writes, two reads come within the stream's gap on any machine sooner or later.
        const int reads = writeBetween ? 100 : 1000;
        bool lent = true;
        for (int read = 0; read < reads && lent; ++read) {
            readWaiting();
            if (writeBetween) {
                const char request = 'r';
                size_t written = 0;
                uint64_t id = 0;
                ASSERT_EQ(Reactor::Instance().Send(pair.client, &request, 1, written,
                                                   [](int, size_t) { ADD_FAILURE(); }, id),
                          Reactor::Outcome::Completed);
            }
            lent = Reactor::ShouldLend(place);
        }
        EXPECT_EQ(lent, writeBetween);
    });
    home.join();
}

INSTANTIATE_TEST_SUITE_P(Ways, ReactorHomeBusyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WriteBetween") : std::string("NoWrite");
                         });

} // namespace
} // namespace TheTovrik::platform
