/*
 * Supplies block reads and writes, relative seeks and length-prefixed strings on top of a stream's
 * single-byte, position and size operations. The string calls go through Read and Write, and
 * reading checks the announced length against Remaining before allocating.
 */
#include "util/KQStream.h"

#include <algorithm>

namespace TheTovrik {

int32_t KQStream::Read(void* buffer, int32_t length) {
    if (length < 0)
        KQ_THROW_STREAM(kStreamPastEnd);
    // A null buffer means skip: by seeking where the stream can, otherwise by reading the bytes
    // and dropping them.
    if (!buffer) {
        if (CanTell() && CanSeek()) {
            SeekFrom(length, kSeekFromCurrent);
        } else {
            for (int32_t i = 0; i < length; ++i)
                ReadByte();
        }
        return length;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    for (int32_t i = 0; i < length; ++i)
        out[i] = ReadByte();
    return length;
}

void KQStream::Write(const void* data, int32_t length) {
    if (!data || length < 0)
        KQ_THROW_STREAM(kStreamWriteFailure);
    const auto* in = static_cast<const uint8_t*>(data);
    for (int32_t i = 0; i < length; ++i)
        WriteByte(in[i]);
}

void KQStream::SeekFrom(int32_t offset, int origin) {
    int64_t base;
    switch (origin) {
    case kSeekFromStart:
        base = 0;
        break;
    case kSeekFromCurrent:
        base = Tell();
        break;
    case kSeekFromEnd:
        base = GetSize();
        break;
    default:
        return;
    }
    // The sum is made in 64 bits so that it cannot overflow before the check.
    const int64_t target = base + offset;
    if (target < INT32_MIN || target > INT32_MAX)
        KQ_THROW_STREAM(kStreamPastEnd);
    Seek(static_cast<int32_t>(target));
}

void KQStream::WriteNetString(std::string_view text) {
    // A longer text would arrive with the sign bit set and be refused by every reader.
    if (text.size() > static_cast<size_t>(kMaxNetStringLength))
        KQ_THROW_STREAM(kStreamWriteFailure);
    const auto n = static_cast<uint16_t>(text.size());
    // The length goes high byte first: 300 is sent as 1, 44.
    const uint8_t head[2] = {static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    Write(head, 2);
    if (n > 0)
        Write(text.data(), n);
}

void KQStream::ReadNetString(std::string& text) {
    uint8_t head[2];
    Read(head, 2);
    const int32_t n = (head[0] << 8) | head[1];
    if (n > kMaxNetStringLength)
        KQ_THROW_STREAM(kStreamBadFormat);
    const int64_t left = Remaining();
    // A negative value means the stream cannot tell what is left; then a short stream shows only
    // in Read.
    if (left >= 0 && n > left)
        KQ_THROW_STREAM(kStreamPastEnd);
    std::string received(static_cast<size_t>(n), '\0');
    if (n > 0)
        Read(received.data(), n);
    // The text ends at the first zero byte; without one, find gives npos and min keeps the full
    // size. The caller's string is replaced only after everything has succeeded.
    received.resize(std::min(received.size(), received.find('\0')));
    text = std::move(received);
}

int64_t KQStream::Remaining() const {
    if (!CanGetSize() || !CanTell())
        return -1;
    return std::max<int64_t>(0, int64_t{GetSize()} - Tell());
}

} // namespace TheTovrik
