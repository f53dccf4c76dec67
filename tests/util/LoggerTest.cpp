#include "../common/BoundedWait.h"
#include "util/Logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace TheTovrik {
namespace {

// A sink whose first Post waits, once entered, until it is let go.
class HeldSink final : public LogSink {
public:
    bool IsCategoryEnabled(uint32_t) override { return true; }
    void Post(uint32_t, const char*, int, std::string) override {
        std::unique_lock guard(lock_);
        if (entered_) {
            ++later_;
            return;
        }
        entered_ = true;
        changed_.notify_all();
        WaitOrFail(changed_, guard, [&] { return letGo_; }, "the held post let go");
        done_ = true;
    }
    void WaitEntered() {
        std::unique_lock guard(lock_);
        WaitOrFail(changed_, guard, [&] { return entered_; }, "a post into the sink");
    }
    void LetGo() {
        std::lock_guard guard(lock_);
        letGo_ = true;
        changed_.notify_all();
    }
    bool Done() {
        std::lock_guard guard(lock_);
        return done_;
    }
    // The posts after the held one.
    int Later() {
        std::lock_guard guard(lock_);
        return later_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool letGo_ = false;
    bool done_ = false;
    int later_ = 0;
};

// The thread's state letter, as the kernel tells it ('S' while it sleeps on a lock).
char ThreadState(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t end = line.rfind(')');
    return end == std::string::npos || end + 2 >= line.size() ? '?' : line[end + 2];
}

// A sink replaced while another thread is inside it may go as soon as the installation returns:
// the installation waits for that call to be done.
TEST(LoggerTest, ReplacingASinkWaitsForTheCallsUnderWayIntoIt) {
    HeldSink sink;
    SetLogSink(&sink);
    std::thread poster([] { LogMessage(LogId::Information, __FILE_NAME__, __LINE__, "held"); });
    sink.WaitEntered();

    // Lets the post go once this thread has started replacing the sink and sleeps, or has
    // returned and sleeps in the join.
    const pid_t self = ::gettid();
    std::atomic<bool> replacing{false};
    std::thread releaser([&] {
        const auto end = std::chrono::steady_clock::now() + kTestWaitLimit;
        while (!(replacing.load() && ThreadState(self) == 'S') && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        sink.LetGo();
    });
    replacing.store(true);
    SetLogSink(nullptr);
    EXPECT_TRUE(sink.Done()) << "the sink was let go while a post into it was still under way";
    releaser.join();
    poster.join();
}

// A sink that counts the calls under way inside it.
class CountingSink final : public LogSink {
public:
    bool IsCategoryEnabled(uint32_t) override {
        Inside call(*this);
        return true;
    }
    void Post(uint32_t, const char*, int, std::string) override { Inside call(*this); }
    int CallsInside() const { return inside_.load(); }
    int CallsMade() const { return made_.load(); }

private:
    struct Inside {
        explicit Inside(CountingSink& sink) : sink_(sink) {
            ++sink_.inside_;
            ++sink_.made_;
        }
        ~Inside() { --sink_.inside_; }
        CountingSink& sink_;
    };
    std::atomic<int> inside_{0};
    std::atomic<int> made_{0};
};

// Calls begun while a replacement waits for a call under way go to the new sink: however many
// threads log, they cannot hold the replacement back.
TEST(LoggerTest, CallsBegunWhileAReplacementWaitsGoToTheNewSink) {
    HeldSink replaced;
    CountingSink next;
    SetLogSink(&replaced);
    std::thread poster([] { LogMessage(LogId::Information, __FILE_NAME__, __LINE__, "held"); });
    replaced.WaitEntered();

    std::atomic<pid_t> replacerId{0};
    std::thread replacer([&] {
        replacerId.store(::gettid());
        SetLogSink(&next);
    });
    // The replacement has begun once its thread sleeps, waiting for the held post.
    SpinUntil([&] { return replacerId.load() != 0 && ThreadState(replacerId.load()) == 'S'; },
              "the replacement waiting for the held post");
    LogMessage(LogId::Information, __FILE_NAME__, __LINE__, "while the replacement waits");
    EXPECT_EQ(next.CallsMade(), 1) << "a call begun while the replacement waited went to the sink it replaces";
    EXPECT_EQ(replaced.Later(), 0);
    replaced.LetGo();
    replacer.join();
    poster.join();
    EXPECT_TRUE(replaced.Done());
    SetLogSink(nullptr);
}

// Six threads log without pause while the sink is replaced again and again: each replacement
// returns with no call left inside the sink it replaced, which goes at once.
TEST(LoggerTest, ReplacingASinkWhileSixThreadsLogWithoutPauseLeavesNoCallInsideTheOneReplaced) {
    constexpr int kThreads = 6;
    constexpr int kReplacements = 20;
    auto sink = std::make_unique<CountingSink>();
    SetLogSink(sink.get());
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed))
                KQ_LOG(LogId::Information, "busy");
        });
    const bool logging = SpinUntil([&] { return sink->CallsMade() > kThreads * 100; }, "the threads logging");
    for (int i = 0; logging && i < kReplacements; ++i) {
        auto next = std::make_unique<CountingSink>();
        SetLogSink(next.get());
        EXPECT_EQ(sink->CallsInside(), 0) << "replacement " << i;
        sink = std::move(next);
    }
    stop.store(true);
    for (std::thread& thread : threads)
        thread.join();
    SetLogSink(nullptr);
}

} // namespace
} // namespace TheTovrik
