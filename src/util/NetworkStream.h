#pragma once

#include "util/BufferStream.h"

namespace TheTovrik {

// The byte stream of one protocol message.
class NetworkStream : public BufferStream {
public:
    NetworkStream() : BufferStream(0, true) {}
    NetworkStream(void* data, int32_t length, bool copy, bool growable)
        : BufferStream(data, length, copy, growable) {}
};

} // namespace TheTovrik
