/*
 * Runs a queue of heap-allocated items on its own worker thread and checks order, refusals, both
 * kinds of shutdown, batching, idle calls, statistics and the monitor. Many of the tests park the
 * worker inside item 0, build a known backlog behind it and then release it, so the result does
 * not hang on thread timing. Items raise a shared counter when destroyed, which shows whether the
 * queue or the test disposed of them. Tests that move the clock or read the log install their
 * clock or sink before creating the queue, because the worker starts in the queue's constructor.
 */
#include "util/EventQueue.h"
#include "../common/BoundedWait.h"

#include "ClockDriver.h"
#include "RecordingLogSink.h"
#include "platform/Clock.h"
#include "platform/Process.h"
#include "util/ThreadMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace TheTovrik {
namespace {

using platform::WaitableEvent;

// Raises the counter on destruction, so a test can tell disposed items from those still alive. The
// counter is held by reference and has to outlive the items, so tests declare it ahead of the
// queue.
struct Item {
    Item(int id, std::atomic<int>& destroyed) : id(id), destroyed(destroyed) {}
    ~Item() { ++destroyed; }
    int id;
    std::atomic<int>& destroyed;
};

// Notes the ids it processes; a hook given at construction runs first and may block or throw.
class RecordingQueue final : public EventQueue<Item*> {
public:
    using Hook = std::function<void(RecordingQueue&, Item*)>;

    // Start comes last because the new thread may call Process at once, which uses the hook, the
    // lock and the list. The class is final, so no further derived part is still unbuilt at that
    // point. A null name keeps whatever name the base class gives itself.
    explicit RecordingQueue(Hook hook = nullptr, int maxLength = 0, const char* name = "Recording Queue")
        : EventQueue<Item*>(maxLength), hook_(std::move(hook)) {
        if (name)
            SetName(name);
        Start();
    }
    // The thread has to stop here, while the members and overrides it uses still exist; the base
    // destructor would be too late. Tests that have already shut the queue down come through here
    // a second time.
    ~RecordingQueue() override { ShutdownDefault(); }

