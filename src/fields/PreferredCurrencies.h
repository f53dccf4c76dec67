#pragma once

#include <cstdint>
#include <vector>

namespace TheTovrik {

// The user's five preferred-currency lists (market ids), one per market filter 0 to 4; a filter
// outside that range counts as 0. Empty at start; the application loads and saves them.
inline constexpr int kPreferredCurrencyListCount = 5;

void GetPreferredCurrencyList(int filter, std::vector<int32_t>& list);
void SetPreferredCurrencyList(const std::vector<int32_t>& list, int filter);

} // namespace TheTovrik
