/*
 * Byte builder and stream helpers shared by the interface tests. Expected files are written by
 * chaining calls on Bytes, low byte first, and compared with what SaveBytes returns or fed to
 * LoadBytes.
 */
#pragma once

#include "interface/KQInterface.h"
#include "util/BufferStream.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace TheTovrik::testing {

// Builds expected file bytes.
class Bytes {
public:
    Bytes& U8(std::initializer_list<int> values) {
        for (int v : values)
            data.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // Keeps the low 16 bits, so -1 gives FF FF.
    Bytes& Le16(int32_t v) { return U8({v & 0xFF, (v >> 8) & 0xFF}); }
    // Takes 64 bits so that -1 and 0xFFFFFFFF can both be passed, and both give four FF bytes.
    Bytes& Le32(int64_t v) {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& Text(const std::string& text) {
        data.insert(data.end(), text.begin(), text.end());
        return *this;
    }
    Bytes& Append(const std::vector<uint8_t>& more) {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
    // The 24-byte file header.
    Bytes& Header(int32_t kind, int32_t headerValue, int32_t layout, int32_t number, int32_t customSize,
                  int64_t dataSize) {
        // 4 + 2 + 2 + 2 + 2 + 4 + 4 + 4 = 24 bytes, with the layout at offset 10.
        Text("QWMT").U8({2, 0}).Le16(kind).Le16(headerValue).Le16(layout).Le32(number).Le32(customSize);
        return Le32(dataSize);
    }

    std::vector<uint8_t> data;
};

inline std::vector<uint8_t> StreamBytes(BufferStream& stream) {
    return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

inline bool LoadBytes(KQInterface& store, const std::vector<uint8_t>& bytes) {
    // An empty vector may have no storage to point to, so an empty stream stands in for it.
    if (bytes.empty()) {
        BufferStream empty(0, true);
        return store.LoadFromStream(&empty);
    }
    BufferStream stream(const_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), true, false);
    return store.LoadFromStream(&stream);
}

// An empty result means that the store refused to save.
inline std::vector<uint8_t> SaveBytes(KQInterface& store, int32_t layout) {
    BufferStream stream(0, true);
    if (!store.SaveToStream(&stream, layout))
        return {};
    return StreamBytes(stream);
}

} // namespace TheTovrik::testing
