#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace TheTovrik::platform {

// Values handed from any thread to a window's thread, each announced by a window message that
// carries nothing: the window takes the next value when such a message arrives. The values stay
// owned here until taken, so what a window that is gone never took goes with the queue, and no
// window message carries a pointer. The queue lives with the window that takes from it.
template <typename T>
class PostedQueue {
public:
    // Keeps the value, then calls announce, which posts the window its message and must not
    // block. True when the value was taken over; false when announce failed and the value is
    // back in `value` with the caller.
    template <typename Announce>
    bool Post(T& value, Announce&& announce) {
        uint64_t number = 0;
        {
            std::lock_guard guard(lock_);
            number = next_++;
            values_.emplace_back(number, std::move(value));
        }
        if (announce())
            return true;
        std::lock_guard guard(lock_);
        for (auto entry = values_.begin(); entry != values_.end(); ++entry) {
            if (entry->first == number) {
                value = std::move(entry->second);
                values_.erase(entry);
                return false;
            }
        }
        // A message announcing an earlier value took this one before the window went.
        return true;
    }

    // The oldest value not yet taken; empty when none waits.
    std::optional<T> Take() {
        std::lock_guard guard(lock_);
        if (values_.empty())
            return std::nullopt;
        std::optional<T> value(std::move(values_.front().second));
        values_.pop_front();
        return value;
    }

    // Drops what waits, in the caller's thread.
    void Clear() {
        std::deque<std::pair<uint64_t, T>> dropped;
        std::lock_guard guard(lock_);
        dropped.swap(values_);
    }

private:
    std::mutex lock_;
    std::deque<std::pair<uint64_t, T>> values_;
    uint64_t next_ = 0;
};

} // namespace TheTovrik::platform
