#include "platform/gui/MessageBatch.h"
#include "../../common/GuiBoundedWait.h"
#include "platform/Clock.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/Window.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace TheTovrik::platform {
namespace {

constexpr UINT WM_BATCHED = WM_USER + 21;
constexpr UINT WM_PROBE = WM_USER + 22;

// Notes what it handles; each batched message may take time off a manual clock.
class BatchWindow final : public Window {
public:
    ~BatchWindow() override { DestroyWindow(); }

    std::array<std::vector<int>, 4> sequences;
    std::atomic<int> received{0};
    // The batched messages handled before the probe, -1 until it came.
    int probeAfter = -1;
    ManualClock* clock = nullptr;
    // What the probe's handling takes off the clock: the loop's turn between two batches.
    int64_t probeTakesMs = 0;
    // The batched messages each wake-up handed over, when the batch is given.
    const MessageBatch* batch = nullptr;
    std::map<int64_t, int> perBatch;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_BATCHED) {
            sequences[wParam].push_back(static_cast<int>(lParam));
            ++received;
            if (clock)
                clock->Advance(1);
            if (batch)
                ++perBatch[batch->GetBatchCount()];
            return 0;
        }
        if (message == WM_PROBE) {
            probeAfter = received;
            if (clock)
                clock->Advance(probeTakesMs);
            return 0;
        }
        return Window::DefWindowProc(message, wParam, lParam);
    }
};

TEST(MessageBatchTest, PostsFromFourThreadsArriveInPerThreadOrderInFewBatches) {
    BatchWindow window;
    ASSERT_TRUE(window.CreateMessageOnly("batched"));
    MessageBatch batch(window.GetSafeHwnd());
    constexpr int perThread = 10000;
    std::vector<std::thread> workers;
    for (WPARAM t = 0; t < 4; ++t)
        workers.emplace_back([&batch, t] {
            for (int i = 0; i < perThread; ++i)
                ASSERT_TRUE(batch.Post(WM_BATCHED, t, i));
        });
    EXPECT_TRUE(PumpMessagesUntil([&] { return window.received >= 4 * perThread; }, "every batched message"));
    for (auto& worker : workers)
        worker.join();
    for (const auto& sequence : window.sequences) {
        ASSERT_EQ(sequence.size(), static_cast<size_t>(perThread));
        for (int i = 0; i < perThread; ++i)
            ASSERT_EQ(sequence[static_cast<size_t>(i)], i);
    }
    EXPECT_LT(batch.GetBatchCount(), 4 * perThread / 10);
}

// A batch hands over messages for its budget's time, then the loop's other events get their turn
// before the rest: a message posted behind a hundred of them comes after the budget's worth.
TEST(MessageBatchTest, ABatchYieldsToTheLoopOnceItsBudgetIsSpentAndTheRestFollowsInOrder) {
    ManualClock clock;
    ScopedClock installed(clock);
    BatchWindow window;
    window.clock = &clock;
    ASSERT_TRUE(window.CreateMessageOnly("budgeted"));
    MessageBatch batch(window.GetSafeHwnd());
    constexpr int kCount = 100;
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(batch.Post(WM_BATCHED, 0, i));
    ASSERT_TRUE(window.PostMessage(WM_PROBE, 0, 0));
    EXPECT_TRUE(PumpMessagesUntil([&] { return window.received >= kCount; }, "the hundred batched messages"));
    EXPECT_EQ(window.probeAfter, static_cast<int>(MessageBatch::kBudgetMs));
    ASSERT_EQ(window.sequences[0].size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(window.sequences[0][static_cast<size_t>(i)], i);
}

// A slow turn of the loop (here the probe takes 30 ms) lets the next batch take as long, so that a
// flood still gets half the thread; the one after a quick turn takes the budget again.
TEST(MessageBatchTest, ABatchAfterASlowTurnOfTheLoopTakesAsLong) {
    ManualClock clock;
    ScopedClock installed(clock);
    BatchWindow window;
    window.clock = &clock;
    window.probeTakesMs = 30;
    ASSERT_TRUE(window.CreateMessageOnly("slow loop"));
    MessageBatch batch(window.GetSafeHwnd());
    window.batch = &batch;
    constexpr int kCount = 100;
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(batch.Post(WM_BATCHED, 0, i));
    ASSERT_TRUE(window.PostMessage(WM_PROBE, 0, 0));
    EXPECT_TRUE(PumpMessagesUntil([&] { return window.received >= kCount; }, "the hundred batched messages"));
    ASSERT_GE(window.perBatch.size(), 3u);
    auto it = window.perBatch.begin();
    EXPECT_EQ((it++)->second, static_cast<int>(MessageBatch::kBudgetMs));
    EXPECT_EQ((it++)->second, 30);
    EXPECT_EQ(it->second, static_cast<int>(MessageBatch::kBudgetMs));
}

// What still waits when the batch or the window goes never reaches the window; a post to a
// window that is gone is refused.
TEST(MessageBatchTest, WhatNeverArrivesIsDropped) {
    auto window = std::make_unique<BatchWindow>();
    ASSERT_TRUE(window->CreateMessageOnly("short-lived"));
    {
        MessageBatch batch(window->GetSafeHwnd());
        ASSERT_TRUE(batch.Post(WM_BATCHED, 0, 1));
    }
    GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(window->received, 0);

    MessageBatch batch(window->GetSafeHwnd());
    ASSERT_TRUE(batch.Post(WM_BATCHED, 0, 2));
    window->DestroyWindow();
    GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(window->received, 0);
    EXPECT_FALSE(batch.Post(WM_BATCHED, 0, 3));
}

} // namespace
} // namespace TheTovrik::platform
