#pragma once

#include "util/BufferStream.h"

namespace TheTovrik {

// The byte stream of one protocol message.
class NetworkStream : public BufferStream {
public:
    NetworkStream() : BufferStream(0, true) {}
    NetworkStream(void* data, int32_t length, bool copy, bool growable)
        : BufferStream(data, length, copy, growable) {}

    // True for a protocol message object: the stack elements ask this of every stream they are
    // handed instead of a dynamic cast.
    bool IsMessage() const { return isMessage_; }

protected:
    // For the message class's constructors only.
    void MarkAsMessage() { isMessage_ = true; }

private:
    bool isMessage_ = false;
};

} // namespace TheTovrik
