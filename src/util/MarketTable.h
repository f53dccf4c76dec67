#pragma once

#include <array>
#include <cstdint>

namespace TheTovrik {

// One row of the built-in market table.
struct MarketRecord {
    int32_t id;
    int32_t currencyId;
    int32_t zoneIndex;
    int32_t dayStartMinutes; // trading-day start, minutes after local midnight
    int32_t listFlags;       // bit n-1: list n; kTestMarketFlag: listed only when test markets are included
    const char* code;
    const char* country;
    const char* description;
};

struct CurrencyRecord {
    const char* code;
    const char* name;
};

inline constexpr int32_t kTestMarketFlag = 0x20;
inline constexpr int kMarketCount = 83;
inline constexpr int kCurrencyCount = 54;

// The rows in table order, which is also the order of every market list text.
extern const std::array<MarketRecord, kMarketCount> MarketTable;
// Currency ids 1 to 54, stored at index id - 1.
extern const std::array<CurrencyRecord, kCurrencyCount> CurrencyTable;

} // namespace TheTovrik