    // Hands out a copy taken under the lock, since the worker may still be appending.
    std::vector<int> Order() {
        std::lock_guard guard(lock_);
        return order_;
    }
    // Counts recorded ids, not items taken: an item whose hook throws is never counted. It can
    // return while the last Process call is still finishing, so a test that checks destruction
    // needs a shutdown or the end of the batch as well.
    void WaitForProcessed(size_t count) {
        std::unique_lock guard(lock_);
        WaitOrFail(changed_, guard, [&] { return order_.size() >= count; }, "the queue to process its events");
    }
    int Idles() const { return idles_; }

protected:
    // The hook runs before the lock is taken, so a blocked hook does not hold up Order, and one
    // that throws leaves no id behind. Returning false leaves the item for the queue to destroy,
    // and the destroyed counts below rely on that.
    bool Process(Item* item) override {
        if (hook_)
            hook_(*this, item);
        std::lock_guard guard(lock_);
        // A null item is noted as -1, as it has no id to read.
        order_.push_back(item ? item->id : -1);
        changed_.notify_all();
        return false;
    }
    void OnIdle() override { ++idles_; }

private:
    Hook hook_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<int> order_;
    // Atomic because the worker raises it while the test thread reads it without the lock.
    std::atomic<int> idles_{0};
};

// Blocks the queue thread inside the item with id 0 until released.
struct Blocker {
    WaitableEvent entered{true, false};
    WaitableEvent release{true, false};
    // The returned hook keeps a pointer to this object, so a Blocker must be declared before the
    // queue that uses it. Null items and other ids pass straight through.
    RecordingQueue::Hook Hook() {
        return [this](RecordingQueue&, Item* item) {
            if (item && item->id == 0) {
                entered.Set();
                WaitForEvent(release, "release");
            }
        };
    }
};

// Returns once the queue thread has finished its current batch: thread tasks only run between
// batches.
void WaitForBatchEnd(RecordingQueue& queue) {
    // The task refers to this local event, so the function must not return before the task has
    // run.
    WaitableEvent ran(true, false);
    ASSERT_TRUE(ThreadMap::Instance().QueueTask(queue.GetThreadId(), [&ran] { ran.Set(); }));
    WaitForEvent(ran, "ran");
}

// The clock is not advanced here, so the item has to be picked up because of the post, without an
// idle call first.
TEST(EventQueueTest, AnItemPostedToAnIdleQueueIsProcessedAtOnce) {
    platform::ManualClock clock;
    platform::ScopedClock installed(clock);
    std::atomic<int> destroyed{0};
    RecordingQueue queue;
    ASSERT_TRUE(queue.Post(new Item(1, destroyed)));
    queue.WaitForProcessed(1);
    EXPECT_EQ(queue.Order(), std::vector<int>{1});
    EXPECT_EQ(queue.Idles(), 0);
    // Processing is recorded before the item is destroyed, so the count is certain only once the
    // worker has stopped.
    queue.ShutdownDefault();
    EXPECT_EQ(destroyed, 1);
}

// Each front post goes ahead of the earlier ones: 1, 2, 3 becomes 10, 1, 2, 3 and then 11, 10, 1,
// 2, 3.
TEST(EventQueueTest, FrontPostsWhileBusyComeBeforeEverythingQueued) {
    std::atomic<int> destroyed{0};
    Blocker blocker;
    RecordingQueue queue(blocker.Hook());
    ASSERT_TRUE(queue.Post(new Item(0, destroyed)));
    WaitForEvent(blocker.entered, "blocker.entered");
    for (int id : {1, 2, 3})
        ASSERT_TRUE(queue.Post(new Item(id, destroyed)));
    ASSERT_TRUE(queue.PostFront(new Item(10, destroyed)));
    ASSERT_TRUE(queue.PostFront(new Item(11, destroyed)));
    // Item 0 has already been taken and no longer counts, which leaves three ordinary posts and
    // two front posts.
    EXPECT_EQ(queue.GetQueueLength(), 5);
    blocker.release.Set();
    queue.WaitForProcessed(6);
    queue.ShutdownDefault();
    EXPECT_EQ(queue.Order(), (std::vector<int>{0, 11, 10, 1, 2, 3}));
    EXPECT_EQ(queue.GetQueueLength(), 0);
    EXPECT_EQ(queue.GetProcessedCount(), 6u);
}

TEST(EventQueueTest, ShutdownWithDrainProcessesEveryItem) {
    testing::RecordingLogSink log;
    std::atomic<int> destroyed{0};
    // The first item shuts the queue down once every other item is in it.
    WaitableEvent allPosted(true, false);
    {
        RecordingQueue queue([&allPosted](RecordingQueue& self, Item* item) {
            if (item->id == 0) {
                WaitForEvent(allPosted, "allPosted");
                // This runs on the queue's own thread, which cannot end while it is still inside
                // this call, so the timeout is 0.
                self.Shutdown(true, 0);
            }
        });
        ASSERT_TRUE(queue.Post(new Item(0, destroyed)));
        for (int id = 1; id <= 100; ++id)
            queue.Post(new Item(id, destroyed), true);
        allPosted.Set();
        // The log line shows that the worker has left its loop; until then the length could still
        // be above 0.
        log.WaitFor("EQ<T>::MsglProc: ShutdownEvent signalled EXITING");
        EXPECT_EQ(queue.GetQueueLength(), 0);
    }
    // Items 0 to 100 make 101. This has to be checked before the second queue starts raising the
    // same counter.
    EXPECT_EQ(destroyed, 101);

    RecordingQueue outside;
    for (int id = 1; id <= 100; ++id)
        ASSERT_TRUE(outside.Post(new Item(id, destroyed)));
    // Called from another thread, the shutdown can wait for the worker, so the order is complete
    // when it returns true.
    EXPECT_TRUE(outside.Shutdown(true, 60000));
    EXPECT_EQ(outside.Order().size(), 100u);
}

TEST(EventQueueTest, ShutdownWithoutDrainLeavesItemsToBeDisposedOf) {
    testing::RecordingLogSink log;
    std::atomic<int> destroyed{0};
    Blocker blocker;
    uint32_t processed = 0;
    {
        // Item 0 first waits in the blocker and then shuts the queue down, so all 100 later items
        // are queued before the worker is told to stop.
        RecordingQueue queue([&](RecordingQueue& self, Item* item) {
            blocker.Hook()(self, item);
            if (item->id == 0)
                self.Shutdown(false, 0);
        });
        ASSERT_TRUE(queue.Post(new Item(0, destroyed)));
        WaitForEvent(blocker.entered, "blocker.entered");
        for (int id = 1; id <= 100; ++id)
            ASSERT_TRUE(queue.Post(new Item(id, destroyed)));
        blocker.release.Set();
        log.WaitFor("EQ<T>::MsglProc: ShutdownEvent signalled EXITING");
        // A refused item stays with the caller, so this one can live on the stack; its destructor
        // still adds to the count.
        Item refused(200, destroyed);
        EXPECT_FALSE(queue.Post(&refused));
        processed = queue.GetProcessedCount();
        EXPECT_EQ(queue.GetQueueLength(), 100);
    }
    EXPECT_EQ(processed, 1u);
    // One item processed, 100 left over and disposed of by the queue's destructor, and the refused
    // one on the stack: 102.
    EXPECT_EQ(destroyed, 102);
}

TEST(EventQueueTest, PostsAreRefusedAfterShutdownUnlessForcedAndWhenFull) {
    std::atomic<int> destroyed{0};
    Blocker blocker;
    {
        // The limit of 2 covers waiting items only. Item 0 is already being processed, so items 1
        // and 2 fill the queue and item 3 is refused.
        RecordingQueue queue(blocker.Hook(), 2);
        ASSERT_TRUE(queue.Post(new Item(0, destroyed)));
        WaitForEvent(blocker.entered, "blocker.entered");
        EXPECT_TRUE(queue.Post(new Item(1, destroyed)));
        EXPECT_TRUE(queue.Post(new Item(2, destroyed)));
        Item* refused = new Item(3, destroyed);
        EXPECT_FALSE(queue.Post(refused));
        delete refused;
        blocker.release.Set();
        queue.WaitForProcessed(3);
        queue.ShutdownDefault();
        Item* late = new Item(4, destroyed);
        EXPECT_FALSE(queue.Post(late));
        EXPECT_FALSE(queue.PostFront(late));
        // Forcing gets the item in after shutdown, though no worker is left to process it.
        // Ownership passes to the queue, whose destructor disposes of it.
        EXPECT_TRUE(queue.Post(late, true));
    }
    // Items 0 to 2 go after processing, item 3 is deleted by the test and item 4 goes with the
    // queue.
    EXPECT_EQ(destroyed, 5);
}

TEST(EventQueueTest, AThrowingItemIsLoggedAndTheNextIsStillProcessed) {
    testing::RecordingLogSink log;
    std::atomic<int> destroyed{0};
    Item* bad = new Item(1, destroyed);
    RecordingQueue queue([](RecordingQueue&, Item* item) {
        if (!item || item->id == 1)
            throw std::runtime_error("malformed");
    });
    ASSERT_TRUE(queue.Post(bad));
    ASSERT_TRUE(queue.Post(nullptr));
    ASSERT_TRUE(queue.Post(new Item(2, destroyed)));
    // Only item 2 gets recorded. It was posted last, so both throwing items have been dealt with
    // by then.
    queue.WaitForProcessed(1);
    queue.ShutdownDefault();
    EXPECT_EQ(queue.Order(), std::vector<int>{2});
    EXPECT_TRUE(
        log.Contains("EVTQ:***EXCEPTION THROWN***** Processing: TheTovrik::(anonymous namespace)::Item*"));
    EXPECT_TRUE(log.Contains("EVTQ:***EXCEPTION THROWN***** Processing: NULL Message"));
    for (const auto& record : log.Records()) {
        if (record.text.rfind("EVTQ:", 0) == 0) {
            EXPECT_EQ(record.id, LogId::ErrorDetail);
            EXPECT_EQ(record.file, "EventQueueExceptionLogger");
        }
    }
    // This counts item 2 alone. The queue does not destroy an item whose processing threw, so the
    // test still owns it and deletes it below.
    EXPECT_EQ(destroyed, 1);
    delete bad;
}

TEST(EventQueueTest, LargeLoadsAreProcessedInBatchesWithTasksServicedBetween) {
    constexpr int kItems = 25000;
    std::atomic<int> destroyed{0};
    Blocker blocker;
    std::mutex lock;
    std::vector<uint32_t> countsSeenByTasks;
    WaitableEvent lastTaskRan(true, false);
    RecordingQueue queue([&](RecordingQueue& self, Item* item) {
        blocker.Hook()(self, item);
        // These ids each open a batch, so a task queued from them has to wait for the whole batch
        // to finish.
        if (item->id != 1 && item->id != 10001 && item->id != 20001)
            return;
        // The id is copied because the item has been destroyed by the time the task runs between
        // batches.
        ThreadMap::Instance().QueueTask(platform::CurrentThreadId(), [&, item = item->id, &self = self] {
            std::lock_guard guard(lock);
            countsSeenByTasks.push_back(self.GetProcessedCount());
            if (item == 20001)
                lastTaskRan.Set();
        });
    });
    ASSERT_TRUE(queue.Post(new Item(0, destroyed)));
    WaitForEvent(blocker.entered, "blocker.entered");
    for (int id = 1; id <= kItems; ++id)
        ASSERT_TRUE(queue.Post(new Item(id, destroyed)));
    blocker.release.Set();
    WaitForEvent(lastTaskRan, "lastTaskRan");
    // The event is set while the task still holds the lock, so taking it here waits until the task
    // has let go.
    std::lock_guard guard(lock);
    // Item 0 was taken alone, giving a count of 1. Batches of 10000 then bring it to 10001 and
    // 20001, and the last 5000 items bring it to 25001.
    EXPECT_EQ(countsSeenByTasks, (std::vector<uint32_t>{10001, 20001, 25001}));
    EXPECT_EQ(destroyed, kItems + 1);
}

// Several producers at once, some of them posting in front: every item is processed exactly
// once and each producer's ordinary posts come out in the order it made them.
TEST(EventQueueTest, ConcurrentProducersLoseNothingAndKeepTheirOrder) {
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 3000;
    constexpr int kFrontPosts = 200;
    std::atomic<int> destroyed{0};
    {
        RecordingQueue queue;
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p) {
            producers.emplace_back([&, p] {
                // The id carries both producer and position: item 17 of producer 2 is 200017,
                // which splits back into 2 and 17. This needs fewer than 100000 items per
                // producer.
                for (int i = 0; i < kPerProducer; ++i)
                    ASSERT_TRUE(queue.Post(new Item(p * 100000 + i, destroyed)));
            });
        }
        producers.emplace_back([&] {
            // Front posts use -1000 down to -1199, so a negative id marks them and none equals the
            // -1 noted for null.
            for (int i = 0; i < kFrontPosts; ++i)
                ASSERT_TRUE(queue.PostFront(new Item(-1000 - i, destroyed)));
        });
        for (std::thread& producer : producers)
            producer.join();
        queue.WaitForProcessed(kProducers * kPerProducer + kFrontPosts);
        const std::vector<int> order = queue.Order();
        ASSERT_EQ(order.size(), static_cast<size_t>(kProducers * kPerProducer + kFrontPosts));
        std::vector<int> next(kProducers, 0);
        std::set<int> fronts;
        for (int id : order) {
            if (id < 0) {
                EXPECT_TRUE(fronts.insert(id).second) << id;
                continue;
            }
            const int p = id / 100000;
            EXPECT_EQ(id % 100000, next[p]) << "producer " << p;
            // Continues from the id actually seen, so one gap is reported once and not again for
            // all later items.
            next[p] = id % 100000 + 1;
        }
        EXPECT_EQ(fronts.size(), static_cast<size_t>(kFrontPosts));
        EXPECT_EQ(queue.GetQueueLength(), 0);
    }
    EXPECT_EQ(destroyed, kProducers * kPerProducer + kFrontPosts);
}

