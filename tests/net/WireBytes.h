/*
 * Converts test data between hex text, byte vectors and the contents of a BufferStream, so that
 * wire bytes can be written down and compared as plain values.
 */
#pragma once

#include "util/BufferStream.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik::testing {

// "00 0A ff" -> bytes; blanks are ignored.
inline std::vector<uint8_t> Hex(std::string_view text) {
    std::vector<uint8_t> bytes;
    // The first digit of a pair, or -1 while none is held. Skipped characters leave it alone, so
    // "0 A" still gives 0x0A; a last digit without a partner adds no byte.
    int high = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    return bytes;
}

// Copies from the start of the buffer, whatever the stream's position.
inline std::vector<uint8_t> Bytes(BufferStream& stream) {
    const int32_t size = stream.GetSize();
    if (size <= 0)
        return {};
    const uint8_t* data = stream.GetBuffer();
    return std::vector<uint8_t>(data, data + size);
}

inline std::string ToHex(const std::vector<uint8_t>& bytes) {
    std::string text;
    // Holds exactly two digits, the blank and the closing zero.
    char two[4];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x ", b);
        text += two;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace TheTovrik::testing
