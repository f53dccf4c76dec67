#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace TheTovrik {

class KQLockInfo;

// Base of every failure the framework throws: two numbers say what went wrong (the class and
// the case within it) and the throw site says where, so one catch can log any of them uniformly.
class KQException {
public:
    explicit KQException(int32_t exceptionId) : KQException(0, exceptionId, "", 0) {}
    KQException(int32_t exceptionId, const char* file, int32_t line)
        : KQException(0, exceptionId, file, line) {}
    KQException(const KQException&) = default;
    KQException& operator=(const KQException&) = default;
    virtual ~KQException() = default;

    int32_t GetClassId() const { return classId_; }
    int32_t GetExceptionId() const { return exceptionId_; }
    const char* GetFile() const { return file_; }
    int32_t GetLine() const { return line_; }

protected:
    KQException(int32_t classId, int32_t exceptionId, const char* file, int32_t line)
        : classId_(classId), exceptionId_(exceptionId), file_(file ? file : ""), line_(line) {}

private:
    int32_t classId_;
    int32_t exceptionId_;
    const char* file_; // static text, never owned
    int32_t line_;
};

// Class ids of the family.
inline constexpr int32_t kValueExceptionClass = 1;
inline constexpr int32_t kStreamExceptionClass = 4;
inline constexpr int32_t kOSExceptionClass = 5;
inline constexpr int32_t kHandlerExceptionClass = 12;
inline constexpr int32_t kTimeoutExceptionClass = 13;

class ValueException : public virtual KQException {
public:
    ValueException(int32_t id, const char* file, int32_t line)
        : KQException(kValueExceptionClass, id, file, line) {}
};

// Exception ids of StreamException.
enum StreamError : int32_t {
    kStreamPastEnd = 1,
    kStreamNoStorage = 2,
    kStreamCannotAllocate = 3,
    kStreamReadFailure = 4,
    kStreamWriteFailure = 5,
    kStreamFixedBufferFull = 6,
    kStreamBadFormat = 7,
};

class StreamException : public KQException {
public:
    StreamException(int32_t id, const char* file, int32_t line)
        : KQException(kStreamExceptionClass, id, file, line) {}
};

// Carries the system error code (errno on this platform) of the call that failed.
class OSException : public KQException {
public:
    OSException(int32_t error, const char* file, int32_t line)
        : KQException(kOSExceptionClass, error, file, line) {}
};

class HandlerException : public virtual KQException {
public:
    HandlerException(int32_t id, const char* file, int32_t line)
        : KQException(kHandlerExceptionClass, id, file, line) {}
};

// Thrown by a lock guard whose wait expired; the text names who holds the lock.
class TimeoutException : public std::logic_error, public virtual KQException {
public:
    TimeoutException(const KQLockInfo& owner, int32_t timeoutMs, const char* file, int32_t line);
};

// "ClassID: %d, ExceptionID: %d, FILE: %s, LINE: %d. "
std::string FormatException(const KQException& e);

// The common catch message: "KQException Exception caught. " followed by FormatException.
std::string FormatCaughtException(const KQException& e);

} // namespace TheTovrik

// Throw sites record their own file name and line.
#define KQ_THROW(ExceptionClass, id) throw ExceptionClass((id), __FILE_NAME__, __LINE__)
#define KQ_THROW_STREAM(id) KQ_THROW(::TheTovrik::StreamException, id)
#define KQ_THROW_VALUE(id) KQ_THROW(::TheTovrik::ValueException, id)
#define KQ_THROW_OS(error) KQ_THROW(::TheTovrik::OSException, error)
