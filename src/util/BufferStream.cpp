/*
 * Sets up, grows and hands over the storage of a memory stream, and takes the growing and failing
 * cases that the header's inline reads and writes leave over. The bytes lie either in the object's
 * own 512-byte array or in a malloc block; buffer_ points at the one in use and is null when the
 * stream has no storage. A growth_ of zero marks a fixed stream, whose length neither writes nor
 * SetSize can change. Growing writes get their room through EnsureRoom before they touch a byte,
 * so one that throws leaves cursor and length as they were.
 */
#include "util/BufferStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace TheTovrik {

// The whole capacity counts as the stream's length at once, uninitialised. A growable stream of
// 600 bytes gets a block of 1024 and length 600, a fixed one a block of exactly 600.
void BufferStream::StartEmpty(int32_t capacity) {
    if (capacity < 0)
        KQ_THROW_STREAM(kStreamCannotAllocate);
    const int32_t rounded = RoundCapacity(capacity);
    if (rounded <= kInlineSize) {
        buffer_ = inline_;
    } else {
        buffer_ = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(rounded)));
        if (!buffer_)
            KQ_THROW_STREAM(kStreamCannotAllocate);
    }
    capacity_ = rounded;
    length_ = capacity;
}

// A null block or a negative length throws before the block is taken over, so it stays the
// caller's.
void BufferStream::StartWith(void* data, int32_t length, bool copy) {
    if (!data || length < 0)
        KQ_THROW_STREAM(kStreamCannotAllocate);
    if (copy) {
        const int32_t rounded = RoundCapacity(length);
        if (rounded <= kInlineSize) {
            buffer_ = inline_;
        } else {
            buffer_ = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(rounded)));
            if (!buffer_)
                KQ_THROW_STREAM(kStreamCannotAllocate);
        }
        std::memcpy(buffer_, data, static_cast<size_t>(length));
        capacity_ = rounded;
    } else {
        buffer_ = static_cast<uint8_t*>(data);
        // No slack is assumed behind a block taken over: the first write past its end reallocates
        // or, in a fixed stream, throws.
        capacity_ = length;
    }
    length_ = length;
}

// With length, capacity and growth at zero the header's fast paths no longer apply, and their
// fallbacks throw for the missing storage. Closing twice does no harm.
void BufferStream::Close() {
    if (buffer_ && !IsInline())
        std::free(buffer_);
    buffer_ = nullptr;
    cursor_ = 0;
    length_ = 0;
    capacity_ = 0;
    growth_ = 0;
}

void BufferStream::Adopt(void* data, int32_t length, bool growable) {
    if (!data || length < 0)
        KQ_THROW_STREAM(kStreamCannotAllocate);
    // Frees the present storage first, so data must not be this stream's own block.
    Close();
    if (length <= kInlineSize) {
        std::memcpy(inline_, data, static_cast<size_t>(length));
        std::free(data);
        buffer_ = inline_;
    } else {
        buffer_ = static_cast<uint8_t*>(data);
    }
    length_ = length;
    // Also for inline bytes, where the room is larger: after adopting 100 growable bytes, the
    // first write past them raises the capacity to 512 without moving anything.
    capacity_ = length;
    growth_ = growable ? kGrowthStep : 0;
}

uint8_t* BufferStream::DetachBuffer() {
    RequireStorage();
    uint8_t* out;
    if (IsInline()) {
        // At least one byte, since malloc(0) may return null, which would look like a failure.
        out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(std::max(length_, 1))));
        if (!out)
            KQ_THROW_STREAM(kStreamCannotAllocate);
        std::memcpy(out, inline_, static_cast<size_t>(length_));
    } else if (capacity_ == length_) {
        out = buffer_;
    } else {
        // Gives back the slack behind the bytes; if it fails, the block still belongs to the
        // stream.
        out = static_cast<uint8_t*>(std::realloc(buffer_, static_cast<size_t>(std::max(length_, 1))));
        if (!out)
            KQ_THROW_STREAM(kStreamCannotAllocate);
    }
    // Cleared first, or Close would free the block that now belongs to the caller.
    buffer_ = nullptr;
    Close();
    return out;
}

void BufferStream::Reserve(int32_t capacity) {
    RequireStorage();
    if (capacity <= capacity_)
        return;
    if (growth_ == 0 || !Reallocate(capacity))
        KQ_THROW_STREAM(kStreamWriteFailure);
}

void BufferStream::Appended(int32_t n) {
    RequireStorage();
    // Compared by subtraction, so that a large n cannot overflow the sum.
    if (n < 0 || n > capacity_ - length_)
        KQ_THROW_STREAM(kStreamWriteFailure);
    length_ += n;
    cursor_ = length_;
}

// Ask for the size beforehand, as the length is zero afterwards. Unlike DetachBuffer this keeps
// growth_, so a growable stream can be written again at once.
uint8_t* BufferStream::TakeHeapBlock() {
    RequireStorage();
    if (IsInline())
        return nullptr;
    uint8_t* out = buffer_;
    buffer_ = inline_;
    capacity_ = kInlineSize;
    length_ = 0;
    cursor_ = 0;
    return out;
}

// Rounds up to whole steps for a growable stream: 600 + 511 = 1111, masked to 1024. The result is
// -1 when that passes INT32_MAX, hence the 64-bit sum.
int32_t BufferStream::RoundCapacity(int32_t n) const {
    if (n == 0)
        n = 1;
    if (growth_ > 0) {
        // Growth is never anything but kGrowthStep, a power of two: a mask instead of a division
        // on the path of every message made.
        static_assert((kGrowthStep & (kGrowthStep - 1)) == 0);
        const int64_t rounded = (int64_t{n} + kGrowthStep - 1) & ~int64_t{kGrowthStep - 1};
        return rounded > INT32_MAX ? -1 : static_cast<int32_t>(rounded);
    }
    return n;
}

