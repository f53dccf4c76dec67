#pragma once

#include "util/KQStream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace TheTovrik {

// A memory stream. Up to 512 bytes live in the inline buffer, so short messages and texts never
// touch the heap; beyond that the storage is a C-runtime heap block grown in steps of 512 bytes.
// Read and write are final so that the serialisers can call them without a virtual dispatch.
class BufferStream : public KQStream {
public:
    static constexpr int32_t kGrowthStep = 512;
    static constexpr int32_t kInlineSize = 512;
    static constexpr int32_t kInlineCopy = 16;

    // Holds `capacity` bytes for the caller to fill (through GetBuffer) or overwrite.
    BufferStream(int32_t capacity, bool growable) : growth_(growable ? kGrowthStep : 0) {
        // Every message made starts here: the inline case without a call.
        if (growable && capacity >= 0 && capacity <= kInlineSize) {
            StartInline(capacity);
            return;
        }
        StartEmpty(capacity);
    }
    // With copy the bytes are copied; without, the block (from malloc) becomes the storage and
    // the stream owns it until DetachBuffer hands it back.
    BufferStream(void* data, int32_t length, bool copy, bool growable) : growth_(growable ? kGrowthStep : 0) {
        // Every received message is copied here: the inline case without a call.
        if (copy && growable && data && length >= 0 && length <= kInlineSize) {
            StartInline(length);
            CopyLong(inline_, data, static_cast<size_t>(length));
            return;
        }
        StartWith(data, length, copy);
    }
    BufferStream(const BufferStream&) = delete;
    BufferStream& operator=(const BufferStream&) = delete;
    // Inline, so that dropping a message whose bytes live inline makes no call.
    ~BufferStream() override {
        if (buffer_ && !IsInline())
            std::free(buffer_);
    }

    void Close() override;
    int32_t Read(void* buffer, int32_t length) final {
        if (buffer && length > 0 && length <= kInlineCopy && length <= length_ - cursor_) {
            CopyShort(buffer, buffer_ + cursor_, length);
            cursor_ += length;
            return length;
        }
        return ReadChecked(buffer, length);
    }
    uint8_t ReadByte() final {
        if (cursor_ < length_)
            return buffer_[cursor_++];
        return ReadByteAtEnd();
    }
    void Write(const void* data, int32_t length) final {
        // Whatever fits is written here: short copies inline, longer ones straight to the
        // library's memcpy; only growth and errors take the call.
        if (data && length > 0 && length <= capacity_ - cursor_ && (growth_ != 0 || length <= length_ - cursor_)) {
            if (length <= kInlineCopy)
                CopyShort(buffer_ + cursor_, data, length);
            else
                CopyLong(buffer_ + cursor_, data, static_cast<size_t>(length));
            cursor_ += length;
            if (cursor_ > length_)
                length_ = cursor_;
            return;
        }
        WriteGrowing(data, length);
    }
    void WriteByte(uint8_t byte) final {
        if (cursor_ < capacity_ && (growth_ != 0 || cursor_ < length_)) {
            buffer_[cursor_++] = byte;
            if (cursor_ > length_)
                length_ = cursor_;
            return;
        }
        WriteByteGrowing(byte);
    }
    bool CanGetSize() const override { return true; }
    int32_t GetSize() const final {
        RequireStorage();
        return length_;
    }
    bool CanSetSize() const override { return true; }
    void SetSize(int32_t size) override;
    bool CanTell() const override { return true; }
    int32_t Tell() const final {
        RequireStorage();
        return cursor_;
    }
    bool CanSeek() const override { return true; }
    void Seek(int32_t position) override {
        if (buffer_ && position >= 0 && position <= length_) {
            cursor_ = position;
            return;
        }
        SeekOutside(position);
    }

