#pragma once

#include <compare>
#include <cstdint>

namespace TheTovrik {

// Identifies one protocol stack of the process. 0 names no connection; where an operation
// allows it, it means all of them.
class ConnectionId {
public:
    constexpr ConnectionId() = default;
    constexpr explicit ConnectionId(uint64_t value) : value_(value) {}
    constexpr ConnectionId(uint32_t lowWord, uint32_t highWord)
        : value_(static_cast<uint64_t>(highWord) << 32 | lowWord) {}

    constexpr uint32_t LowWord() const { return static_cast<uint32_t>(value_); }
    constexpr uint32_t HighWord() const { return static_cast<uint32_t>(value_ >> 32); }
    constexpr uint64_t Value() const { return value_; }
    constexpr bool IsNone() const { return value_ == 0; }

    friend constexpr auto operator<=>(const ConnectionId&, const ConnectionId&) = default;

private:
    uint64_t value_ = 0;
};

} // namespace TheTovrik
