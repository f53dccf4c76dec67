#pragma once

#include "util/BufferStream.h"
#include "util/KQDate.h"
#include "util/KQStream.h"

#include <cstdint>
#include <string_view>

namespace TheTovrik {

// Writes typed values to a stream it does not own; the stream must outlive the writer. The
// encodings derive from it and supply the number forms.
class DataStreamPack {
public:
    // Texts written by WriteString are cut to this many bytes.
    static constexpr int32_t kMaxShortStringLength = 255;

    explicit DataStreamPack(KQStream* stream);
    DataStreamPack(const DataStreamPack&) = delete;
    DataStreamPack& operator=(const DataStreamPack&) = delete;
    virtual ~DataStreamPack() = default;

    virtual void WriteBool(bool value);
    virtual void WriteChar(char value);
    virtual void WriteShort(int16_t value) = 0;
    virtual void WriteInt(int32_t value) = 0;
    virtual void WriteInt64(int64_t value);
    virtual void WriteInt64Parts(int32_t high, int32_t low) = 0;
    virtual void WriteFloat(float value) = 0;
    virtual void WriteDouble(double value) = 0;
    virtual void WriteDate(const KQDate& date);
    // One length byte, then at most 255 bytes of text.
    virtual void WriteString(std::string_view text);
    // The length in the encoding's integer form, then the text.
    virtual void WriteLongString(std::string_view text);
    virtual void WriteBytes(const void* data, int32_t offset, int32_t length);

protected:
    // Memory streams are written without a virtual call per byte.
    void PutByte(uint8_t byte) {
        if (memory_)
            memory_->WriteByte(byte);
        else
            stream_->WriteByte(byte);
    }
    void PutBytes(const void* data, int32_t length) {
        if (memory_)
            memory_->Write(data, length);
        else
            stream_->Write(data, length);
    }

private:
    KQStream* stream_;
    BufferStream* memory_;
};

} // namespace TheTovrik
