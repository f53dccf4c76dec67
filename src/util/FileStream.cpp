/*
 * Implements a stream directly on a POSIX file descriptor, with no buffer of its own. The
 * descriptor holds the one position that reads, writes and seeks share. A negative fd_ means
 * closed, and reads, writes, seeks and size calls check for it first. Reads and writes interrupted
 * by a signal are repeated, and short transfers continue until the full length is done or an error
 * is thrown.
 */
#include "util/FileStream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TheTovrik {

namespace {

// Write access alone empties an existing file, while read and write together keep its contents.
// Any other mask, 0 included, gives -1, which the constructor refuses.
int OpenFlags(uint32_t access) {
    switch (access) {
    case FileStream::GENERIC_READ:
        return O_RDONLY;
    case FileStream::GENERIC_READ | FileStream::GENERIC_WRITE:
        return O_RDWR | O_CREAT;
    case FileStream::GENERIC_WRITE:
        return O_WRONLY | O_CREAT | O_TRUNC;
    default:
        return -1;
    }
}

} // namespace

FileStream::FileStream(const char* fileName, uint32_t access) {
    const int flags = OpenFlags(access);
    if (!fileName || flags < 0)
        KQ_THROW_STREAM(kStreamCannotAllocate);
    do {
        // Close-on-exec keeps the descriptor out of programs the process starts; the mode matters
        // only when the file is created.
        fd_ = ::open(fileName, flags | O_CLOEXEC, 0644);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        KQ_THROW_STREAM(kStreamCannotAllocate);
}

FileStream::~FileStream() {
    Close();
}

void FileStream::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    // Resetting the descriptor makes a second Close, or the destructor after one, do nothing
    // instead of closing a number the system may have reused.
    fd_ = -1;
}

void FileStream::RequireOpen() const {
    if (fd_ < 0)
        KQ_THROW_STREAM(kStreamNoStorage);
}

void FileStream::MoveTo(int64_t position) const {
    if (::lseek(fd_, position, SEEK_SET) < 0)
        KQ_THROW_STREAM(kStreamPastEnd);
}

uint8_t FileStream::ReadByte() {
    RequireOpen();
    uint8_t byte;
    ssize_t n;
    do {
        n = ::read(fd_, &byte, 1);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        KQ_THROW_STREAM(kStreamReadFailure);
    if (n == 0)
        KQ_THROW_STREAM(kStreamPastEnd);
    return byte;
}

int32_t FileStream::Read(void* buffer, int32_t length) {
    RequireOpen();
    if (length < 0)
        KQ_THROW_STREAM(kStreamPastEnd);
    // Without a buffer the bytes are skipped. The end is checked first because lseek would move
    // beyond it without an error, and the 64-bit sum cannot overflow.
    if (!buffer) {
        const int32_t here = Tell();
        if (int64_t{here} + length > GetSize())
            KQ_THROW_STREAM(kStreamPastEnd);
        if (::lseek(fd_, length, SEEK_CUR) < 0)
            KQ_THROW_STREAM(kStreamReadFailure);
        return length;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < length) {
        const ssize_t n = ::read(fd_, out + done, static_cast<size_t>(length - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            KQ_THROW_STREAM(kStreamReadFailure);
        // The file ended too soon: the bytes already read stay in the buffer and the position
        // stays after them.
        if (n == 0)
            KQ_THROW_STREAM(kStreamPastEnd);
        done += static_cast<int32_t>(n);
    }
    return length;
}

void FileStream::WriteByte(uint8_t byte) {
    RequireOpen();
    ssize_t n;
    do {
        n = ::write(fd_, &byte, 1);
    } while (n < 0 && errno == EINTR);
    if (n != 1)
        KQ_THROW_STREAM(kStreamWriteFailure);
}

void FileStream::Write(const void* data, int32_t length) {
    RequireOpen();
    if (!data || length < 0)
        KQ_THROW_STREAM(kStreamWriteFailure);
    const auto* in = static_cast<const uint8_t*>(data);
    int32_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd_, in + done, static_cast<size_t>(length - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            KQ_THROW_STREAM(kStreamWriteFailure);
        done += static_cast<int32_t>(n);
    }
}

int32_t FileStream::GetSize() const {
    RequireOpen();
    struct stat info {};
    if (::fstat(fd_, &info) < 0)
        return -1;
    return static_cast<int32_t>(static_cast<uint32_t>(info.st_size));
}

int32_t FileStream::Tell() const {
    RequireOpen();
    const off_t here = ::lseek(fd_, 0, SEEK_CUR);
    if (here < 0)
        KQ_THROW_STREAM(kStreamPastEnd);
    return static_cast<int32_t>(here);
}

void FileStream::Seek(int32_t position) {
    RequireOpen();
    // A position outside the file is ignored without an error; one equal to the size is allowed
    // and means the end.
    if (position < 0 || position > GetSize())
        return;
    MoveTo(position);
}

void FileStream::SetSize(int32_t size) {
    RequireOpen();
    const int32_t current = GetSize();
    if (size < 0 || size == current)
        return;
    const int32_t here = Tell();
    // ftruncate does not move the position, and it fills any growth with zero bytes.
    if (::ftruncate(fd_, size) < 0)
        KQ_THROW_STREAM(size > current ? kStreamWriteFailure : kStreamPastEnd);
    // Truncation leaves a position beyond the new end at that end.
    if (here > size)
        MoveTo(size);
}

} // namespace TheTovrik
