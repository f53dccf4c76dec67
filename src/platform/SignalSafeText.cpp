/*
 * Appends text and numbers to the caller's buffer; both number forms build their digits on the
 * stack and pass them through Add, which alone enforces the capacity, before WriteTo sends the
 * result.
 */
#include "platform/SignalSafeText.h"

#include <cerrno>
#include <unistd.h>

namespace TheTovrik::platform {

SignalSafeText& SignalSafeText::Add(std::string_view text) {
    // size_ never exceeds capacity_, so this cannot wrap; a full buffer leaves 0 and drops the
    // text.
    size_t room = capacity_ - size_;
    size_t count = text.size() < room ? text.size() : room;
    for (size_t i = 0; i < count; ++i)
        buffer_[size_ + i] = text[i];
    size_ += count;
    return *this;
}

SignalSafeText& SignalSafeText::AddDigits(const char* digits, int count, int width, char fill) {
    for (int i = count; i < width; ++i)
        Add(fill);
    return Add(std::string_view(digits, static_cast<size_t>(count)));
}

SignalSafeText& SignalSafeText::Hex(uint64_t value, int width, bool upperCase) {
    const char* alphabet = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[16];
    int count = 0;
    // Digits come out lowest first, so they fill the array from its end; testing last gives zero
    // its one digit.
    do {
        digits[15 - count++] = alphabet[value & 0xF];
        value >>= 4;
    } while (value != 0);
    return AddDigits(digits + 16 - count, count, width, '0');
}

SignalSafeText& SignalSafeText::Dec(int64_t value, int width) {
    char digits[21];
    int count = 0;
    // Works on the magnitude as unsigned so that the most negative value needs no special case.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[20 - count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits[20 - count++] = '-';
    // The sign counts towards the width: -42 at width 5 becomes two blanks, then -42.
    return AddDigits(digits + 21 - count, count, width, ' ');
}

bool SignalSafeText::WriteTo(int fd) const {
    size_t written = 0;
    while (written < size_) {
        ssize_t n = ::write(fd, buffer_ + written, size_ - written);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes written also ends the loop, which could otherwise spin forever.
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

} // namespace TheTovrik::platform