    // Takes over a malloc'ed block; one of at most 512 bytes is copied inline and freed.
    void Adopt(void* data, int32_t length, bool growable);
    // Hands the bytes to the caller (free() them) and leaves the stream empty, without storage.
    uint8_t* DetachBuffer();
    // Room for capacity bytes in all, so that writing up to it never moves the bytes again.
    void Reserve(int32_t capacity);
    // Hands a heap block to the caller (free() it; it holds at least the stream's bytes) and
    // leaves the stream empty, ready for use again; null, changing nothing, for inline bytes.
    uint8_t* TakeHeapBlock();
    uint8_t* GetBuffer() {
        RequireStorage();
        return buffer_;
    }
    // The storage behind the last byte, room bytes of it, for the caller to fill in; it does not
    // grow the storage (Reserve does).
    uint8_t* SpareRoom(int32_t& room) {
        RequireStorage();
        room = capacity_ - length_;
        return buffer_ + length_;
    }
    // n bytes filled into the spare room belong to the stream now, the cursor behind them; more
    // than the room throws StreamException 5, changing nothing.
    void Appended(int32_t n);
    // Hexadecimal and character rows; never throws.
    std::string Dump(int32_t maximum, int32_t perRow);

protected:
    // Room for length bytes at the cursor, which moves behind them: the caller fills them in.
    uint8_t* WriteInPlace(int32_t length) {
        if (length >= 0 && growth_ != 0 && length <= capacity_ - cursor_) {
            uint8_t* at = buffer_ + cursor_;
            cursor_ += length;
            if (cursor_ > length_)
                length_ = cursor_;
            return at;
        }
        return WriteInPlaceGrowing(length);
    }

    // A copy of any length through the library's memcpy. Where GCC knows a bound on the length
    // (a stream's inline room) it would expand the copy into a rep movsq, whose start-up alone
    // costs more than the whole library copy of a short message: the length is hidden from it.
    static void CopyLong(void* to, const void* from, size_t n) {
        asm("" : "+r"(n));
        std::memcpy(to, from, n);
    }
    // Copies of at most kInlineCopy bytes as two overlapping fixed-size moves.
    static void CopyShort(void* to, const void* from, int32_t n) {
        auto* d = static_cast<uint8_t*>(to);
        const auto* s = static_cast<const uint8_t*>(from);
        if (n >= 8) {
            std::memcpy(d, s, 8);
            std::memcpy(d + n - 8, s + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(d, s, 4);
            std::memcpy(d + n - 4, s + n - 4, 4);
        } else {
            for (int32_t i = 0; i < n; ++i)
                d[i] = s[i];
        }
    }

private:
    // Storage in the inline room, length bytes of it in use.
    void StartInline(int32_t length) {
        buffer_ = inline_;
        capacity_ = kInlineSize;
        length_ = length;
    }
    void StartEmpty(int32_t capacity);
    void StartWith(void* data, int32_t length, bool copy);
    int32_t RoundCapacity(int32_t n) const;
    bool Reallocate(int32_t n);
    void EnsureRoom(int32_t n);
    void RequireStorage() const {
        if (!buffer_)
            ThrowNoStorage();
    }
    [[noreturn]] static void ThrowNoStorage();
    int32_t ReadChecked(void* buffer, int32_t length);
    void WriteGrowing(const void* data, int32_t length);
    uint8_t* WriteInPlaceGrowing(int32_t length);
    // Throws for a position Seek refused: no storage, or outside the bytes.
    [[noreturn]] void SeekOutside(int32_t position) const;
    bool IsInline() const { return buffer_ == inline_; }
    [[noreturn]] uint8_t ReadByteAtEnd() const;
    void WriteByteGrowing(uint8_t byte);

    uint8_t* buffer_ = nullptr;
    int32_t cursor_ = 0; // offset into buffer_
    int32_t length_ = 0;
    int32_t capacity_ = 0;
    int32_t growth_ = 0;
    uint8_t inline_[kInlineSize];
};

} // namespace TheTovrik
