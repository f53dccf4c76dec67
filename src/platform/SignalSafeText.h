#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace TheTovrik::platform {

// A text built in a caller's fixed buffer without allocating or locking, so that a signal handler
// can write a report with it. What does not fit is cut off.
class SignalSafeText {
public:
    SignalSafeText(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

    SignalSafeText& Add(std::string_view text);
    SignalSafeText& Add(char c) { return Add(std::string_view(&c, 1)); }
    // Zero-filled to at least width digits.
    SignalSafeText& Hex(uint64_t value, int width, bool upperCase = false);
    // Blank-filled to at least width characters.
    SignalSafeText& Dec(int64_t value, int width = 0);

    void Clear() { size_ = 0; }
    std::string_view View() const { return {buffer_, size_}; }

    // Writes the whole text to a descriptor; false when the descriptor fails.
    bool WriteTo(int fd) const;

private:
    SignalSafeText& AddDigits(const char* digits, int count, int width, char fill);

    char* buffer_;
    size_t capacity_;
    size_t size_ = 0;
};

} // namespace TheTovrik::platform