// Reports failure by its result; each caller throws its own id.
bool BufferStream::Reallocate(int32_t n) {
    n = RoundCapacity(n);
    if (n < 0)
        return false;
    if (n == capacity_)
        return true;
    if (!IsInline()) {
        if (n <= kInlineSize) {
            // Bounded by the old capacity too, because a block taken over may be smaller than the
            // inline room.
            std::memcpy(inline_, buffer_, static_cast<size_t>(std::min(n, capacity_)));
            std::free(buffer_);
            buffer_ = inline_;
        } else {
            // Kept apart from buffer_, which still owns the old block if realloc fails.
            auto* grown = static_cast<uint8_t*>(std::realloc(buffer_, static_cast<size_t>(n)));
            if (!grown)
                return false;
            buffer_ = grown;
        }
    } else if (n > kInlineSize) {
        auto* heap = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n)));
        if (!heap)
            return false;
        // The bytes written so far; the room behind them holds nothing anyone reads.
        std::memcpy(heap, inline_, static_cast<size_t>(length_));
        buffer_ = heap;
    }
    capacity_ = n;
    return true;
}

// At cursor 500 of 512, 20 more bytes need 520 and get 1024. A fixed stream is measured against
// its length, so it can be overwritten but not extended.
void BufferStream::EnsureRoom(int32_t n) {
    const int64_t need = int64_t{cursor_} + n;
    if (growth_ == 0 && need > length_)
        KQ_THROW_STREAM(kStreamFixedBufferFull);
    if (need > INT32_MAX)
        KQ_THROW_STREAM(kStreamWriteFailure);
    if (need > capacity_ && !Reallocate(static_cast<int32_t>(need)))
        KQ_THROW_STREAM(kStreamWriteFailure);
}

void BufferStream::ThrowNoStorage() {
    KQ_THROW_STREAM(kStreamNoStorage);
}

uint8_t BufferStream::ReadByteAtEnd() const {
    // Checked first, so that a closed stream reports its missing storage and not an end of data.
    RequireStorage();
    KQ_THROW_STREAM(kStreamPastEnd);
}

int32_t BufferStream::ReadChecked(void* buffer, int32_t length) {
    RequireStorage();
    if (length < 0 || length > length_ - cursor_)
        KQ_THROW_STREAM(kStreamPastEnd);
    // A null buffer skips the bytes: the cursor moves and nothing is copied.
    if (buffer && length > 0)
        std::memcpy(buffer, buffer_ + cursor_, static_cast<size_t>(length));
    cursor_ += length;
    return length;
}

void BufferStream::WriteByteGrowing(uint8_t byte) {
    RequireStorage();
    EnsureRoom(1);
    buffer_[cursor_++] = byte;
    length_ = std::max(length_, cursor_);
}

void BufferStream::WriteGrowing(const void* data, int32_t length) {
    RequireStorage();
    if (!data) {
        if (length == 0)
            return;
        KQ_THROW_STREAM(kStreamWriteFailure);
    }
    if (length < 0)
        KQ_THROW_STREAM(kStreamWriteFailure);
    // May move the storage, so data must not point into this stream.
    EnsureRoom(length);
    if (length > 0)
        std::memcpy(buffer_ + cursor_, data, static_cast<size_t>(length));
    cursor_ += length;
    length_ = std::max(length_, cursor_);
}

// The pointer holds only until the storage next moves or is released.
uint8_t* BufferStream::WriteInPlaceGrowing(int32_t length) {
    RequireStorage();
    if (length < 0)
        KQ_THROW_STREAM(kStreamWriteFailure);
    EnsureRoom(length);
    uint8_t* at = buffer_ + cursor_;
    cursor_ += length;
    length_ = std::max(length_, cursor_);
    return at;
}

void BufferStream::SeekOutside(int32_t) const {
    RequireStorage();
    KQ_THROW_STREAM(kStreamPastEnd);
}

void BufferStream::SetSize(int32_t size) {
    RequireStorage();
    if (growth_ == 0) {
        if (size != length_)
            KQ_THROW_STREAM(kStreamFixedBufferFull);
        return;
    }
    // Shrinking reallocates as well: from 2000 bytes to 100 the capacity becomes 512 and the bytes
    // move back inline.
    if (size < 0 || !Reallocate(size))
        KQ_THROW_STREAM(kStreamFixedBufferFull);
    if (size > length_)
        std::memset(buffer_ + length_, 0, static_cast<size_t>(size - length_));
    length_ = size;
    cursor_ = std::min(cursor_, length_);
}

std::string BufferStream::Dump(int32_t maximum, int32_t perRow) {
    std::string text = "\r\n";
    if (!buffer_ || perRow <= 0 || maximum < perRow)
        return text;
    // Whole rows only: a maximum of 40 at 16 per row shows at most two rows, 32 bytes.
    const int32_t rows = maximum / perRow;
    int32_t offset = 0;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t col = 0; col < perRow; ++col) {
            if (offset + col < length_) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02X ", buffer_[offset + col]);
                text += hex;
            } else {
                // As wide as one hex byte and its space, which keeps the character column of a
                // short last row in line.
                text += "   ";
            }
        }
        text += '\t';
        for (int32_t col = 0; col < perRow; ++col) {
            if (offset + col < length_) {
                const uint8_t c = buffer_[offset + col];
                text += (c >= 32 && c <= 126) ? static_cast<char>(c) : '.';
            } else {
                text += ' ';
            }
        }
        if (int64_t{offset} + perRow >= length_)
            break;
        offset += perRow;
        text += "\r\n";
    }
    return text;
}

} // namespace TheTovrik
