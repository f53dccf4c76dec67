#pragma once

#include <cstdint>

namespace TheTovrik::ChartTest {

// Calls of the global operator new in this test program so far.
uint64_t AllocationCount();

} // namespace TheTovrik::ChartTest
