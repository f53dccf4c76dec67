#pragma once

#include <compare>
#include <cstdint>

namespace TheTovrik {

// Names one server the workstation talks to: a host id and an index under it.
class ServerKey {
public:
    constexpr ServerKey() = default;
    constexpr ServerKey(int32_t hostId, int32_t index) : hostId_(hostId), index_(index) {}

    constexpr int32_t GetHostId() const { return hostId_; }
    constexpr int32_t GetIndex() const { return index_; }

    friend constexpr auto operator<=>(const ServerKey&, const ServerKey&) = default;

private:
    int32_t hostId_ = 0;
    int32_t index_ = 0;
};

} // namespace TheTovrik
