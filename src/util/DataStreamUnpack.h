#pragma once

#include "util/BufferStream.h"
#include "util/KQDate.h"
#include "util/KQStream.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

// Reads typed values from a stream it does not own; the stream must outlive the reader. Every
// decoding failure is StreamException 7 and a stream that ends early throws its own
// StreamException 1; bytes already consumed are not given back. Lengths read from the input are
// checked against what the stream still holds before anything is allocated.
class DataStreamUnpack {
public:
    static constexpr int32_t kShortStringBufferSize = 256;

    explicit DataStreamUnpack(KQStream* stream);
    DataStreamUnpack(const DataStreamUnpack&) = delete;
    DataStreamUnpack& operator=(const DataStreamUnpack&) = delete;
    virtual ~DataStreamUnpack() = default;

    virtual bool ReadBool();
    virtual char ReadChar();
    virtual int16_t ReadShort() = 0;
    virtual int32_t ReadInt() = 0;
    virtual int64_t ReadInt64();
    virtual void ReadInt64Parts(int32_t& high, int32_t& low) = 0;
    virtual float ReadFloat() = 0;
    virtual double ReadDouble() = 0;
    virtual void ReadDateInto(KQDate& date);
    virtual KQDate ReadDate();
    virtual void ReadStringInto(char (&buffer)[kShortStringBufferSize]);
    virtual void ReadStringTo(std::string& text);
    virtual std::string ReadString();
    // Reads the whole text so the stream stays in step; keeps what fits with its NUL. A length
    // of 0 or less gives the empty text.
    virtual void ReadLongStringInto(char* buffer, int32_t size);
    // A negative length is malformed.
    virtual void ReadLongStringTo(std::string& text);
    virtual std::string ReadLongString();
    virtual void ReadBytes(void* buffer, int32_t offset, int32_t length);

protected:
    // Memory streams are read without a virtual call per byte.
    uint8_t NextByte() { return memory_ ? memory_->ReadByte() : stream_->ReadByte(); }
    void NextBytes(void* buffer, int32_t length) {
        if (memory_)
            memory_->Read(buffer, length);
        else
            stream_->Read(buffer, length);
    }
    // Bytes left in the stream, -1 when it cannot tell.
    int64_t Available() const;
    // StreamException 1 when the stream is known to hold fewer than n more bytes.
    void RequireAvailable(int64_t n) const;
    // Sets the date, turning any validation failure into StreamException 7.
    static void SetDecodedDate(KQDate& date, int year, int month, int day);

private:
    void ReadText(std::string& text, int32_t length);

    KQStream* stream_;
    BufferStream* memory_;
};

} // namespace TheTovrik
