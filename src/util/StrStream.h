#pragma once

#include "util/BufferStream.h"

namespace TheTovrik {

// A growable memory stream used to build texts. Nothing writes a terminating NUL: a user that
// needs a C string writes a 0 byte last and takes GetBuffer().
class StrStream : public BufferStream {
public:
    StrStream() : BufferStream(0, true) {}

    StrStream& operator<<(const char* text);
    StrStream& operator<<(char c);
    StrStream& operator<<(int value);
    StrStream& operator<<(unsigned value);
};

} // namespace TheTovrik
