#pragma once

#include "util/BufferStream.h"
#include "util/KQException.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace TheTovrik::testing {

// "0a ff 3c" <-> bytes, for exact-byte expectations.
inline std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

inline std::string ToHex(const uint8_t* data, size_t n) {
    std::string hex;
    for (size_t i = 0; i < n; ++i) {
        char two[4];
        std::snprintf(two, sizeof two, i ? " %02x" : "%02x", data[i]);
        hex += two;
    }
    return hex;
}

inline std::string ToHex(BufferStream& stream) {
    return ToHex(stream.GetBuffer(), static_cast<size_t>(stream.GetSize()));
}

// The id of the StreamException the action throws, 0 when it throws nothing. Any other exception
// escapes and fails the test.
inline int StreamErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const StreamException& e) {
        return e.GetExceptionId();
    }
    return 0;
}

} // namespace TheTovrik::testing