// A shutdown without drain while producers still post: what was taken is processed once, what
// is left is disposed of once by the destructor, and nothing else is touched.
TEST(EventQueueTest, ShutdownWithItemsQueuedDisposesEachLeftItemOnce) {
    constexpr int kProducers = 3;
    constexpr int kPerProducer = 2000;
    std::atomic<int> destroyed{0};
    std::atomic<int> accepted{0};
    uint32_t processed = 0;
    {
        WaitableEvent halfway(true, false);
        RecordingQueue queue([&](RecordingQueue&, Item* item) {
            // Item 1000 belongs to producer 0 and is halfway through its 2000 posts, so the
            // shutdown normally lands amid posting.
            if (item->id == 1000)
                halfway.Set();
        });
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p) {
            producers.emplace_back([&, p] {
                for (int i = 0; i < kPerProducer; ++i) {
                    Item* item = new Item(p * 100000 + i, destroyed);
                    if (queue.Post(item))
                        ++accepted;
                    else
                        delete item;
                }
            });
        }
        WaitForEvent(halfway, "halfway");
        queue.Shutdown(false, 60000);
        // The accepted count and the queue length settle only when the producers have finished, so
        // join before comparing them.
        for (std::thread& producer : producers)
            producer.join();
        processed = queue.GetProcessedCount();
        const std::vector<int> order = queue.Order();
        EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), order.size());
        // An accepted item was either processed or is still waiting, so the two numbers must add
        // up to the accepted posts.
        EXPECT_EQ(static_cast<int>(order.size() + static_cast<size_t>(queue.GetQueueLength())),
                  accepted.load());
    }
    EXPECT_GE(processed, 1u);
    // All 6000 items are destroyed once, whether after processing, by the queue's destructor or by
    // the producer whose post was refused.
    EXPECT_EQ(destroyed, kProducers * kPerProducer);
}

