// Linked into the test programs that the ThreadSanitizer build leaves out (TOVRIK_TSAN_PROGRAMS in
// CMakeLists.txt). Such a program must start no thread, or its races would go unchecked: once one
// does, its run fails until it is added to the list.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>

#include <gtest/gtest.h>

namespace {

std::atomic<int> threadsStarted{0};

using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

class ThreadWatch final : public ::testing::Environment {
public:
    void TearDown() override {
        const int started = threadsStarted.load();
        EXPECT_EQ(started, 0) << TOVRIK_TEST_PROGRAM << " started " << started
                              << " thread(s): add it to TOVRIK_TSAN_PROGRAMS in CMakeLists.txt, so "
                                 "that the ThreadSanitizer build runs it too";
    }
};

[[maybe_unused]] ::testing::Environment* const watch = ::testing::AddGlobalTestEnvironment(new ThreadWatch);

} // namespace

// Every thread of the process starts here, whoever asks for it (std::thread, std::async, Qt): the
// test programs export their symbols, so this definition comes before the C library's and the
// sanitizer runtime's, and hands the call on to the next one of them.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
    static const auto next = reinterpret_cast<CreateThread>(dlsym(RTLD_NEXT, "pthread_create"));
    threadsStarted.fetch_add(1);
    return next(thread, attr, start, arg);
}
