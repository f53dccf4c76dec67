#pragma once

#include <cstddef>

namespace TheTovrik::platform {

// Blocks from this size up get pages of their own, which go back to the system when freed.
inline constexpr size_t kLargeBlockBytes = 128 * 1024;

// Fixes the C library allocator's threshold for large blocks at kLargeBlockBytes, for the whole
// process; called first thing by the program's entry point. Left alone, the allocator raises the
// threshold to the size of each large block freed: the logon dialog's drawing surface and a
// dialog's window-sized picture move it to about 750 kB, and every later block below that comes
// from the heap, where what is freed in its middle stays resident (about 1 MB of it with one live
// screen). No effect under the sanitizers, whose allocators are their own.
void KeepLargeBlocksOutOfHeap();

} // namespace TheTovrik::platform
