#pragma once

#include "util/KQStream.h"

#include <cstdint>

namespace TheTovrik {

// An unbuffered file. The access masks keep their original values so that callers pass them
// unchanged.
class FileStream : public KQStream {
public:
    static constexpr uint32_t GENERIC_READ = 0x80000000u;  // an existing file
    static constexpr uint32_t GENERIC_WRITE = 0x40000000u; // created or truncated
    // GENERIC_READ | GENERIC_WRITE opens the file or creates it.

    FileStream(const char* fileName, uint32_t access);
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    ~FileStream() override;

    void Close() override;
    int32_t Read(void* buffer, int32_t length) override;
    uint8_t ReadByte() override;
    void Write(const void* data, int32_t length) override;
    void WriteByte(uint8_t byte) override;
    bool CanGetSize() const override { return true; }
    int32_t GetSize() const override;
    bool CanSetSize() const override { return true; }
    void SetSize(int32_t size) override;
    bool CanTell() const override { return true; }
    int32_t Tell() const override;
    bool CanSeek() const override { return true; }
    void Seek(int32_t position) override;

private:
    void RequireOpen() const;
    void MoveTo(int64_t position) const;

    int fd_ = -1;
};

} // namespace TheTovrik