TEST(EventQueueTest, AQueueIdleForThreeSecondsCallsOnIdle) {
    platform::ManualClock clock;
    platform::ScopedClock installed(clock);
    RecordingQueue queue;
    ASSERT_TRUE(testing::AdvanceUntil(
        clock, [&] { return queue.Idles() > 0; }, 100))
        << "the queue's idle call";
    // Only a lower bound is checked, since advancing in steps can overshoot the idle time.
    EXPECT_GE(clock.NowMs() - 1000, RecordingQueue::kIdleMs);
}

TEST(EventQueueTest, StatisticsLinesFollowTheirIntervals) {
    platform::ManualClock clock;
    platform::ScopedClock installed(clock);
    testing::RecordingLogSink log;
    std::atomic<int> destroyed{0};
    RecordingQueue queue;
    ASSERT_TRUE(queue.Post(new Item(1, destroyed)));
    queue.WaitForProcessed(1);
    // The first batch must be over before the clock moves, or its own statistics check could see
    // the later time.
    WaitForBatchEnd(queue);
    clock.Advance(300001);
    ASSERT_TRUE(queue.Post(new Item(2, destroyed)));
    queue.WaitForProcessed(2);
    queue.ShutdownDefault();
    auto records = log.Records();
    auto line = std::find_if(records.begin(), records.end(),
                             [](const auto& r) { return r.text.rfind("EQINF:", 0) == 0; });
    ASSERT_NE(line, records.end());
    // Item 2 was posted after the clock moved and the clock then stood still, so its latency is 0.
    EXPECT_EQ(line->text, "EQINF:Recording Queue MsgCount=2 LastLatency=0 ms");
    EXPECT_EQ(line->id, LogId::Information);
    EXPECT_EQ(log.Count("EQINF:"), 1u);
}

