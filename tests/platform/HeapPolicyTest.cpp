#include "platform/HeapPolicy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <malloc.h>

namespace TheTovrik::platform {
namespace {

// Through a pointer the compiler cannot see through, so that no allocation below is elided.
void* (*volatile allocate)(size_t) = std::malloc;
void (*volatile release)(void*) = std::free;

TEST(HeapPolicyTest, LargeBlockGetsPagesOfItsOwnAfterALargerOneWasFreed) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps no such threshold";
#endif
    KeepLargeBlocksOutOfHeap();
    // Freeing this one would have raised the threshold to its size.
    release(allocate(4 * 1024 * 1024));
    const size_t before = ::mallinfo2().hblks;
    void* block = allocate(kLargeBlockBytes * 4);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(::mallinfo2().hblks, before + 1);
    release(block);
    EXPECT_EQ(::mallinfo2().hblks, before);
}

} // namespace
} // namespace TheTovrik::platform
