/*
 * Breaks typed values down into single bytes, byte runs and the number forms that a derived
 * encoding supplies. 64-bit integers, years and long-text lengths go through the virtual number
 * writers and so follow the encoding.
 */
#include "util/DataStreamPack.h"

#include <algorithm>

namespace TheTovrik {

DataStreamPack::DataStreamPack(KQStream* stream)
    : stream_(stream), memory_(dynamic_cast<BufferStream*>(stream)) {
    if (!stream_)
        KQ_THROW_STREAM(kStreamNoStorage);
}

void DataStreamPack::WriteBool(bool value) {
    PutByte(value ? 1 : 0);
}

void DataStreamPack::WriteChar(char value) {
    PutByte(static_cast<uint8_t>(value));
}

void DataStreamPack::WriteInt64(int64_t value) {
    const auto bits = static_cast<uint64_t>(value);
    // 0x0000000100000002 goes out as high 1 and low 2; -1 goes out as two halves of -1.
    WriteInt64Parts(static_cast<int32_t>(bits >> 32), static_cast<int32_t>(bits & 0xFFFFFFFFu));
}

void DataStreamPack::WriteDate(const KQDate& date) {
    WriteShort(static_cast<int16_t>(date.GetYear()));
    WriteChar(static_cast<char>(date.GetMonth()));
    WriteChar(static_cast<char>(date.GetDay()));
}

void DataStreamPack::WriteString(std::string_view text) {
    // The length has to fit one byte, so a 300-byte text silently loses its last 45 bytes.
    const auto n = static_cast<int32_t>(std::min<size_t>(text.size(), kMaxShortStringLength));
    PutByte(static_cast<uint8_t>(n));
    if (n > 0)
        PutBytes(text.data(), n);
}

void DataStreamPack::WriteLongString(std::string_view text) {
    // The length is written as a signed 32-bit integer, so a longer text is refused before
    // anything reaches the stream.
    if (text.size() > static_cast<size_t>(INT32_MAX))
        KQ_THROW_STREAM(kStreamWriteFailure);
    const auto n = static_cast<int32_t>(text.size());
    WriteInt(n);
    if (n > 0)
        PutBytes(text.data(), n);
}

void DataStreamPack::WriteBytes(const void* data, int32_t offset, int32_t length) {
    if (!data || offset < 0 || length < 0)
        KQ_THROW_STREAM(kStreamWriteFailure);
    PutBytes(static_cast<const uint8_t*>(data) + offset, length);
}

} // namespace TheTovrik