// Holds the queue inside item 0 while items 1 to later are posted and the clock is moved, then
// lets it go and shuts it down once everything was processed.
void ProcessAfterAHold(RecordingQueue& queue, Blocker& blocker, std::atomic<int>& destroyed, int later,
                       const std::function<void()>& moveClock) {
    ASSERT_TRUE(queue.Post(new Item(0, destroyed)));
    WaitForEvent(blocker.entered, "blocker.entered");
    // Posting before the clock moves makes the whole move count as waiting time for these items.
    for (int id = 1; id <= later; ++id)
        ASSERT_TRUE(queue.Post(new Item(id, destroyed)));
    moveClock();
    blocker.release.Set();
    queue.WaitForProcessed(static_cast<size_t>(later) + 1);
    queue.ShutdownDefault();
}

TEST(EventQueueTest, ASlowQueueIsReportedAsAnError) {
    platform::ManualClock clock;
    platform::ScopedClock installed(clock);
    testing::RecordingLogSink log;
    std::atomic<int> destroyed{0};
    Blocker blocker;
    RecordingQueue queue(blocker.Hook());
    ProcessAfterAHold(queue, blocker, destroyed, 1, [&] { clock.Advance(61000); });
    auto records = log.Records();
    auto line = std::find_if(records.begin(), records.end(),
                             [](const auto& r) { return r.text.rfind("EQERR:", 0) == 0; });
    ASSERT_NE(line, records.end());
    // Item 1 waited through the full 61000 ms move. The delay turns the statistics line into an
    // error, and no information line is written beside it.
    EXPECT_EQ(line->text, "EQERR:Recording Queue MsgCount=2 LastLatency=61000 ms");
    EXPECT_EQ(line->id, LogId::ErrorDetail);
    EXPECT_EQ(log.Count("EQERR:"), 1u);
    EXPECT_EQ(log.Count("EQINF:"), 0u);
}

