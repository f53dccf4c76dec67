#include "platform/HeapPolicy.h"

#include <malloc.h>

namespace TheTovrik::platform {

void KeepLargeBlocksOutOfHeap() {
    // Setting the threshold also stops the allocator from moving it (and the heap's trim
    // threshold) by itself.
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlockBytes));
}

} // namespace TheTovrik::platform
