/*
 * Rebuilds typed values from a stream, taking numbers from the derived encoding and raw bytes
 * through NextByte and NextBytes. Both string readers that fill a std::string end in ReadText,
 * which checks the length against the stream before allocating and picks a way of copying by what
 * the stream can tell about its size.
 */
#include "util/DataStreamUnpack.h"

#include <algorithm>

namespace TheTovrik {

namespace {

// Texts from streams that cannot tell their size are read in pieces of this size, so a forged
// length never allocates more than the stream actually delivers.
constexpr int32_t kTextChunk = 64 * 1024;

} // namespace

DataStreamUnpack::DataStreamUnpack(KQStream* stream)
    : stream_(stream), memory_(dynamic_cast<BufferStream*>(stream)) {
    if (!stream_)
        KQ_THROW_STREAM(kStreamNoStorage);
}

int64_t DataStreamUnpack::Available() const {
    return memory_ ? int64_t{memory_->GetSize()} - memory_->Tell() : stream_->Remaining();
}

void DataStreamUnpack::RequireAvailable(int64_t n) const {
    const int64_t left = Available();
    // A negative count means the size is unknown; the check then passes and the read itself has to
    // hit the end.
    if (left >= 0 && n > left)
        KQ_THROW_STREAM(kStreamPastEnd);
}

void DataStreamUnpack::SetDecodedDate(KQDate& date, int year, int month, int day) {
    try {
        date.Set(year, month, day);
    } catch (const KQException&) {
        KQ_THROW_STREAM(kStreamBadFormat);
    }
}

void DataStreamUnpack::ReadText(std::string& text, int32_t length) {
    RequireAvailable(length);
    if (memory_) {
        // The text is copied straight out of the buffer, which does not move the position; the
        // read into null then steps past it.
        text.assign(reinterpret_cast<const char*>(memory_->GetBuffer()) + memory_->Tell(),
                    static_cast<size_t>(length));
        memory_->Read(nullptr, length);
        return;
    }
    std::string received;
    if (stream_->Remaining() >= 0) {
        received.resize(static_cast<size_t>(length));
        NextBytes(received.data(), length);
    } else {
        // A length of 150000 is read as 65536, 65536 and 18928 bytes, the string growing only
        // after the piece before has arrived.
        for (int32_t done = 0; done < length;) {
            const int32_t piece = std::min(length - done, kTextChunk);
            received.resize(static_cast<size_t>(done + piece));
            NextBytes(received.data() + done, piece);
            done += piece;
        }
    }
    // The caller's text is replaced only once everything has been read, so a throw on the way
    // leaves it unchanged.
    text = std::move(received);
}

bool DataStreamUnpack::ReadBool() {
    return NextByte() != 0;
}

char DataStreamUnpack::ReadChar() {
    return static_cast<char>(NextByte());
}

int64_t DataStreamUnpack::ReadInt64() {
    int32_t high = 0;
    int32_t low = 0;
    ReadInt64Parts(high, low);
    // The low half is made unsigned first, or its sign would spread over the high half: high 1 and
    // low -1 give 0x1FFFFFFFF.
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                                static_cast<uint32_t>(low));
}

void DataStreamUnpack::ReadDateInto(KQDate& date) {
    // Unsigned casts keep large values positive, so a month byte of 200 reaches the date's
    // validation as 200, not -56.
    const auto year = static_cast<uint16_t>(ReadShort());
    const auto month = static_cast<uint8_t>(ReadChar());
    const auto day = static_cast<uint8_t>(ReadChar());
    SetDecodedDate(date, year, month, day);
}

KQDate DataStreamUnpack::ReadDate() {
    KQDate date;
    ReadDateInto(date);
    return date;
}

void DataStreamUnpack::ReadStringInto(char (&buffer)[kShortStringBufferSize]) {
    const int32_t n = NextByte();
    // A length byte is at most 255, which leaves room for the NUL in the 256-byte buffer.
    NextBytes(buffer, n);
    buffer[n] = '\0';
}

void DataStreamUnpack::ReadStringTo(std::string& text) {
    ReadText(text, NextByte());
}

std::string DataStreamUnpack::ReadString() {
    std::string text;
    ReadStringTo(text);
    return text;
}

void DataStreamUnpack::ReadLongStringInto(char* buffer, int32_t size) {
    const bool usable = buffer && size > 0;
    const int32_t n = ReadInt();
    if (n <= 0) {
        if (usable)
            buffer[0] = '\0';
        return;
    }
    RequireAvailable(n);
    // With size 10 and a 25-byte text, 9 bytes are kept, 16 are skipped and the NUL goes to index
    // 9. Without a usable buffer all 25 are skipped.
    const int32_t kept = usable ? std::min(n, size - 1) : 0;
    if (kept > 0)
        NextBytes(buffer, kept);
    if (n > kept)
        NextBytes(nullptr, n - kept);
    if (usable)
        buffer[kept] = '\0';
}

void DataStreamUnpack::ReadLongStringTo(std::string& text) {
    const int32_t n = ReadInt();
    if (n < 0)
        KQ_THROW_STREAM(kStreamBadFormat);
    ReadText(text, n);
}

std::string DataStreamUnpack::ReadLongString() {
    std::string text;
    ReadLongStringTo(text);
    return text;
}

void DataStreamUnpack::ReadBytes(void* buffer, int32_t offset, int32_t length) {
    if (offset < 0 || length < 0)
        KQ_THROW_STREAM(kStreamPastEnd);
    // The offset is not added to a null buffer, so the read still sees null and not a bogus
    // address.
    NextBytes(buffer ? static_cast<uint8_t*>(buffer) + offset : nullptr, length);
}

} // namespace TheTovrik