// A clock whose coarse reading moves apart from the precise one.
class SplitClock final : public platform::Clock {
public:
    int64_t NowMs() const override { return precise; }
    int64_t NowCoarseMs() const override { return coarse; }
    bool AdvancesByItself() const override { return false; }
    // Both readings are atomic because the test moves them while the queue thread may be reading
    // the clock.
    std::atomic<int64_t> precise{1000};
    std::atomic<int64_t> coarse{1000};
};

TEST(EventQueueTest, TheLatencyOfAQueuedItemIsTakenFromTheCoarseClock) {
    SplitClock clock;
    platform::ScopedClock installed(clock);
    testing::RecordingLogSink log;
    std::atomic<int> destroyed{0};
    Blocker blocker;
    RecordingQueue queue(blocker.Hook());
    ProcessAfterAHold(queue, blocker, destroyed, 2, [&] {
        // The two readings move by different amounts, so the result shows which was used: the
        // precise one would give 5000.
        clock.precise += 5000;
        clock.coarse += 61000;
    });
    EXPECT_EQ(queue.Order(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(queue.GetLastLatency(), 61000u);
    // Items 1 and 2 both waited that long, yet there is one line, and its count of 3 places it
    // after both.
    EXPECT_EQ(log.Count("EQERR:Recording Queue MsgCount=3 LastLatency=61000 ms"), 1u);
}

TEST(EventQueueTest, TheMonitorInTheCookieJarReportsTheQueue) {
    std::atomic<int> destroyed{0};
    // The null name makes the monitor report the queue's type name, checked below.
    RecordingQueue queue(nullptr, 7, nullptr);
    void* cookie = nullptr;
    ASSERT_TRUE(queue.GetCookieJar().Get(ThreadBase::kQueueMonitorCookie, cookie));
    auto* monitor = static_cast<EventQueueMonitor*>(cookie);
    EXPECT_EQ(monitor->GetQueue(), &queue);
    EXPECT_EQ(monitor->GetName(), "TheTovrik::EventQueue<TheTovrik::(anonymous namespace)::Item*>");
    EXPECT_EQ(monitor->GetMaxLength(), 7);
    // The answer is relative to the previous call, so the order matters: false before any work,
    // true once after item 1, then false again.
    EXPECT_FALSE(monitor->HasProgressed());
    ASSERT_TRUE(queue.Post(new Item(1, destroyed)));
    // Draining means item 1 is processed before the thread ends, which gives the count of 1 below.
    EXPECT_TRUE(monitor->Shutdown(true));
    EXPECT_FALSE(queue.IsRunning());
    EXPECT_TRUE(monitor->HasProgressed());
    EXPECT_FALSE(monitor->HasProgressed());
    EXPECT_EQ(monitor->GetProcessedCount(), 1u);
    EXPECT_EQ(monitor->GetQueueLength(), 0);
}

} // namespace
} // namespace TheTovrik
