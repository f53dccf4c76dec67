// Starts one thread under the thread watch: its run must fail, naming the list to add it to.
#include <thread>

#include <gtest/gtest.h>

TEST(ThreadWatchProbe, StartsOneThread) {
    std::thread([] {}).join();
}
