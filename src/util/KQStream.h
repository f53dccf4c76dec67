#pragma once

#include "util/KQException.h"
#include "util/RefCounted.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace TheTovrik {

// The one byte-stream abstraction: serialisers, interface files, protocol messages and log texts
// all go through it. Failures are StreamException with the ids of StreamError. A stream can be
// shared through KQRef_Ptr or used as a plain object.
class KQStream : public KQRef_Counted<KQSafe_Arith<long, KQNull_Lock>> {
public:
    // Origins of SeekFrom.
    static constexpr int kSeekFromStart = 0;
    static constexpr int kSeekFromCurrent = 1;
    static constexpr int kSeekFromEnd = 2;

    // Network strings carry a signed 16-bit length.
    static constexpr int32_t kMaxNetStringLength = 0x7FFF;

    KQStream() = default;
    ~KQStream() override = default;

    virtual void Close() {}
    // Delivers all length bytes or throws; a null buffer skips them.
    virtual int32_t Read(void* buffer, int32_t length);
    virtual uint8_t ReadByte() = 0;
    virtual void Write(const void* data, int32_t length);
    virtual void WriteByte(uint8_t byte) = 0;
    virtual bool CanRewind() const { return CanSeek(); }
    virtual void Rewind() { Seek(0); }
    virtual bool CanGetSize() const { return false; }
    virtual int32_t GetSize() const { return -1; }
    virtual bool CanSetSize() const { return false; }
    virtual void SetSize(int32_t) {}
    virtual bool CanTell() const { return false; }
    virtual int32_t Tell() const { return -1; }
    virtual bool CanSeek() const { return false; }
    virtual void Seek(int32_t) {}

    // Any origin other than the three above does nothing.
    void SeekFrom(int32_t offset, int origin);

    // 16-bit big-endian byte count, then the bytes; no terminating NUL.
    void WriteNetString(std::string_view text);
    // A received text ends at its first NUL byte.
    void ReadNetString(std::string& text);

    // Bytes left before the end, or -1 when the stream cannot tell. Decoders check lengths read
    // from input against it before they allocate.
    int64_t Remaining() const;

protected:
    KQStream(const KQStream&) = default;
    KQStream& operator=(const KQStream&) = default;
};

} // namespace TheTovrik
