/*
 * Checks that counted and shared pointers destroy their object exactly once, that a singleton is
 * built once when several threads ask first, and how a cookie jar treats present and missing keys.
 * The counted test objects report their destruction to a counter owned by the test, which can
 * still be read when the object is gone. Threaded tests join all threads before they look at the
 * results.
 */
#include "util/RefCounted.h"
#include "util/CookieJar.h"
#include "util/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace TheTovrik {
namespace {

// A plain int is enough for deaths_, since the tests using this type let the last reference go on
// the main thread.
struct Tracked : KQRef_Counted<> {
    explicit Tracked(int* deaths) : deaths_(deaths) {}
    ~Tracked() override { ++*deaths_; }
    int* deaths_;
};

// Holders on several threads letting go at once: each object goes exactly once, after every
// holder is done with it.
TEST(RefCountedTest, HoldersReleasingTogetherDestroyTheObjectOnce) {
    // The counter is atomic here because any of the four threads may be the one that drops the
    // last reference.
    struct Counted : KQRef_Counted<> {
        explicit Counted(std::atomic<int>* deaths) : deaths_(deaths) {}
        ~Counted() override { deaths_->fetch_add(1); }
        std::atomic<int>* deaths_;
        int value = 0;
    };
    constexpr int kObjects = 2000;
    constexpr int kThreads = 4;
    std::atomic<int> deaths{0};
    std::vector<std::vector<KQRef_Ptr<Counted>>> held(kThreads);
    for (int i = 0; i < kObjects; ++i) {
        // The local pointer goes at the end of each pass, so every object enters the threads with
        // exactly four references, one per holder.
        KQRef_Ptr<Counted> object(new Counted(&deaths));
        for (auto& holder : held)
            holder.push_back(object);
    }
    std::vector<std::thread> threads;
    for (auto& holder : held) {
        threads.emplace_back([&holder] {
            long sum = 0;
            for (auto& object : holder) {
                sum += object->value; // a read before letting go
                // Assigning an empty pointer drops this holder's reference at once, in the middle
                // of the loop, where the threads are most likely to meet on the same object.
                object = KQRef_Ptr<Counted>();
            }
            EXPECT_EQ(sum, 0);
        });
    }
    for (auto& thread : threads)
        thread.join();
    // A lower number would mean leaked objects, a higher one objects destroyed twice.
    EXPECT_EQ(deaths.load(), kObjects);
}

TEST(RefCountedTest, SharedObjectIsDestroyedOnceWhenTheLastHolderGoes) {
    int deaths = 0;
    {
        KQRef_Ptr<Tracked> first(new Tracked(&deaths));
        {
            KQRef_Ptr<Tracked> second = first;
            KQRef_Ptr<Tracked> third;
            third = second;
            // Construction from a pointer, copying and assignment have each added one.
            EXPECT_EQ(first->RefCount(), 3);
        }
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(first->RefCount(), 1);
    }
    EXPECT_EQ(deaths, 1);
}

// The first reference of a new object is taken without a locked increment; wrapping the raw
// pointer of an object already held still adds to the count, on any thread.
TEST(RefCountedTest, FirstAndLaterWrapsOfARawPointerCountEveryHolder) {
    int deaths = 0;
    auto* raw = new Tracked(&deaths);
    // A new object starts at 0 rather than 1; it is the first wrap that takes ownership.
    EXPECT_EQ(raw->RefCount(), 0);
    KQRef_Ptr<Tracked> first(raw);
    EXPECT_EQ(raw->RefCount(), 1);
    // Sized beforehand so that the threads only assign to elements. Thread t fills t, t+4, t+8 and
    // so on, so no two threads touch the same slot.
    std::vector<KQRef_Ptr<Tracked>> more(64);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&more, raw, t] {
            for (int i = t; i < 64; i += 4)
                more[static_cast<size_t>(i)] = KQRef_Ptr<Tracked>(raw);
        });
    }
    for (auto& thread : threads)
        thread.join();
    // 64 slots and first make 65. Clearing the slots leaves the one reference in first, which
    // keeps the object alive until it is reset.
    EXPECT_EQ(raw->RefCount(), 65);
    more.clear();
    EXPECT_EQ(deaths, 0);
    first = KQRef_Ptr<Tracked>();
    EXPECT_EQ(deaths, 1);
}

TEST(RefCountedTest, NullDereferenceThrowsWithThePointerTypeName) {
    KQRef_Ptr<Tracked> empty;
    EXPECT_FALSE(empty);
    try {
        empty.Get();
        FAIL();
    } catch (const std::runtime_error& e) {
        // The message contains the readable type name, namespaces included, so renaming or moving
        // Tracked changes the expected text.
        EXPECT_STREQ(e.what(), "Dereferencing a NULL pointer. TheTovrik::(anonymous namespace)::Tracked*.");
    }
    // The arrow operator has to throw as well, before RefCount is reached on a null object.
    EXPECT_THROW(empty->RefCount(), std::runtime_error);
}

TEST(RefCountedTest, SmartptrRefDeletesWithTheLastCopy) {
    int deaths = 0;
    {
        smartptr_ref<Tracked> a(new Tracked(&deaths));
        smartptr_ref<Tracked> b = a;
        EXPECT_EQ(a.use_count(), 2);
        // Gives up a's share only: the count falls from 2 to 1 and b keeps the object.
        a.Release();
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(b.use_count(), 1);
    }
    EXPECT_EQ(deaths, 1);
}

// Counts its constructions for the whole process and is unrelated to the local type of the same
// name in the first test.
struct Counted {
    Counted() {
        ++constructions;
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // widen the race window
    }
    static inline std::atomic<int> constructions{0};
};

// Copies the strings up to the closing null pointer, so that later changes to the environment
// cannot alter the snapshot.
std::vector<std::string> Environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    return env;
}

TEST(SingletonTest, ConcurrentFirstUseConstructsOnceAndLeavesTheEnvironmentAlone) {
    auto before = Environment();
    std::vector<Counted*> seen(8);
    std::vector<std::thread> threads;
    // i is captured by value because the loop goes on changing it; each thread writes its own
    // element of seen.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { seen[i] = &Singleton<Counted>::Instance(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(Counted::constructions, 1);
    for (Counted* p : seen)
        EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(Environment(), before);
}

TEST(CookieJarTest, SetKeepsTheFirstValueChangeReplaces) {
    // a and b serve only as two distinct addresses.
    CookieJarTemplate<std::string, void*> jar;
    int a = 0, b = 0;
    EXPECT_TRUE(jar.Set("KQ_ProtocolPtr", &a));
    EXPECT_FALSE(jar.Set("KQ_ProtocolPtr", &b));
    void* value = nullptr;
    ASSERT_TRUE(jar.Get("KQ_ProtocolPtr", value));
    EXPECT_EQ(value, &a);

    EXPECT_TRUE(jar.Change("KQ_ProtocolPtr", &b, false));
    ASSERT_TRUE(jar.Get("KQ_ProtocolPtr", value));
    EXPECT_EQ(value, &b);

    // With false, Change refuses a missing key and adds nothing, as the failed Get shows; with
    // true it adds the key.
    EXPECT_FALSE(jar.Change("KQ_LastHeartbeat", &a, false));
    EXPECT_FALSE(jar.Get("KQ_LastHeartbeat", value));
    EXPECT_TRUE(jar.Change("KQ_LastHeartbeat", &a, true));
    EXPECT_TRUE(jar.Remove("KQ_LastHeartbeat"));
    EXPECT_FALSE(jar.Remove("KQ_LastHeartbeat"));
}

} // namespace
} // namespace TheTovrik
