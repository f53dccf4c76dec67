#include "../common/BoundedWait.h"
#include "util/Logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

namespace TheTovrik {
namespace {

// A sink whose Post waits, once entered, until it is let go.
class HeldSink final : public LogSink {
public:
    bool IsCategoryEnabled(uint32_t) override { return true; }
    void Post(uint32_t, const char*, int, std::string) override {
        std::unique_lock guard(lock_);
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

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool letGo_ = false;
    bool done_ = false;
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

} // namespace
} // namespace TheTovrik
